#include <gtest/gtest.h>

#include "display/RefreshPacer.h"

namespace
{

struct Frame
{
    const char* what;
    double ready; // seconds after the first frame
    double shown; // expected, the same clock
};

} // namespace

// At 60 Hz from a first frame at 10 s: frames wait for the next refresh, a late frame for the one
// after it is ready, a frame ready on a refresh goes at once, and no two frames share a refresh.
TEST(RefreshPacer, FramesGoOutOnePerRefreshAtTheFirstRefreshAfterTheyAreReady)
{
    const double t = 1.0 / 60.0;
    const Frame frames[] = {
        {"first frame: at once", 0.0, 0.0},
        {"early: the next refresh", 0.005, t},
        {"early again", 0.020, 2 * t},
        {"late: the refresh after it is ready", 0.060, 4 * t},
        {"ready on a refresh: at once", 5 * t, 5 * t},
        {"just after a refresh", 5 * t + 0.0005, 6 * t},
        {"ready before a refresh another frame took", 6 * t - 0.001, 7 * t},
        {"after a long pause", 60.0, 60.0},
        {"and on", 60.001, 60.0 + t},
    };
    RefreshPacer pacer(60);
    EXPECT_DOUBLE_EQ(pacer.interval(), t);
    const double origin = 10.0;
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.what);
        const double wait = pacer.waitBeforeShowing(origin + f.ready);
        EXPECT_GE(wait, 0.0);
        EXPECT_NEAR(origin + f.ready + wait, origin + f.shown, 1e-9);
    }
}

TEST(RefreshPacer, AnUnknownRateIsSixtyHertzAndFasterScreensTickFaster)
{
    EXPECT_DOUBLE_EQ(RefreshPacer(0).interval(), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(RefreshPacer(-5).interval(), 1.0 / 60.0);
    RefreshPacer fast(144);
    EXPECT_EQ(fast.waitBeforeShowing(3.0), 0.0);
    EXPECT_NEAR(fast.waitBeforeShowing(3.001), 1.0 / 144.0 - 0.001, 1e-9);
}
