#include "display/FrameCompositor.h"

#include "display/GradientQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// levelOf of each channel at once (the alpha lane's level is not used).
inline ChannelLevels levelsOf(Channels v)
{
    const Channels zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Channels one = {1.0f, 1.0f, 1.0f, 1.0f};
    const Channels above = zero < v ? v : zero; // NaN to 0
    const Channels p = (above < one ? above : one) * 255.0f;
    const ChannelLevels whole = __builtin_convertvector(p, ChannelLevels);
    return whole - (p - __builtin_convertvector(whole, Channels) >= 0.5f); // true is -1
}

// The opaque words of four pixels' levels (0 .. 255 each).
#if defined(__SSE2__)
typedef __m128i FourWords;
inline FourWords wordsOf(ChannelLevels a, ChannelLevels b, ChannelLevels c, ChannelLevels d)
{
    // Saturating packs to 16 bits and to bytes keep levels of 0 .. 255.
    const __m128i low = _mm_packs_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b));
    const __m128i high = _mm_packs_epi32(reinterpret_cast<__m128i>(c), reinterpret_cast<__m128i>(d));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
}
inline void storeFour(FourWords words, uint32_t* out)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
}
#else
struct FourWords
{
    uint32_t word[4];
};
inline uint32_t wordOfLevels(ChannelLevels l)
{
    return FrameCompositor::wordOf(static_cast<uint32_t>(l[0]), static_cast<uint32_t>(l[1]),
                                   static_cast<uint32_t>(l[2]));
}
inline FourWords wordsOf(ChannelLevels a, ChannelLevels b, ChannelLevels c, ChannelLevels d)
{
    return FourWords{{wordOfLevels(a), wordOfLevels(b), wordOfLevels(c), wordOfLevels(d)}};
}
inline void storeFour(FourWords words, uint32_t* out)
{
    std::memcpy(out, words.word, sizeof words.word);
}
#endif

// Up to four pixels' words at out[0 .. count - 1].
inline void storeWords(FourWords words, int32_t count, uint32_t* out)
{
#if defined(__SSE2__)
    switch (count)
    {
    case 4:
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
        return;
    case 3:
        out[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 8)));
        [[fallthrough]];
    case 2:
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), words);
        return;
    default:
        out[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
        return;
    }
#else
    std::memcpy(out, words.word, static_cast<size_t>(count) * sizeof(uint32_t));
#endif
}

inline Channels channelsOf(const Vector3& v)
{
    return Channels{v.x, v.y, v.z, 0.0f};
}

// The levels of the four pixels of a row of a quad five pixels wide (blend weights 0, 1/4,
// 1/2 and 3/4 of the right colour): left x (1 - s) + right x s, as GradientQuad's spans.
inline FourWords quarterRow(Channels left, Channels right)
{
    return wordsOf(levelsOf(left * 1.0f + right * 0.0f), levelsOf(left * 0.75f + right * 0.25f),
                   levelsOf(left * 0.5f + right * 0.5f), levelsOf(left * 0.25f + right * 0.75f));
}

// The levels of the first two pixels of a row of a quad three pixels wide (blend weights 0 and
// 1/2 of the right colour); the first is also the only pixel of a quad two pixels wide.
inline FourWords halfRow(Channels left, Channels right)
{
    const ChannelLevels first = levelsOf(left * 1.0f + right * 0.0f), second = levelsOf(left * 0.5f + right * 0.5f);
    return wordsOf(first, second, second, second);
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
    clearRows(0, m_height, colour);
    forgetQuads();
}

void FrameCompositor::clearRows(int32_t top, int32_t bottom, const Vector3& colour)
{
    const uint32_t word = wordOf(toLevel(colour.x), toLevel(colour.y), toLevel(colour.z));
    std::fill(m_pixels.begin() + static_cast<ptrdiff_t>(top) * m_width,
              m_pixels.begin() + static_cast<ptrdiff_t>(bottom) * m_width, word);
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
    // Most of a frame is blocks of 1, 2 or 4 pixels a side without the right column and bottom
    // row that the next blocks fill (quads of 2, 3 and 5 pixels a side, their top-left n x n
    // pixels): filled here directly, with the bytes GradientQuad::rows gives them.
    const int32_t n = w - 1;
    if (w == h && (n == 1 || n == 2 || n == 4) && std::max(clip.left, 0) <= x &&
        std::min(clip.right, m_width) == x + n && std::max(clip.top, 0) <= y &&
        std::min(clip.bottom, m_height) == y + n)
    {
        uint32_t* row = &m_pixels[static_cast<size_t>(y) * m_width + x];
        if (GradientQuad::same(topLeft, topRight) && GradientQuad::same(topLeft, bottomRight) &&
            GradientQuad::same(topLeft, bottomLeft) && n <= 2 && std::isfinite(topLeft.x) && std::isfinite(topLeft.y) &&
            std::isfinite(topLeft.z))
        {
            // One finite colour at most three pixels a side: every blend is the colour.
            const uint32_t word = wordOf(toLevel(topLeft.x), toLevel(topLeft.y), toLevel(topLeft.z));
            for (int32_t j = 0; j < n; ++j, row += m_width)
                std::fill(row, row + n, word);
            return;
        }
        const Channels tl = channelsOf(topLeft), tr = channelsOf(topRight), br = channelsOf(bottomRight),
                       bl = channelsOf(bottomLeft);
        const float step = n == 4 ? 0.25f : (n == 2 ? 0.5f : 1.0f); // 1 / (w - 1), exactly
        for (int32_t j = 0; j < n; ++j, row += m_width)
        {
            const float t = static_cast<float>(j) * step;
            const Channels left = tl * (1.0f - t) + bl * t, right = tr * (1.0f - t) + br * t;
            if (left[0] == right[0] && left[1] == right[1] && left[2] == right[2])
                std::fill(row, row + n, wordOf(toLevel(left[0]), toLevel(left[1]), toLevel(left[2])));
            else if (n == 4)
                storeFour(quarterRow(left, right), row);
            else if (n == 2)
                storeWords(halfRow(left, right), 2, row);
            else
                storeWords(halfRow(left, right), 1, row);
        }
        return;
    }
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
                const Channels l = channelsOf(left), r = channelsOf(right);
                const int32_t count = i1 - i0 + 1;
                auto at = [&](int32_t i)
                {
                    const float s = static_cast<float>(i) * sx;
                    return levelsOf(l * (1.0f - s) + r * s);
                };
                const ChannelLevels a = at(i0), b = count > 1 ? at(i0 + 1) : a, c = count > 2 ? at(i0 + 2) : b,
                                    d = count > 3 ? at(i0 + 3) : c;
                storeWords(wordsOf(a, b, c, d), count, span);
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

void FrameCompositor::storeSpan(int32_t x, int32_t y, int32_t count, const float* rgb)
{
    storeLevels(rgb, static_cast<size_t>(count),
                reinterpret_cast<uint8_t*>(&m_pixels[static_cast<size_t>(y) * m_width + x]));
}

void FrameCompositor::storeLevels(const float* rgb, size_t count, uint8_t* rgba)
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t word = wordOf(levelOf(rgb[i * 3]), levelOf(rgb[i * 3 + 1]), levelOf(rgb[i * 3 + 2]));
        std::memcpy(rgba + i * 4, &word, sizeof word);
    }
}
