#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

// A surface image: the colour at texture coordinates (u, v).
class Texture
{
public:
    // What sample computes, told to code that samples many points at once and must give the
    // same colours. With Nearest, Bilinear and Checker a sample depends only on these fields
    // (Bilinear: where the coordinates are too large to blend, the nearest texel); with
    // PerSample it must go through sample.
    struct Sampling
    {
        enum class Kind
        {
            PerSample,
            Nearest,  // the texel nearest to (|u|, |v|), halves to even, the image repeated
            Bilinear, // the four texels around (|u|, |v|) blended by their nearness
            Checker,  // odd where the nearest whole (|u|, |v|) have an odd sum, else even
        };
        Kind kind = Kind::PerSample;
        const uint32_t* texels = nullptr; // row by row, as Vector3::setFromPacked reads them
        uint32_t width = 0;
        uint32_t height = 0;
        Vector3 odd{0.0f, 0.0f, 0.0f};
        Vector3 even{0.0f, 0.0f, 0.0f};
    };

    virtual ~Texture() = default;
    // Texels across (0 for textures without an image); used unsigned.
    int32_t width() const { return m_width; }
    // Texels down.
    int32_t height() const { return m_height; }
    virtual void sample(float u, float v, Vector3& out) const = 0;
    // Whether sample may be called from several threads at once and never reports anything;
    // false unless a kind says so.
    virtual bool sampledFromAnyThread() const { return false; }
    // Image textures: blend the four texels around a sample (on) instead of taking the nearest
    // (off, the default). Kinds without texels ignore it.
    virtual void setBilinear(bool on) { (void)on; }
    // How sample computes its colours now; PerSample unless a kind says more.
    virtual Sampling sampling() const { return {}; }

protected:
    void setSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};
