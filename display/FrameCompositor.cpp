// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for this file, so that every lane computes what the scalar
// arithmetic written out in GradientQuad computes, rounding for rounding.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "display/FrameCompositor.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"

#include "display/LevelLanes-inl.h"

#include "display/FrameCompositor.h"
#include "display/GradientQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#ifndef QUORVINAL_FRAME_COMPOSITOR_TABLES
#define QUORVINAL_FRAME_COMPOSITOR_TABLES
namespace CompositorKernels
{
// The blend weights of the pixels of a renderer's block of n x n pixels (a quad of n + 1 a
// side without its right column and bottom row), pixel p = j x n + i: down (t = j / n), across
// (s = i / n) and what is left across (1 - s), exactly as the scalar code makes them.
template <int N>
struct BlockWeights
{
    float down[N * N], across[N * N], rest[N * N];
    constexpr BlockWeights() : down(), across(), rest()
    {
        for (int p = 0; p < N * N; ++p)
        {
            down[p] = static_cast<float>(p / N) * (1.0f / N);
            across[p] = static_cast<float>(p % N) * (1.0f / N);
            rest[p] = 1.0f - across[p];
        }
    }
};
alignas(64) constexpr BlockWeights<4> kQuarters;
alignas(64) constexpr BlockWeights<2> kHalves;
} // namespace CompositorKernels
#endif

HWY_BEFORE_NAMESPACE();
namespace CompositorKernels
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;
using LevelLanes::HWY_NAMESPACE::levelsOf;

// Opaque words from each lane's red, green and blue levels (0 .. 255 each), R lowest.
template <class DI>
HWY_INLINE hn::Vec<DI> wordsOf(DI di, hn::Vec<DI> r, hn::Vec<DI> g, hn::Vec<DI> b)
{
    return hn::Or(hn::Or(r, hn::ShiftLeft<8>(g)), hn::Or(hn::ShiftLeft<16>(b), hn::Set(di, -16777216))); // 0xFF000000
}

// A renderer's block of N x N pixels whose top-left pixel is at row[0] (rows `width` words
// apart), from its quad's corners (top-left, top-right, bottom-right, bottom-left): per row the
// left and right colours between the corners, per pixel the blend of them, or the left one all
// along a row whose ends are equal; a chunk of whole rows per vector.
template <int N>
HWY_INLINE void fillBlock(const BlockWeights<N>& weights, uint32_t* row, int32_t width, const Vector3& topLeft,
                          const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft)
{
    const hn::CappedTag<float, N * N> d;
    const hn::RebindToSigned<decltype(d)> di;
    constexpr size_t kMaxLanes = N * N;
    const size_t lanes = hn::Lanes(d);
    const float tl[3] = {topLeft.x, topLeft.y, topLeft.z}, tr[3] = {topRight.x, topRight.y, topRight.z};
    const float br[3] = {bottomRight.x, bottomRight.y, bottomRight.z},
                bl[3] = {bottomLeft.x, bottomLeft.y, bottomLeft.z};
    const auto one = hn::Set(d, 1.0f);
    for (size_t p0 = 0; p0 < kMaxLanes; p0 += lanes)
    {
        const auto t = hn::LoadU(d, weights.down + p0), u = hn::Sub(one, t);
        const auto s = hn::LoadU(d, weights.across + p0), rest = hn::LoadU(d, weights.rest + p0);
        hn::Vec<decltype(d)> left[3], blend[3];
        auto flat = hn::Eq(one, one);
        for (int c = 0; c < 3; ++c)
        {
            left[c] = hn::Add(hn::Mul(hn::Set(d, tl[c]), u), hn::Mul(hn::Set(d, bl[c]), t));
            const auto right = hn::Add(hn::Mul(hn::Set(d, tr[c]), u), hn::Mul(hn::Set(d, br[c]), t));
            blend[c] = hn::Add(hn::Mul(left[c], rest), hn::Mul(right, s));
            flat = hn::And(flat, hn::Eq(left[c], right));
        }
        const auto words = wordsOf(di, levelsOf(d, hn::IfThenElse(flat, left[0], blend[0])),
                                   levelsOf(d, hn::IfThenElse(flat, left[1], blend[1])),
                                   levelsOf(d, hn::IfThenElse(flat, left[2], blend[2])));
        int32_t* at = reinterpret_cast<int32_t*>(row + static_cast<size_t>(p0 / N) * width);
        if (lanes == N) // one row
        {
            hn::StoreU(words, di, at);
            continue;
        }
#if HWY_TARGET != HWY_SCALAR
        if (lanes == 2 * N) // two rows: the halves
        {
            const hn::Half<decltype(di)> dh;
            hn::StoreU(hn::LowerHalf(dh, words), dh, at);
            hn::StoreU(hn::UpperHalf(dh, words), dh, at + width);
            continue;
        }
#endif
        int32_t chunk[kMaxLanes]; // (unaligned: an aligned one costs every call a stack realignment)
        hn::StoreU(words, di, chunk);
        for (size_t k = 0; k < lanes; k += N)
            std::memcpy(row + static_cast<size_t>((p0 + k) / N) * width, chunk + k, N * sizeof(uint32_t));
    }
}

// Pixels span[0 .. i1 - i0] of a row whose colours are left x (1 - s) + right x s with
// s = i x sx for i = i0 .. i1, each pixel's channels its levels.
HWY_INLINE void fillSpan(uint32_t* span, int32_t i0, int32_t i1, const Vector3& left, const Vector3& right, float sx)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
    const auto l0 = hn::Set(d, left.x), l1 = hn::Set(d, left.y), l2 = hn::Set(d, left.z);
    const auto r0 = hn::Set(d, right.x), r1 = hn::Set(d, right.y), r2 = hn::Set(d, right.z);
    const auto one = hn::Set(d, 1.0f), step = hn::Set(d, sx);
    const auto lane = hn::Iota(di, 0); // (Iota of a varying start goes through memory)
    for (int32_t i = i0; i <= i1; i += lanes, span += lanes)
    {
        const auto s = hn::Mul(hn::ConvertTo(d, hn::Add(hn::Set(di, i), lane)), step), u = hn::Sub(one, s);
        const auto words = wordsOf(di, levelsOf(d, hn::Add(hn::Mul(l0, u), hn::Mul(r0, s))),
                                   levelsOf(d, hn::Add(hn::Mul(l1, u), hn::Mul(r1, s))),
                                   levelsOf(d, hn::Add(hn::Mul(l2, u), hn::Mul(r2, s))));
        const int32_t count = i1 - i + 1;
        if (count >= lanes)
        {
            hn::StoreU(words, di, reinterpret_cast<int32_t*>(span));
            continue;
        }
        // The last few pixels (a masked store is slow on some processors).
        int32_t last[hn::MaxLanes(d)];
        hn::StoreU(words, di, last);
        for (int32_t k = 0; k < count; ++k)
            span[k] = static_cast<uint32_t>(last[k]);
    }
}

inline uint32_t wordOfLevels(const Vector3& c)
{
    return FrameCompositor::wordOf(FrameCompositor::toLevel(c.x), FrameCompositor::toLevel(c.y),
                                   FrameCompositor::toLevel(c.z));
}

// FrameCompositor::fillGradientQuadRows on this instruction set's lanes, into the image's
// pixels (width x height words).
void FillQuadRows(uint32_t* pixels, int32_t width, int32_t height, const GradientQuad& quad,
                  const GradientQuad::Clip& clip)
{
    const int32_t x = quad.x, y = quad.y, w = quad.w, h = quad.h;
    const Vector3 &topLeft = quad.topLeft, &topRight = quad.topRight, &bottomRight = quad.bottomRight,
                  &bottomLeft = quad.bottomLeft;
    // Most of a frame is blocks of 1, 2 or 4 pixels a side without the right column and bottom
    // row that the next blocks fill (quads of 2, 3 and 5 pixels a side, their top-left n x n
    // pixels): filled here directly, with the bytes GradientQuad::rows gives them.
    // (A block is a chunk of whole rows of lanes: not on a target of fewer than four lanes.)
    const int32_t n = w - 1;
    if (w == h && (n == 1 || n == 2 || n == 4) && hn::Lanes(hn::CappedTag<float, 16>()) >= 4 &&
        std::max(clip.left, 0) <= x && std::min(clip.right, width) == x + n && std::max(clip.top, 0) <= y &&
        std::min(clip.bottom, height) == y + n)
    {
        uint32_t* row = pixels + static_cast<size_t>(y) * width + x;
        if (GradientQuad::same(topLeft, topRight) && GradientQuad::same(topLeft, bottomRight) &&
            GradientQuad::same(topLeft, bottomLeft) && n <= 2 && std::isfinite(topLeft.x) && std::isfinite(topLeft.y) &&
            std::isfinite(topLeft.z))
        {
            // One finite colour at most three pixels a side: every blend is the colour.
            const uint32_t word = wordOfLevels(topLeft);
            for (int32_t j = 0; j < n; ++j, row += width)
                std::fill(row, row + n, word);
            return;
        }
        if (n == 4)
            fillBlock(kQuarters, row, width, topLeft, topRight, bottomRight, bottomLeft);
        else if (n == 2)
            fillBlock(kHalves, row, width, topLeft, topRight, bottomRight, bottomLeft);
        else
        {
            // One pixel: the top-left blend of the top corners, or the left one if they are equal.
            const Vector3 left = topLeft.scaled(1.0f).plus(bottomLeft.scaled(0.0f));
            const Vector3 right = topRight.scaled(1.0f).plus(bottomRight.scaled(0.0f));
            *row = wordOfLevels(GradientQuad::same(left, right) ? left : left.scaled(1.0f).plus(right.scaled(0.0f)));
        }
        return;
    }
    uint32_t one = 0; // the one colour's word, for every row of such a block
    quad.rows(
        width, height, clip,
        // The finest blocks of one finite colour: every blend gives the colour itself.
        [&one](const Vector3& c)
        {
            if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)))
                return false;
            one = wordOfLevels(c);
            return true;
        },
        [&](int32_t py, int32_t px, int32_t count)
        {
            uint32_t* span = pixels + static_cast<size_t>(py) * width + px;
            std::fill(span, span + count, one);
        },
        [&](int32_t py, int32_t px, int32_t i0, int32_t i1, const Vector3& left, const Vector3& right, float sx)
        {
            // The same arithmetic as the CPU display's, so both give the same levels.
            uint32_t* span = pixels + static_cast<size_t>(py) * width + px;
            if (GradientQuad::same(left, right))
                std::fill(span, span + (i1 - i0 + 1), wordOfLevels(left)); // one colour all along
            else
                fillSpan(span, i0, i1, left, right, sx);
        });
}

} // namespace HWY_NAMESPACE
} // namespace CompositorKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace CompositorKernels
{
HWY_EXPORT(FillQuadRows);

// The kernel for this processor, named as Highway's dispatch needs: unqualified, from inside
// this namespace (a build for one target, as for wasm, dispatches statically into it).
template <typename... Args>
void dispatchFillQuadRows(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(FillQuadRows)(std::forward<Args>(args)...);
}
} // namespace CompositorKernels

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
    m_clearPending = false;
    m_words = nullptr;
    m_order = WordOrder::RedLowest;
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
    m_words = m_pixels.data();
    return true;
}

void FrameCompositor::composeInto(uint32_t* words, WordOrder order)
{
    if (m_width == 0)
        return;
    m_words = words != nullptr ? words : m_pixels.data();
    m_order = words != nullptr ? order : WordOrder::RedLowest;
}

void FrameCompositor::clear(const Vector3& colour)
{
    clearLater(colour);
    clearPendingRows(0, m_height);
    finishClear();
}

void FrameCompositor::clearLater(const Vector3& colour)
{
    const uint32_t r = toLevel(colour.x), g = toLevel(colour.y), b = toLevel(colour.z);
    m_clearWord = m_order == WordOrder::RedLowest ? wordOf(r, g, b) : wordOf(b, g, r);
    m_clearPending = m_width > 0;
    forgetQuads();
}

void FrameCompositor::clearPendingRows(int32_t top, int32_t bottom)
{
    std::fill(m_words + static_cast<ptrdiff_t>(top) * m_width, m_words + static_cast<ptrdiff_t>(bottom) * m_width,
              m_clearWord);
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
    if (m_order == WordOrder::BlueLowest)
    {
        // Every channel is blended on its own: the channels swapped, the words come out blue lowest.
        const auto swapped = [](const Vector3& c)
        {
            return Vector3(c.z, c.y, c.x);
        };
        CompositorKernels::dispatchFillQuadRows(
            m_words, m_width, m_height,
            GradientQuad{x, y, w, h, swapped(topLeft), swapped(topRight), swapped(bottomRight), swapped(bottomLeft)},
            clip);
        return;
    }
    CompositorKernels::dispatchFillQuadRows(m_words, m_width, m_height,
                                            GradientQuad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft}, clip);
}

void FrameCompositor::storeSpan(int32_t x, int32_t y, int32_t count, const float* rgb)
{
    storeLevels(rgb, static_cast<size_t>(count),
                reinterpret_cast<uint8_t*>(m_words + static_cast<size_t>(y) * m_width + x), m_order);
}

void FrameCompositor::storeLevels(const float* rgb, size_t count, uint8_t* rgba, WordOrder order)
{
    const size_t red = static_cast<size_t>(redByte(order)), blue = static_cast<size_t>(blueByte(order));
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t word =
            wordOf(levelOf(rgb[i * 3 + red]), levelOf(rgb[i * 3 + 1]), levelOf(rgb[i * 3 + blue])); // lowest first
        std::memcpy(rgba + i * 4, &word, sizeof word);
    }
}

#endif // HWY_ONCE
