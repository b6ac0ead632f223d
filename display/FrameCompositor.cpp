#include "display/FrameCompositor.h"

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

inline bool sameColour(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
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
    if (w <= 0 || h <= 0)
        return;
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, m_height);
    const int32_t i0 = std::max(0, -x), i1 = std::min(w - 1, m_width - 1 - x);
    const int32_t j0 = std::max(0, rowBegin - y), j1 = std::min(h - 1, rowEnd - 1 - y);
    if (i0 > i1 || j0 > j1)
        return; // nothing of the quad in these rows of the image
    if (w <= 3 && h <= 3 && sameColour(topLeft, topRight) && sameColour(topLeft, bottomRight) &&
        sameColour(topLeft, bottomLeft) && std::isfinite(topLeft.x) && std::isfinite(topLeft.y) &&
        std::isfinite(topLeft.z))
    {
        // The finest blocks: one finite colour at every corner, at most three pixels a side, so
        // every blend weight is 0, 1/2 or 1 and every blend gives the colour itself.
        const uint32_t pixel = wordOf(toLevel(topLeft.x), toLevel(topLeft.y), toLevel(topLeft.z));
        for (int32_t j = j0; j <= j1; ++j)
        {
            uint32_t* span = &m_pixels[static_cast<size_t>(y + j) * m_width + x + i0];
            std::fill(span, span + (i1 - i0 + 1), pixel);
        }
        return;
    }
    const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
    const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
    for (int32_t j = j0; j <= j1; ++j)
    {
        // The same arithmetic as the CPU display's, so both give the same levels.
        const float t = static_cast<float>(j) * sy;
        const Vector3 left = topLeft.scaled(1.0f - t).plus(bottomLeft.scaled(t));
        const Vector3 right = topRight.scaled(1.0f - t).plus(bottomRight.scaled(t));
        uint32_t* span = &m_pixels[static_cast<size_t>(y + j) * m_width + x + i0];
        if (left.x == right.x && left.y == right.y && left.z == right.z)
        {
            // A span of one colour (most of a frame): the same level all along.
            std::fill(span, span + (i1 - i0 + 1), wordOf(toLevel(left.x), toLevel(left.y), toLevel(left.z)));
            continue;
        }
        // Per pixel: left.scaled(1 - s).plus(right.scaled(s)), channel by channel.
        for (int32_t i = i0; i <= i1; ++i)
        {
            const float s = static_cast<float>(i) * sx;
            const float u = 1.0f - s;
            span[i - i0] = wordOf(levelOf(left.x * u + right.x * s), levelOf(left.y * u + right.y * s),
                                  levelOf(left.z * u + right.z * s));
        }
    }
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
