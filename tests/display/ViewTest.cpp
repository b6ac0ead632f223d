#include <gtest/gtest.h>

#include <cmath>

#include "display/View.h"

namespace
{

TEST(View, EveryFourToThreeSizeIsTheClassicView)
{
    for (const auto& size :
         {std::pair{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1440, 1080}, {4, 3}})
    {
        const View view = View::forSize(size.first, size.second);
        EXPECT_EQ(view.horizontal, 1.0) << size.first;
        EXPECT_EQ(view.vertical, 1.0) << size.first;
    }
}

// Horizontal view-plane units per pixel over vertical ones: shapes keep the proportions of the
// classic picture whatever its shape.
double pixelShape(int32_t width, int32_t height)
{
    const View view = View::forSize(width, height);
    return (2.0 * view.halfWidth() / width) / (2.0 * view.halfHeight(View::kClassicScale) / height);
}

TEST(View, WideAndTallPicturesKeepTheClassicProportions)
{
    const double classic = pixelShape(640, 480);
    for (const auto& size : {std::pair{1920, 1080}, {2560, 1080}, {3440, 1440}, {1280, 1024}, {160, 120}, {1080, 1920}})
        EXPECT_NEAR(pixelShape(size.first, size.second), classic, 1e-12) << size.first << "x" << size.second;

    // Wider: the classic vertical extent, more at the sides; taller: the other way round.
    const View wide = View::forSize(1920, 1080);
    EXPECT_DOUBLE_EQ(wide.halfHeight(View::kClassicScale), 0.5 * 0.8f);
    EXPECT_GT(wide.halfWidth(), 0.5);
    const View tall = View::forSize(1280, 1024);
    EXPECT_DOUBLE_EQ(tall.halfWidth(), 0.5);
    EXPECT_GT(tall.halfHeight(View::kClassicScale), 0.5 * 0.8f);
}

} // namespace
