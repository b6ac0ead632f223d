#include "display/FrameCompositor.h"

#include "display/GradientQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// FrameCompositor::toLevel as selects instead of branches, so that span loops vectorise: the
// clamp sends NaN and anything not above 0 to 0 and anything from 1 up to 255.
inline uint32_t levelOf(float v)
{
    const float clamped = std::min(1.0f, std::max(0.0f, v)); // max(0, NaN) is 0
    const float p = clamped * 255.0f;
    const int32_t whole = static_cast<int32_t>(p);
    return static_cast<uint32_t>(whole) + static_cast<uint32_t>(p - static_cast<float>(whole) >= 0.5f);
}

} // namespace

bool FrameCompositor::resize(int32_t width, int32_t height)
{
    m_width = 0;
    m_height = 0;
    m_hasQuads = false;
    if (width <= 0 || height <= 0)
    {
        m_pixels.clear();
        return true;
    }
    try
    {
        m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    catch (const std::bad_alloc&)
    {
        m_pixels.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void FrameCompositor::clear(const Vector3& colour)
{
    std::fill(m_pixels.begin(), m_pixels.end(), wordOf(toLevel(colour.x), toLevel(colour.y), toLevel(colour.z)));
    m_hasQuads = false;
}

void FrameCompositor::fillGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                       const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft)
{
    if (w <= 0 || h <= 0)
        return;
    m_hasQuads = true;
    fillGradientQuadRows(x, y, w, h, topLeft, topRight, bottomRight, bottomLeft, 0, m_height);
}

void FrameCompositor::fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                           const Vector3& topRight, const Vector3& bottomRight,
                                           const Vector3& bottomLeft, int32_t rowBegin, int32_t rowEnd)
{
    const GradientQuad quad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft};
    quad.rows(
        m_width, m_height, rowBegin, rowEnd,
        // The finest blocks of one finite colour: every blend gives the colour itself.
        [](const Vector3& c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z); },
        [&](int32_t py, int32_t px, int32_t count)
        {
            uint32_t* span = &m_pixels[static_cast<size_t>(py) * m_width + px];
            std::fill(span, span + count, wordOf(toLevel(topLeft.x), toLevel(topLeft.y), toLevel(topLeft.z)));
        },
        [&](int32_t py, int32_t px, int32_t i0, int32_t i1, const Vector3& left, const Vector3& right, float sx)
        {
            // The same arithmetic as the CPU display's, so both give the same levels.
            uint32_t* span = &m_pixels[static_cast<size_t>(py) * m_width + px];
            if (GradientQuad::same(left, right))
            {
                // A span of one colour (most of a frame): the same level all along.
                std::fill(span, span + (i1 - i0 + 1), wordOf(toLevel(left.x), toLevel(left.y), toLevel(left.z)));
                return;
            }
            // Per pixel: left.scaled(1 - s).plus(right.scaled(s)), channel by channel.
            for (int32_t i = i0; i <= i1; ++i)
            {
                const float s = static_cast<float>(i) * sx;
                const float u = 1.0f - s;
                span[i - i0] = wordOf(levelOf(left.x * u + right.x * s), levelOf(left.y * u + right.y * s),
                                      levelOf(left.z * u + right.z * s));
            }
        });
}

void FrameCompositor::storeRow(int32_t y, const float* rgb)
{
    storeLevels(rgb, static_cast<size_t>(m_width),
                reinterpret_cast<uint8_t*>(&m_pixels[static_cast<size_t>(y) * m_width]));
}

void FrameCompositor::storeLevels(const float* rgb, size_t count, uint8_t* rgba)
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t word = wordOf(levelOf(rgb[i * 3]), levelOf(rgb[i * 3 + 1]), levelOf(rgb[i * 3 + 2]));
        std::memcpy(rgba + i * 4, &word, sizeof word);
    }
}
