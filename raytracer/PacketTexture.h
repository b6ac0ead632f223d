#pragma once

#include <cstdint>

#include "raytracer/PacketWorld.h"

// Texture sampling over packets of texture coordinates.
namespace PacketKernels
{

// Texture::sample of one of the world's textures at each (u[i], v[i]).
void textureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue);

} // namespace PacketKernels
