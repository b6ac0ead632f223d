/*
 * Stores colours row by row, lets callers paint over them with soft-edged blends, and finally
 * packs them into file bytes. Painting goes through wrapped coordinates, so a shape that crosses
 * one edge continues at the opposite one. Components stay unclamped doubles until encodeTGA sends
 * each through toByte.
 */
#include "tools/assetgen/Image.h"

#include <cmath>

Image::Image(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height) {}

Vec3d& Image::wrapped(int x, int y)
{
    // The remainder keeps the sign of x, so a negative result needs one width added: at width 128,
    // -3 stays -3 and becomes 125.
    x %= m_width;
    y %= m_height;
    if (x < 0)
        x += m_width;
    if (y < 0)
        y += m_height;
    return m_pixels[index(x, y)];
}

void Image::blend(int x, int y, const Vec3d& colour, double coverage)
{
    if (coverage <= 0.0)
        return;
    if (coverage > 1.0)
        coverage = 1.0;
    Vec3d& p = wrapped(x, y);
    p = lerp(p, colour, coverage);
}

uint8_t Image::toByte(double value)
{
    // Written as a negated test so that NaN also ends up as 0 instead of reaching lround.
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0));
}

std::vector<uint8_t> Image::encodeTGA(bool topDown) const
{
    const size_t size = 18 + static_cast<size_t>(m_width) * m_height * 3;
    std::vector<uint8_t> out(size);
    // Dimensions go low byte first, a width of 309 becoming 0x35, 0x01, so neither may exceed
    // 65535.
    const uint8_t header[18] = {0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(m_width & 0xFF),
                                static_cast<uint8_t>(m_width >> 8),
                                static_cast<uint8_t>(m_height & 0xFF),
                                static_cast<uint8_t>(m_height >> 8),
                                24,
                                static_cast<uint8_t>(topDown ? 0x20 : 0x00)};
    for (size_t i = 0; i < 18; ++i)
        out[i] = header[i];
    size_t k = 18;
    for (const Vec3d& p : m_pixels)
    {
        out[k++] = toByte(p.z);
        out[k++] = toByte(p.y);
        out[k++] = toByte(p.x);
    }
    return out;
}
