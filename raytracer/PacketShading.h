#pragma once

#include <cstdint>

#include "raytracer/PacketLanes.h"
#include "raytracer/PacketWorld.h"

// The shading of packets of hits: their materials, mirror rays and the lights' shares.
namespace PacketKernels
{

// RayTracer::mirrored of every lane's normal and direction to the eye, and the mirror ray's
// origin offset along it from the hit point.
void mirrors(SurfaceLanes& lanes, int32_t count, float offset);

// The materials at the nearest hits (hitIndex, with surfaces() filled in at): every lane's
// surface colour (textures sampled as Texture::sample does), mirror weight and starting sum;
// and the lit hits packed into lit in order (shaded their primitive, sums zero), with the lane
// each came from in litLane. Returns how many hits are lit.
int32_t materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane);

// The light's direction and squared distance from every hit point.
void lightDirections(LitLanes& lanes, int32_t count, float lightX, float lightY, float lightZ);

// Scene::shadeLight for every lane, after shadowed is filled, in two steps around the power
// function (which stays the C library's, called per lane between them): the first leaves
// the diffuse part in lit and the highlight's cosine in base, with power = 1 where a highlight
// is due; the caller sets powered = powf(base, shininess) there; the second adds the
// highlight, colours, attenuates and adds the light's share to the sums.
void shadeLightBegin(LitLanes& lanes, int32_t count, float intensity);
void shadeLightEnd(LitLanes& lanes, int32_t count, float red, float green, float blue, float intensity,
                   float attenuation);

} // namespace PacketKernels
