/*
 * Checks the grading of a finished picture: a tone curve that softens highlights, darkened corners
 * and a glow around bright spots. A grade is sized first and then applied in place, either to
 * floats with three channels a pixel or to packed 32-bit words. Most expectations are relative,
 * comparing pixels within a graded picture or two pictures graded alike, so they lean on the
 * class's own constants instead of fixed results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "display/FrameCompositor.h"
#include "display/PictureGrade.h"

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
