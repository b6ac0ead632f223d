#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

// A surface image: the colour at texture coordinates (u, v).
class Texture
{
public:
    int32_t m_width = 0;  // texels across (0 for textures without an image); used unsigned
    int32_t m_height = 0; // texels down

    virtual ~Texture() = default;
    virtual void sample(float u, float v, Vector3& out) const = 0;
    // Whether sample may be called from several threads at once and never reports anything;
    // false unless a kind says so.
    virtual bool sampledFromAnyThread() const { return false; }
    // Image textures: blend the four texels around a sample (on) instead of taking the nearest
    // (off, the default). Kinds without texels ignore it.
    virtual void setBilinear(bool on) { (void)on; }
};
