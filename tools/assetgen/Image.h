#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Vec3d.h"

// An RGB picture in doubles (0..1 nominal) that is written as an uncompressed 24-bit TGA.
// Row y of the picture is row y of the file, which is how the demo's loader reads it
// (it ignores the descriptor's origin bit), so texture v equals the row index.
class Image
{
public:
    Image(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    const Vec3d& at(int x, int y) const { return m_pixels[index(x, y)]; }
    Vec3d& at(int x, int y) { return m_pixels[index(x, y)]; }
    // Coordinates wrapped around both edges.
    Vec3d& wrapped(int x, int y);
    // Alpha-blends colour over the texel at wrapped (x, y) with the given coverage.
    void blend(int x, int y, const Vec3d& colour, double coverage);

    // Channel value stored in the file for a colour component: clamped, rounded.
    static uint8_t toByte(double value);

    // The complete TGA file: 18-byte header, then B, G, R per pixel. topDown sets the
    // descriptor's origin bit (0x20).
    std::vector<uint8_t> encodeTGA(bool topDown) const;

private:
    int index(int x, int y) const { return y * m_width + x; }

    int m_width;
    int m_height;
    std::vector<Vec3d> m_pixels;
};
