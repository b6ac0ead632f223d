#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/FrameCompositor.h"
#include "core/ParallelFor.h"
#include "display/PictureGrade.h"
#include "tests/support/ReversedWorkers.h"

TEST(PictureGrade, ToneCurveRollsHighlightsOffWithoutClippingBelowWhite)
{
    EXPECT_EQ(PictureGrade::toneCurve(0.0f), 0.0f);
    EXPECT_EQ(PictureGrade::toneCurve(-0.5f), 0.0f);
    EXPECT_EQ(PictureGrade::toneCurve(0.5f), 0.5f); // below the knee: unchanged
    EXPECT_EQ(PictureGrade::toneCurve(PictureGrade::kWhitePoint), 1.0f);
    // Lies below the curve's 0 at level 0, so the strict rise holds from the first step on.
    float previous = -1.0f;
    for (int i = 0; i <= 1500; ++i)
    {
        const float level = static_cast<float>(i) / 1000.0f;
        const float toned = PictureGrade::toneCurve(level);
        if (level < PictureGrade::kWhitePoint)
        {
            EXPECT_GT(toned, previous) << level; // strictly rising: no two levels merge
            EXPECT_LT(toned, 1.0f) << level;     // nothing short of the white point is clipped
        }
        else
        {
            EXPECT_EQ(toned, 1.0f) << level;
        }
        EXPECT_LE(toned, std::max(level, 0.0f)) << level; // never brightens
        previous = toned;
    }
    // A soft shoulder: white is pulled under the top, the slope is continuous at the knee.
    EXPECT_LT(PictureGrade::toneCurve(1.0f), 0.95f);
    // Below the knee the curve returns its input, a slope of 1. Just above it a step of 0.001 must
    // still rise by 0.001 within a hundredth of that, so no kink shows.
    EXPECT_NEAR(PictureGrade::toneCurve(PictureGrade::kKnee + 1e-3f) - PictureGrade::kKnee, 1e-3f, 1e-5f);
}

namespace
{

constexpr int32_t kW = 96;
constexpr int32_t kH = 64;

std::vector<float> uniform(float level)
{
    return std::vector<float>(static_cast<size_t>(kW) * kH * 3, level);
}

float at(const std::vector<float>& rgb, int32_t x, int32_t y, int32_t c = 0)
{
    return rgb[(static_cast<size_t>(y) * kW + x) * 3 + c];
}

} // namespace

TEST(PictureGrade, BlackStaysBlackAndTheCornersDarkenGently)
{
    PictureGrade grade;
    ASSERT_TRUE(grade.resize(kW, kH));
    std::vector<float> black = uniform(0.0f);
    grade.apply(black.data());
    for (float v : black)
        ASSERT_EQ(v, 0.0f);

    std::vector<float> grey = uniform(0.5f);
    grade.apply(grey.data());
    // The tone curve leaves 0.5 alone, as checked above, so the darkening seen from here on comes
    // from the vignette.
    EXPECT_NEAR(at(grey, kW / 2, kH / 2), 0.5f, 0.001f);
    const float corner = at(grey, 0, 0);
    // Together with the next line this puts the corner between 80 and 100 percent of the full
    // vignette strength.
    EXPECT_LT(corner, 0.5f * (1.0f - 0.8f * PictureGrade::kVignette));
    EXPECT_GE(corner, 0.5f * (1.0f - PictureGrade::kVignette));
    EXPECT_LT(at(grey, kW / 4, kH / 2), at(grey, kW / 2, kH / 2)); // falls off smoothly toward the sides
    EXPECT_GT(at(grey, kW / 4, kH / 2), corner);
}

TEST(PictureGrade, BrightSpotBloomsIntoItsNeighbourhoodOnly)
{
    PictureGrade grade;
    ASSERT_TRUE(grade.resize(kW, kH));
    std::vector<float> plain = uniform(0.1f);
    std::vector<float> spot = plain;
    // A 4 x 4 white spot on dark grey, at columns 46 to 49 and rows 30 to 33. The plain picture
    // gets the same grade, so the vignette cancels out and the difference is the bloom.
    for (int32_t y = 30; y < 34; ++y)
        for (int32_t x = 46; x < 50; ++x)
            for (int32_t c = 0; c < 3; ++c)
                spot[(static_cast<size_t>(y) * kW + x) * 3 + c] = 1.0f;
    grade.apply(plain.data());
    grade.apply(spot.data());
    EXPECT_GT(at(spot, 56, 32), at(plain, 56, 32) + 0.002f); // 8 pixels away: lit by the bloom
    // Exact equality holds because the bloom's reach is finite: 41 columns from the spot nothing
    // is added at all.
    EXPECT_EQ(at(spot, 90, 32), at(plain, 90, 32));          // far away: untouched
    EXPECT_LT(at(spot, 47, 31), 1.0f);                       // the spot itself rolls off under white
    EXPECT_GT(at(spot, 47, 31), 0.9f);
}

TEST(PictureGrade, ComposedWordsAndFloatPicturesAgree)
{
    PictureGrade grade;
    ASSERT_TRUE(grade.resize(kW, kH));
    std::vector<float> rgb(static_cast<size_t>(kW) * kH * 3);
    std::vector<uint32_t> words(static_cast<size_t>(kW) * kH);
    for (int32_t i = 0; i < kW * kH; ++i)
    {
        uint32_t word = 0xff000000u;
        for (int32_t c = 0; c < 3; ++c)
        {
            // 7 shares no factor with 256, so each channel runs through all 256 levels. Pixel 0
            // gets 0, 91 and 182, packed with red in the lowest byte as 0xffb65b00.
            const uint32_t level = static_cast<uint32_t>((i * 7 + c * 91) % 256);
            rgb[static_cast<size_t>(i) * 3 + c] = static_cast<float>(level) / 255.0f;
            word |= level << (8 * c);
        }
        words[static_cast<size_t>(i)] = word;
    }
    grade.apply(rgb.data());
    grade.apply(words.data());
    for (int32_t i = 0; i < kW * kH; ++i)
    {
        EXPECT_EQ(words[static_cast<size_t>(i)] >> 24, 0xffu); // alpha kept
        for (int32_t c = 0; c < 3; ++c)
        {
            const int32_t fromFloat = FrameCompositor::toLevel(rgb[static_cast<size_t>(i) * 3 + c]);
            const int32_t fromWord = static_cast<int32_t>((words[static_cast<size_t>(i)] >> (8 * c)) & 0xffu);
            // The word result is already rounded to a level, so it may land one beside the rounded
            // float.
            ASSERT_NEAR(fromWord, fromFloat, 1) << i << " " << c;
        }
    }
}

namespace
{

// The grade written out the plain way, one pixel and one channel at a time in the order the
// definition reads: the spill of each 4 x 4 block averaged, two box blurs of radius 2 along
// rows then columns (edges repeated), the bloom blended back bilinearly, the tone curve and
// the vignette.
std::vector<float> referenceGrade(const std::vector<float>& rgb, int32_t w, int32_t h)
{
    const int32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    std::vector<float> bloom(static_cast<size_t>(bw) * bh * 3, 0.0f), pass(bloom.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                bloom[((y / 4) * bw + x / 4) * 3 + c] +=
                    std::max(0.0f, rgb[(static_cast<size_t>(y) * w + x) * 3 + c] - PictureGrade::kBloomThreshold);
    for (float& v : bloom)
        v /= 16.0f;
    auto blur = [&](const std::vector<float>& from, std::vector<float>& to, bool alongRows)
    {
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x)
                for (int32_t c = 0; c < 3; ++c)
                {
                    float sum = 0.0f;
                    for (int32_t k = -2; k <= 2; ++k)
                    {
                        const int32_t bx = alongRows ? std::clamp(x + k, 0, bw - 1) : x;
                        const int32_t by = alongRows ? y : std::clamp(y + k, 0, bh - 1);
                        sum += from[(by * bw + bx) * 3 + c];
                    }
                    to[(y * bw + x) * 3 + c] = sum / 5.0f;
                }
    };
    for (int32_t k = 0; k < 2; ++k)
    {
        blur(bloom, pass, true);
        blur(pass, bloom, false);
    }
    std::vector<float> out(rgb.size());
    const double hx = 0.5 * w, hy = 0.5 * h, diagonalSq = hx * hx + hy * hy;
    auto tap = [](int32_t at, int32_t size, int32_t& first, int32_t& second)
    {
        const float b = std::clamp((static_cast<float>(at) + 0.5f) / 4.0f - 0.5f, 0.0f, static_cast<float>(size - 1));
        first = static_cast<int32_t>(b);
        second = std::min(first + 1, size - 1);
        return b - static_cast<float>(first);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t x0, x1, y0, y1;
            const float fx = tap(x, bw, x0, x1), fy = tap(y, bh, y0, y1);
            const double dx = x + 0.5 - hx, dy = y + 0.5 - hy;
            const float shade = 1.0f - PictureGrade::kVignette * (static_cast<float>(dx * dx / diagonalSq) +
                                                                  static_cast<float>(dy * dy / diagonalSq));
            for (int32_t c = 0; c < 3; ++c)
            {
                auto b = [&](int32_t bx, int32_t by)
                {
                    return bloom[(by * bw + bx) * 3 + c];
                };
                const float top = b(x0, y0) * (1.0f - fx) + b(x1, y0) * fx;
                const float bottom = b(x0, y1) * (1.0f - fx) + b(x1, y1) * fx;
                const size_t i = (static_cast<size_t>(y) * w + x) * 3 + c;
                out[i] =
                    PictureGrade::toneCurve(rgb[i] + PictureGrade::kBloomStrength * (top * (1.0f - fy) + bottom * fy)) *
                    shade;
            }
        }
    return out;
}

// A picture with dark and bright parts, a sharp bright bar, levels above white and below
// black: every branch of the curve and of the bloom.
std::vector<float> testPicture(int32_t w, int32_t h)
{
    std::vector<float> rgb(static_cast<size_t>(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
            {
                float v = static_cast<float>((x * 13 + y * 7 + c * 61) % 256) / 255.0f;
                if (x > w / 3 && x < w / 3 + 9)
                    v = 1.0f; // a bright bar
                if ((x + y) % 97 == 0)
                    v = c == 0 ? 1.4f : -0.2f;
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = v;
            }
    return rgb;
}

std::vector<uint32_t> wordsOf(const std::vector<float>& rgb)
{
    std::vector<uint32_t> words(rgb.size() / 3);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] =
            FrameCompositor::wordOf(FrameCompositor::toLevel(rgb[i * 3]), FrameCompositor::toLevel(rgb[i * 3 + 1]),
                                    FrameCompositor::toLevel(rgb[i * 3 + 2])) &
            (0x00ffffffu | static_cast<uint32_t>(i % 251) << 24); // alpha varies, and is kept
    return words;
}

} // namespace

// The grade on vector lanes, split over workers, is the grade written out pixel by pixel: in
// floats to a few units of float rounding, in words within one level of the float grade of the
// same levels; and one worker or three taking the rows in any order give the same bits. Sizes
// that are no multiple of the bloom's block or of any vector's lanes, large enough to split.
TEST(PictureGrade, LanesAndWorkersGiveTheGradeWrittenOutPixelByPixel)
{
    for (const auto& [w, h] : {std::pair<int32_t, int32_t>{301, 223}, {640, 360}, {7, 5}})
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::vector<float> picture = testPicture(w, h);
        const std::vector<float> expected = referenceGrade(picture, w, h);
        PictureGrade grade;
        ASSERT_TRUE(grade.resize(w, h, 3));
        std::vector<float> alone = picture, split = picture;
        grade.apply(alone.data());
        ReversedWorkers workers(3);
        grade.apply(split.data(), &workers);
        EXPECT_EQ(workers.runs > 0, w * h >= 65536);
        float worst = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            worst = std::max(worst, std::fabs(alone[i] - expected[i]));
            ASSERT_EQ(alone[i], split[i]) << i;
        }
        EXPECT_LT(worst, 1e-5f);

        const std::vector<uint32_t> words = wordsOf(picture);
        std::vector<float> levels(picture.size());
        for (size_t i = 0; i < words.size(); ++i)
            for (int32_t c = 0; c < 3; ++c)
                levels[i * 3 + c] = static_cast<float>((words[i] >> (8 * c)) & 0xffu) / 255.0f;
        const std::vector<float> expectedLevels = referenceGrade(levels, w, h);
        std::vector<uint32_t> wordsAlone = words, wordsSplit = words;
        grade.apply(wordsAlone.data());
        grade.apply(wordsSplit.data(), &workers);
        ASSERT_EQ(wordsAlone, wordsSplit);
        int32_t differing = 0;
        for (size_t i = 0; i < words.size(); ++i)
        {
            ASSERT_EQ(wordsAlone[i] >> 24, words[i] >> 24) << i;
            for (int32_t c = 0; c < 3; ++c)
            {
                const int32_t level = static_cast<int32_t>((wordsAlone[i] >> (8 * c)) & 0xffu);
                const int32_t exact = FrameCompositor::toLevel(expectedLevels[i * 3 + c]);
                ASSERT_NEAR(level, exact, 1) << i << " " << c;
                differing += level != exact ? 1 : 0;
            }
        }
        EXPECT_LE(differing, static_cast<int32_t>(words.size() / 1000)) << "levels off by one";
    }
}

// More workers than the grade was sized for: graded on the calling thread, the same picture.
TEST(PictureGrade, MoreWorkersThanSizedForGradeOnTheCallingThread)
{
    const int32_t w = 320, h = 240;
    const std::vector<float> picture = testPicture(w, h);
    PictureGrade grade;
    ASSERT_TRUE(grade.resize(w, h, 2));
    std::vector<float> alone = picture, split = picture;
    grade.apply(alone.data());
    ReversedWorkers workers(4);
    grade.apply(split.data(), &workers);
    EXPECT_EQ(workers.runs, 0);
    EXPECT_EQ(alone, split);
}
