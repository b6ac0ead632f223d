#include "display/FrameCompositor.h"

#include <algorithm>
#include <cmath>
#include <new>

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
        m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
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
    const uint8_t rgba[4] = {toLevel(colour.x), toLevel(colour.y), toLevel(colour.z), 255};
    for (size_t i = 0; i < m_pixels.size(); i += 4)
    {
        std::copy(rgba, rgba + 4, &m_pixels[i]);
    }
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
    const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
    const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
    for (int32_t j = j0; j <= j1; ++j)
    {
        // The same arithmetic as the CPU display's, so both give the same levels.
        const float t = static_cast<float>(j) * sy;
        const Vector3 left = topLeft.scaled(1.0f - t).plus(bottomLeft.scaled(t));
        const Vector3 right = topRight.scaled(1.0f - t).plus(bottomRight.scaled(t));
        uint8_t* p = &m_pixels[(static_cast<size_t>(y + j) * m_width + x + i0) * 4];
        if (left.x == right.x && left.y == right.y && left.z == right.z)
        {
            // A span of one colour (most of a frame): the same level all along.
            const uint8_t r = toLevel(left.x), g = toLevel(left.y), b = toLevel(left.z);
            for (int32_t i = i0; i <= i1; ++i, p += 4)
            {
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = 255;
            }
            continue;
        }
        for (int32_t i = i0; i <= i1; ++i, p += 4)
        {
            const float s = static_cast<float>(i) * sx;
            const Vector3 c = left.scaled(1.0f - s).plus(right.scaled(s));
            p[0] = toLevel(c.x);
            p[1] = toLevel(c.y);
            p[2] = toLevel(c.z);
            p[3] = 255;
        }
    }
}
