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

// A pixel's channels (red, green, blue, alpha) side by side in one vector register.
typedef float Channels __attribute__((vector_size(16)));
typedef int32_t ChannelLevels __attribute__((vector_size(16)));

// levelOf of left x u + right x s in every channel at once (the alphas' level is not used).
inline uint32_t blendWord(Channels left, Channels right, float u, float s)
{
    const Channels v = left * u + right * s;
    const Channels zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Channels one = {1.0f, 1.0f, 1.0f, 1.0f};
    const Channels above = zero < v ? v : zero; // NaN to 0
    const Channels p = (above < one ? above : one) * 255.0f;
    const ChannelLevels whole = __builtin_convertvector(p, ChannelLevels);
    const ChannelLevels level = whole - (p - __builtin_convertvector(whole, Channels) >= 0.5f); // true is -1
    return FrameCompositor::wordOf(static_cast<uint32_t>(level[0]), static_cast<uint32_t>(level[1]),
                                   static_cast<uint32_t>(level[2]));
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
    fillGradientQuadRows(x, y, w, h, topLeft, topRight, bottomRight, bottomLeft,
                         GradientQuad::Clip{0, 0, m_width, m_height});
}

void FrameCompositor::fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                           const Vector3& topRight, const Vector3& bottomRight,
                                           const Vector3& bottomLeft, const GradientQuad::Clip& clip)
{
    const GradientQuad quad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft};
    uint32_t one = 0; // the one colour's word, for every row of such a block
    quad.rows(
        m_width, m_height, clip,
        // The finest blocks of one finite colour: every blend gives the colour itself.
        [&one](const Vector3& c)
        {
            if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)))
                return false;
            one = wordOf(toLevel(c.x), toLevel(c.y), toLevel(c.z));
            return true;
        },
        [&](int32_t py, int32_t px, int32_t count)
        {
            uint32_t* span = &m_pixels[static_cast<size_t>(py) * m_width + px];
            std::fill(span, span + count, one);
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
            // Per pixel: left.scaled(1 - s).plus(right.scaled(s)), channel by channel; a short
            // span's channels together, a long one's pixels together.
            if (i1 - i0 < 4)
            {
                const Channels l = {left.x, left.y, left.z, 0.0f};
                const Channels r = {right.x, right.y, right.z, 0.0f};
                for (int32_t i = i0; i <= i1; ++i)
                {
                    const float s = static_cast<float>(i) * sx;
                    span[i - i0] = blendWord(l, r, 1.0f - s, s);
                }
                return;
            }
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
