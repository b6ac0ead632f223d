#include <gtest/gtest.h>

#include <vector>

#include "demo/AutoDetail.h"

namespace
{

// Frames of a fixed cost from `from` ms on; returns the detail after each frame.
std::vector<int32_t> play(AutoDetail& detail, double frameMs, double& now, double seconds)
{
    std::vector<int32_t> seen;
    for (const double end = now + seconds * 1000.0; now < end;)
    {
        now += frameMs;
        seen.push_back(detail.update(frameMs, now));
    }
    return seen;
}

int changes(const std::vector<int32_t>& seen, int32_t before)
{
    int n = 0;
    for (int32_t d : seen)
    {
        n += d != before;
        before = d;
    }
    return n;
}

TEST(AutoDetail, SlowFramesStepCoarserOneSettingASecond)
{
    AutoDetail detail(1000.0 / 60.0);
    double now = 0.0;
    // 40 ms frames: too slow at every setting this test knows; one step a second, up to 8.
    std::vector<int32_t> seen = play(detail, 40.0, now, 0.9);
    EXPECT_EQ(seen.back(), 1) << "no change within the first second";
    seen = play(detail, 40.0, now, 1.0);
    EXPECT_EQ(seen.back(), 2);
    seen = play(detail, 40.0, now, 1.0);
    EXPECT_EQ(seen.back(), 4);
    seen = play(detail, 40.0, now, 5.0);
    EXPECT_EQ(seen.back(), 8);
    EXPECT_EQ(changes(seen, 4), 1);
}

TEST(AutoDetail, FastFramesStepBackFinerAndTheBandBetweenHolds)
{
    AutoDetail detail(1000.0 / 60.0, 8);
    double now = 0.0;
    std::vector<int32_t> seen = play(detail, 4.0, now, 10.0);
    EXPECT_EQ(seen.back(), 1);
    // Frames in the band (between 45 % and 100 % of the interval) change nothing, however long.
    AutoDetail steady(1000.0 / 60.0, 2);
    now = 0.0;
    seen = play(steady, 12.0, now, 20.0);
    EXPECT_EQ(changes(seen, 2), 0);
    EXPECT_EQ(seen.back(), 2);
}

TEST(AutoDetail, FramesAlternatingAroundTheLimitDoNotFlicker)
{
    // A cost that doubles at each finer step: 12 ms at "2 x 2" (fits), 24 ms at "1 x 1" (does not).
    AutoDetail detail(1000.0 / 60.0, 2);
    double now = 0.0;
    int flips = 0;
    int32_t last = detail.detail();
    for (int i = 0; i < 3000; ++i)
    {
        const double cost = detail.detail() == 1 ? 24.0 : (detail.detail() == 2 ? 12.0 : 6.0);
        now += cost;
        const int32_t d = detail.update(cost, now);
        flips += d != last;
        last = d;
    }
    EXPECT_EQ(last, 2);
    EXPECT_EQ(flips, 0);
}

} // namespace
