// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for this file. The lanes compute what the scalar code written out
// below computes, but for two divisions taken as multiplications by the reciprocal (a level's
// by 255 and the tone curve's by its shoulder's width): within a few units of float rounding.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "display/PictureGrade.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"

#include "display/LevelLanes-inl.h"

#include "display/FrameCompositor.h"
#include "core/ParallelFor.h"
#include "display/PictureGrade.h"

#include <algorithm>
#include <new>
#include <utility>

#ifndef QUORVINAL_PICTURE_GRADE_ROW
#define QUORVINAL_PICTURE_GRADE_ROW
namespace PictureGradeKernels
{
// What a picture row's lanes are finished with: their bloom and their shares of the vignette.
struct RowInputs
{
    const float* bloom;    // the row's bloom, one lane per lane of the row
    const float* vignette; // each lane's column share of the vignette
    float vignetteY;       // the row's share
};
} // namespace PictureGradeKernels
#endif

HWY_BEFORE_NAMESPACE();
namespace PictureGradeKernels
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using DU8 = hn::Rebind<uint8_t, D>;
using V = hn::Vec<D>;

constexpr float kBlurShare = 1.0f / 5.0f; // the box blur's five taps

// The spill of one lane above the bloom threshold, added to what the accumulator holds (or
// starting it).
HWY_INLINE V spill(D d, V level, V sum, bool first)
{
    const V s = hn::Max(hn::Sub(level, hn::Set(d, PictureGrade::kBloomThreshold)), hn::Zero(d));
    return first ? s : hn::Add(sum, s);
}

inline float spillOf(float level)
{
    return std::max(0.0f, level - PictureGrade::kBloomThreshold);
}

// Float lanes: accumulator[i] (+)= spill of rgb[i], for count lanes.
void SpillFloats(const float* rgb, size_t count, float* accumulator, bool first)
{
    const D d;
    const size_t n = hn::Lanes(d);
    size_t i = 0;
    for (; i + n <= count; i += n)
        hn::StoreU(spill(d, hn::LoadU(d, rgb + i), hn::LoadU(d, accumulator + i), first), d, accumulator + i);
    for (; i < count; ++i)
        accumulator[i] = first ? spillOf(rgb[i]) : accumulator[i] + spillOf(rgb[i]);
}

HWY_INLINE V levelsAt(D d, const uint8_t* bytes)
{
    const DI di;
    const DU8 du8;
    return hn::Div(hn::ConvertTo(d, hn::PromoteTo(di, hn::LoadU(du8, bytes))), hn::Set(d, 255.0f));
}

// Word lanes (R, G, B, A bytes): accumulator[i] (+)= spill of byte i as a level, for count lanes.
void SpillWords(const uint8_t* bytes, size_t count, float* accumulator, bool first)
{
    const D d;
    const size_t n = hn::Lanes(d);
    size_t i = 0;
    for (; i + n <= count; i += n)
        hn::StoreU(spill(d, levelsAt(d, bytes + i), hn::LoadU(d, accumulator + i), first), d, accumulator + i);
    for (; i < count; ++i)
    {
        const float s = spillOf(static_cast<float>(bytes[i]) / 255.0f);
        accumulator[i] = first ? s : accumulator[i] + s;
    }
}

// One row of bloom pixels (4 lanes each, `count` floats) blurred along the row: each lane the
// mean of the same lane of the two pixels either side and itself, the edge pixels repeated.
void BlurAlong(const float* from, float* to, int32_t count)
{
    const auto scalar = [&](int32_t i)
    {
        const int32_t c = i % 4, x = i / 4, pixels = count / 4;
        float sum = 0.0f;
        for (int32_t k = -2; k <= 2; ++k)
            sum += from[std::clamp(x + k, 0, pixels - 1) * 4 + c];
        to[i] = sum * kBlurShare;
    };
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const int32_t interiorEnd = count - 8;
    int32_t i = 0;
    for (; i < std::min(8, count); ++i)
        scalar(i);
    for (; i + n <= interiorEnd; i += n)
    {
        const V sum = hn::Add(
            hn::Add(hn::Add(hn::Add(hn::LoadU(d, from + i - 8), hn::LoadU(d, from + i - 4)), hn::LoadU(d, from + i)),
                    hn::LoadU(d, from + i + 4)),
            hn::LoadU(d, from + i + 8));
        hn::StoreU(hn::Mul(sum, hn::Set(d, kBlurShare)), d, to + i);
    }
    for (; i < count; ++i)
        scalar(i);
}

// The bloom between two bloom rows (4 lanes a pixel, `count` floats), the second one weighted
// by fy, into mid; then along the row, each picture pixel's two bloom pixels weighted by its
// column's weights, into `channels` lanes a pixel of up (a fourth lane gets the zero lane).
void BloomRow(const float* top, const float* bottom, float fy, int32_t count, float* mid,
              const PictureGrade::ColumnTaps& taps, int32_t pixels, int32_t channels, float* up)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    int32_t i = 0;
    for (; i + n <= count; i += n)
        hn::StoreU(hn::Add(hn::Mul(hn::LoadU(d, top + i), hn::Set(d, 1.0f - fy)),
                           hn::Mul(hn::LoadU(d, bottom + i), hn::Set(d, fy))),
                   d, mid + i);
    for (; i < count; ++i)
        mid[i] = top[i] * (1.0f - fy) + bottom[i] * fy;
    const int32_t* first = taps.first.data();
    const int32_t* second = taps.second.data();
    const float* w0 = taps.firstWeight.data();
    const float* w1 = taps.secondWeight.data();
#if HWY_TARGET != HWY_SCALAR
    if (channels == 4)
    {
        const hn::FixedTag<float, 4> d4;
        for (int32_t x = 0; x < pixels; ++x)
            hn::StoreU(hn::Add(hn::Mul(hn::LoadU(d4, mid + first[x]), hn::Set(d4, w0[x])),
                               hn::Mul(hn::LoadU(d4, mid + second[x]), hn::Set(d4, w1[x]))),
                       d4, up + x * 4);
        return;
    }
#endif
    for (int32_t x = 0; x < pixels; ++x)
        for (int32_t c = 0; c < channels; ++c)
            up[x * channels + c] = mid[first[x] + c] * w0[x] + mid[second[x] + c] * w1[x];
}

// One bloom row blurred across rows: each lane the mean of the five rows' lanes, in order.
void BlurAcross(const float* const rows[5], float* to, int32_t count)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    int32_t i = 0;
    for (; i + n <= count; i += n)
    {
        V sum = hn::LoadU(d, rows[0] + i);
        for (int32_t k = 1; k < 5; ++k)
            sum = hn::Add(sum, hn::LoadU(d, rows[k] + i));
        hn::StoreU(hn::Mul(sum, hn::Set(d, kBlurShare)), d, to + i);
    }
    for (; i < count; ++i)
    {
        float sum = 0.0f;
        for (int32_t k = 0; k < 5; ++k)
            sum += rows[k][i];
        to[i] = sum * kBlurShare;
    }
}

HWY_INLINE V toneCurve(D d, V level)
{
    const V knee = hn::Set(d, PictureGrade::kKnee);
    const V white = hn::Set(d, PictureGrade::kWhitePoint);
    const V one = hn::Set(d, 1.0f);
    const V u = hn::Mul(hn::Sub(level, knee), hn::Set(d, 1.0f / (PictureGrade::kWhitePoint - PictureGrade::kKnee)));
    const V rest = hn::Sub(one, u);
    const V shoulder =
        hn::Add(knee, hn::Mul(hn::Set(d, 1.0f - PictureGrade::kKnee), hn::Sub(one, hn::Mul(rest, rest))));
    V toned = hn::IfThenElseZero(hn::Gt(level, hn::Zero(d)), level); // NaN to 0
    toned = hn::IfThenElse(hn::Gt(level, knee), shoulder, toned);
    return hn::IfThenElse(hn::Ge(level, white), one, toned);
}

// The graded lanes i .. i + n - 1 of a row: the level with its bloom, the tone curve, the
// vignette.
HWY_INLINE V gradedLanes(D d, V level, const RowInputs& row, size_t i)
{
    const V shade =
        hn::Sub(hn::Set(d, 1.0f), hn::Mul(hn::Set(d, PictureGrade::kVignette),
                                          hn::Add(hn::LoadU(d, row.vignette + i), hn::Set(d, row.vignetteY))));
    const V bloom = hn::LoadU(d, row.bloom + i);
    return hn::Mul(toneCurve(d, hn::Add(level, hn::Mul(hn::Set(d, PictureGrade::kBloomStrength), bloom))), shade);
}

inline float gradedLane(float level, const RowInputs& row, size_t i)
{
    const float shade = 1.0f - PictureGrade::kVignette * (row.vignette[i] + row.vignetteY);
    return PictureGrade::toneCurve(level + PictureGrade::kBloomStrength * row.bloom[i]) * shade;
}

void FinishFloats(float* rgb, size_t count, const RowInputs& row)
{
    const D d;
    const size_t n = hn::Lanes(d);
    size_t i = 0;
    for (; i + n <= count; i += n)
        hn::StoreU(gradedLanes(d, hn::LoadU(d, rgb + i), row, i), d, rgb + i);
    for (; i < count; ++i)
        rgb[i] = gradedLane(rgb[i], row, i);
}

using LevelLanes::HWY_NAMESPACE::levelsOf;

void FinishWords(uint8_t* bytes, size_t count, const RowInputs& row)
{
    const D d;
    const DI di;
    const DU8 du8;
    const size_t n = hn::Lanes(d);
    // Every fourth lane is alpha, which keeps its byte (n is a multiple of four).
    const auto alpha = hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3));
    size_t i = 0;
    for (; n % 4 == 0 && i + n <= count; i += n)
    {
        const auto original = hn::PromoteTo(di, hn::LoadU(du8, bytes + i));
        const V level = hn::Mul(hn::ConvertTo(d, original), hn::Set(d, 1.0f / 255.0f));
        const auto graded = hn::IfThenElse(alpha, original, levelsOf(d, gradedLanes(d, level, row, i)));
        hn::StoreU(hn::DemoteTo(du8, graded), du8, bytes + i);
    }
    for (; i < count; ++i)
        if (i % 4 != 3)
            bytes[i] = FrameCompositor::toLevel(gradedLane(static_cast<float>(bytes[i]) / 255.0f, row, i));
}

} // namespace HWY_NAMESPACE
} // namespace PictureGradeKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace PictureGradeKernels
{
HWY_EXPORT(SpillFloats);
HWY_EXPORT(SpillWords);
HWY_EXPORT(BlurAlong);
HWY_EXPORT(BlurAcross);
HWY_EXPORT(BloomRow);
HWY_EXPORT(FinishFloats);
HWY_EXPORT(FinishWords);

// Each kernel for this processor, named as Highway's dispatch needs: unqualified, from inside
// this namespace (a build for one target, as for wasm, dispatches statically into it).
template <typename... Args>
void dispatchSpillFloats(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(SpillFloats)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchSpillWords(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(SpillWords)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchBlurAlong(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(BlurAlong)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchBlurAcross(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(BlurAcross)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchBloomRow(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(BloomRow)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchFinishFloats(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(FinishFloats)(std::forward<Args>(args)...);
}
template <typename... Args>
void dispatchFinishWords(Args&&... args)
{
    HWY_DYNAMIC_DISPATCH(FinishWords)(std::forward<Args>(args)...);
}
} // namespace PictureGradeKernels

namespace
{

constexpr int32_t kBloomScale = 4; // picture pixels per bloom pixel, each way
constexpr int32_t kBlurRadius = 2; // bloom pixels each side of the box blur, run twice
constexpr int32_t kBlurPasses = 2;
// Below this many pixels a picture is graded on the calling thread alone.
constexpr int64_t kSplitPixels = 65536;

// Where a picture position samples the bloom along one axis: its first bloom pixel, the
// next one (clamped) and the next one's weight.
struct BloomTap
{
    int32_t first, second;
    float weight;
};

BloomTap bloomTap(int32_t at, int32_t bloomSize)
{
    const float b =
        std::clamp((static_cast<float>(at) + 0.5f) / kBloomScale - 0.5f, 0.0f, static_cast<float>(bloomSize - 1));
    const int32_t first = static_cast<int32_t>(b);
    return {first, std::min(first + 1, bloomSize - 1), b - static_cast<float>(first)};
}

} // namespace

bool PictureGrade::resize(int32_t width, int32_t height, int32_t workers)
{
    m_width = 0;
    m_height = 0;
    if (width <= 0 || height <= 0)
        return true;
    const int32_t bw = (width + kBloomScale - 1) / kBloomScale;
    const int32_t bh = (height + kBloomScale - 1) / kBloomScale;
    const int32_t slots = std::max(1, workers);
    try
    {
        m_bloom.assign(static_cast<size_t>(bw) * bh * 4, 0.0f);
        m_bloomPass.assign(m_bloom.size(), 0.0f);
        m_rows.assign(static_cast<size_t>(width * 4 + bw * 4) * slots, 0.0f);
        m_vignetteY.resize(static_cast<size_t>(height));
        m_rgbVignette.resize(static_cast<size_t>(width) * 3);
        m_wordVignette.resize(static_cast<size_t>(width) * 4);
        m_columns.first.resize(static_cast<size_t>(width));
        m_columns.second.resize(static_cast<size_t>(width));
        m_columns.firstWeight.resize(static_cast<size_t>(width));
        m_columns.secondWeight.resize(static_cast<size_t>(width));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Each column's and row's share of the squared distance from the centre (a corner's
    // shares sum to 1), and each column's two bloom pixels.
    const double hx = 0.5 * width, hy = 0.5 * height;
    const double diagonalSq = hx * hx + hy * hy;
    for (int32_t x = 0; x < width; ++x)
    {
        const BloomTap tap = bloomTap(x, bw);
        m_columns.first[x] = tap.first * 4;
        m_columns.second[x] = tap.second * 4;
        m_columns.firstWeight[x] = 1.0f - tap.weight;
        m_columns.secondWeight[x] = tap.weight;
        const double d = x + 0.5 - hx;
        const float share = static_cast<float>(d * d / diagonalSq);
        std::fill_n(&m_rgbVignette[static_cast<size_t>(x) * 3], 3, share);
        std::fill_n(&m_wordVignette[static_cast<size_t>(x) * 4], 4, share);
    }
    for (int32_t y = 0; y < height; ++y)
    {
        const double d = y + 0.5 - hy;
        m_vignetteY[y] = static_cast<float>(d * d / diagonalSq);
    }
    m_width = width;
    m_height = height;
    m_workers = slots;
    m_bloomWidth = bw;
    m_bloomHeight = bh;
    return true;
}

float PictureGrade::toneCurve(float level)
{
    // Written as a negated test so that a NaN also lands here, fails the second comparison and
    // comes out as 0.
    if (!(level > kKnee))
        return level > 0.0f ? level : 0.0f;
    if (level >= kWhitePoint)
        return 1.0f;
    // With the knee at 0.7 and white at 1.3, a level of 1.0 gives u = 0.5 and a result of 0.7 +
    // 0.3 * 0.75 = 0.925.
    const float u = (level - kKnee) / (kWhitePoint - kKnee);
    return kKnee + (1.0f - kKnee) * (1.0f - (1.0f - u) * (1.0f - u));
}

template <typename Rows>
void PictureGrade::forRows(ParallelFor* workers, int32_t end, Rows rows) const
{
    if (workers == nullptr || workers->workerCount() < 2 || static_cast<int64_t>(m_width) * m_height < kSplitPixels)
    {
        rows(0, end, 0);
        return;
    }
    workers->forRows(0, end, rows);
}

template <typename Spill, typename Finish>
void PictureGrade::grade(ParallelFor* workers, int32_t channels, Spill spillRow, Finish finishRow)
{
    if (workers != nullptr && workers->workerCount() > m_workers)
        workers = nullptr; // more workers than there are rows to work in
    const int32_t bw = m_bloomWidth, bh = m_bloomHeight, rowFloats = bw * 4;
    const size_t workerFloats = static_cast<size_t>(m_width * 4 + bw * 4);
    // The bright spill, averaged over each bloom pixel's block of picture pixels: the block's
    // rows summed lane by lane, then its columns.
    forRows(workers, bh,
            [&](int32_t begin, int32_t end, int32_t worker)
            {
                float* sum = &m_rows[worker * workerFloats];
                const float blockShare = 1.0f / static_cast<float>(kBloomScale * kBloomScale);
                for (int32_t by = begin; by < end; ++by)
                {
                    const int32_t y0 = by * kBloomScale, y1 = std::min(m_height, y0 + kBloomScale);
                    for (int32_t y = y0; y < y1; ++y)
                        spillRow(y, sum, y == y0);
                    float* bloom = &m_bloom[static_cast<size_t>(by) * rowFloats];
                    for (int32_t bx = 0; bx < bw; ++bx)
                    {
                        const int32_t x0 = bx * kBloomScale, x1 = std::min(m_width, x0 + kBloomScale);
                        for (int32_t c = 0; c < 3; ++c)
                        {
                            float s = 0.0f;
                            for (int32_t x = x0; x < x1; ++x)
                                s += sum[x * channels + c];
                            bloom[bx * 4 + c] = s * blockShare;
                        }
                        bloom[bx * 4 + 3] = 0.0f;
                    }
                }
            });
    // Box blurs along rows then across them, twice: close to a Gaussian.
    static_assert(kBlurRadius == 2, "the blur kernels take two bloom pixels each side");
    for (int32_t pass = 0; pass < kBlurPasses; ++pass)
    {
        forRows(workers, bh,
                [&](int32_t begin, int32_t end, int32_t)
                {
                    for (int32_t by = begin; by < end; ++by)
                        PictureGradeKernels::dispatchBlurAlong(&m_bloom[static_cast<size_t>(by) * rowFloats],
                                                               &m_bloomPass[static_cast<size_t>(by) * rowFloats],
                                                               rowFloats);
                });
        forRows(workers, bh,
                [&](int32_t begin, int32_t end, int32_t)
                {
                    for (int32_t by = begin; by < end; ++by)
                    {
                        const float* rows[5];
                        for (int32_t k = -kBlurRadius; k <= kBlurRadius; ++k)
                            rows[k + kBlurRadius] =
                                &m_bloomPass[static_cast<size_t>(std::clamp(by + k, 0, bh - 1)) * rowFloats];
                        PictureGradeKernels::dispatchBlurAcross(rows, &m_bloom[static_cast<size_t>(by) * rowFloats],
                                                                rowFloats);
                    }
                });
    }
    // Bloom added back (bilinear from the bloom pixels: between the two rows, then along the
    // row), the tone curve, the vignette.
    forRows(workers, m_height,
            [&](int32_t begin, int32_t end, int32_t worker)
            {
                float* up = &m_rows[worker * workerFloats];
                float* mid = up + static_cast<size_t>(m_width) * 4;
                for (int32_t y = begin; y < end; ++y)
                {
                    const BloomTap tap = bloomTap(y, bh);
                    PictureGradeKernels::dispatchBloomRow(&m_bloom[static_cast<size_t>(tap.first) * rowFloats],
                                                          &m_bloom[static_cast<size_t>(tap.second) * rowFloats],
                                                          tap.weight, rowFloats, mid, m_columns, m_width, channels, up);
                    finishRow(y, up, m_vignetteY[y]);
                }
            });
}

void PictureGrade::apply(float* rgb, ParallelFor* workers)
{
    if (m_width <= 0)
        return;
    const size_t lanes = static_cast<size_t>(m_width) * 3;
    grade(
        workers, 3,
        [&](int32_t y, float* sum, bool first)
        { PictureGradeKernels::dispatchSpillFloats(rgb + static_cast<size_t>(y) * lanes, lanes, sum, first); },
        [&](int32_t y, const float* bloom, float vignetteY)
        {
            const PictureGradeKernels::RowInputs row{bloom, m_rgbVignette.data(), vignetteY};
            PictureGradeKernels::dispatchFinishFloats(rgb + static_cast<size_t>(y) * lanes, lanes, row);
        });
}

void PictureGrade::apply(uint32_t* rgba, ParallelFor* workers)
{
    if (m_width <= 0)
        return;
    const size_t lanes = static_cast<size_t>(m_width) * 4;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(rgba);
    grade(
        workers, 4,
        [&](int32_t y, float* sum, bool first)
        { PictureGradeKernels::dispatchSpillWords(bytes + static_cast<size_t>(y) * lanes, lanes, sum, first); },
        [&](int32_t y, const float* bloom, float vignetteY)
        {
            const PictureGradeKernels::RowInputs row{bloom, m_wordVignette.data(), vignetteY};
            PictureGradeKernels::dispatchFinishWords(bytes + static_cast<size_t>(y) * lanes, lanes, row);
        });
}

#endif // HWY_ONCE
