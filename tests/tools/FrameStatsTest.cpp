// Frame figures: the near-black share and the credits' text contrast against the background.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tools/artcheck/FrameStats.h"

namespace
{

std::vector<uint8_t> frameOf(std::initializer_list<std::array<uint8_t, 3>> pixels)
{
    std::vector<uint8_t> rgb;
    for (const auto& p : pixels)
        rgb.insert(rgb.end(), p.begin(), p.end());
    return rgb;
}

TEST(FrameStats, NearBlackCountsPixelsWhoseBrightestChannelIsBelowTheLevel)
{
    const uint8_t below = FrameStats::kNearBlackLevel - 1;
    const uint8_t at = FrameStats::kNearBlackLevel;
    // Dark in every channel; one channel at the level; dark red; bright.
    const std::vector<uint8_t> rgb =
        frameOf({{0, 0, 0}, {below, below, below}, {below, at, below}, {200, 0, 0}, {0, 0, below}});
    EXPECT_DOUBLE_EQ(FrameStats::nearBlackFraction(rgb.data(), 5), 3.0 / 5.0);
}

TEST(FrameStats, WhiteCountsPixelsClippedInEveryChannel)
{
    const uint8_t at = FrameStats::kWhiteLevel;
    const uint8_t below = FrameStats::kWhiteLevel - 1;
    // White; at the level; one channel short; saturated red only.
    const std::vector<uint8_t> rgb = frameOf({{255, 255, 255}, {at, at, at}, {at, below, 255}, {255, 0, 0}});
    EXPECT_DOUBLE_EQ(FrameStats::whiteFraction(rgb.data(), 4), 2.0 / 4.0);
}

TEST(FrameStats, ContrastRatioRunsFromOneToTwentyOne)
{
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t black[3] = {0, 0, 0};
    const double w = FrameStats::relativeLuminance(white);
    const double b = FrameStats::relativeLuminance(black);
    EXPECT_NEAR(w, 1.0, 1e-9);
    EXPECT_NEAR(b, 0.0, 1e-9);
    EXPECT_NEAR(FrameStats::contrastRatio(w, b), 21.0, 1e-9);
    EXPECT_NEAR(FrameStats::contrastRatio(b, w), 21.0, 1e-9);
    EXPECT_NEAR(FrameStats::contrastRatio(w, w), 1.0, 1e-9);
    EXPECT_NEAR(FrameStats::contrastRatio(0.5, 0.0), 11.0, 1e-9);
    // sRGB 128 is linear 0.2158, not a half: the channel is linearised first.
    const uint8_t grey[3] = {128, 128, 128};
    EXPECT_NEAR(FrameStats::relativeLuminance(grey), 0.2158, 1e-4);
}

TEST(FrameStats, TextContrastJudgesOnlyPixelsTheTextMadeLighter)
{
    const uint8_t white[3] = {255, 255, 255};
    // Background: black, light grey, black, mid grey; the text lands on the first two and the
    // fourth, the third stays as it was.
    const std::vector<uint8_t> under = frameOf({{0, 0, 0}, {200, 200, 200}, {0, 0, 0}, {100, 100, 100}});
    const std::vector<uint8_t> over = frameOf({{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}});
    const FrameStats::TextContrast c = FrameStats::textContrast(over.data(), under.data(), 4, white);
    EXPECT_EQ(c.textPixels, 3);
    // White on black and on grey 100 stand out; on grey 200 it is below 3:1.
    EXPECT_EQ(c.readablePixels, 2);
    EXPECT_NEAR(c.readableShare(), 2.0 / 3.0, 1e-12);
}

} // namespace
