#include <gtest/gtest.h>

#include "platform/web/portable/PictureBudget.h"

namespace
{

constexpr int64_t kMiB = 1ll << 20;

TEST(PictureBudget, ASizeFitsUpToTheLastByteAndNoFurther)
{
    const int64_t exact = PictureBudget::cost(1920, 1080);
    EXPECT_TRUE(PictureBudget(exact).fits(1920, 1080));
    EXPECT_FALSE(PictureBudget(exact - 1).fits(1920, 1080));
    EXPECT_TRUE(PictureBudget(exact - 1).fits(1280, 720));
    // Nothing fits when the run's own share is not left.
    EXPECT_FALSE(PictureBudget(PictureBudget::kFixedBytes).fits(16, 16));
}

TEST(PictureBudget, TheLargestSizeLeftKeepsTheShapeAndFits)
{
    struct Case
    {
        int32_t width, height;
        int64_t freeBytes;
    };
    const Case cases[] = {
        {7680, 4320, 700 * kMiB}, // 8K in what a fixed page heap leaves
        {4000, 3000, 400 * kMiB},
        {1000, 3000, 300 * kMiB}, // taller than wide
        {640, 480, 1000 * kMiB},  // fits already: itself, rounded down to a multiple of 16
    };
    for (const Case& c : cases)
    {
        const PictureBudget budget(c.freeBytes);
        int32_t w = 0, h = 0;
        budget.largestLike(c.width, c.height, w, h);
        ASSERT_GT(w, 0) << c.width << "x" << c.height;
        EXPECT_TRUE(budget.fits(w, h)) << w << "x" << h;
        EXPECT_EQ(w % 16, 0);
        EXPECT_LE(w, c.width);
        EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(c.width) / c.height, 0.01) << w << "x" << h;
        // 16 columns wider (and as much taller) no longer fits, unless the size itself was reached.
        const int32_t wider = w + 16,
                      taller = static_cast<int32_t>((wider * static_cast<int64_t>(c.height) + c.width / 2) / c.width);
        if (wider <= c.width)
            EXPECT_FALSE(budget.fits(wider, taller)) << wider << "x" << taller;
    }
}

TEST(PictureBudget, NoSizeWhenNothingIsLeft)
{
    int32_t w = -1, h = -1;
    PictureBudget(PictureBudget::kFixedBytes / 2).largestLike(1920, 1080, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

} // namespace
