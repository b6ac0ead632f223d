/*
 * Checks that timeline time is a base plus the ticks elapsed since it was set, with pause, resume
 * and seek moving that base. Tick values are passed in, so no real time passes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/TimelineClock.h"

namespace
{

TEST(TimelineClock, RunsHoldsAndJumpsWithTheTicks)
{
    TimelineClock clock(1000, 20000);
    EXPECT_EQ(clock.time(1000), 20000);
    EXPECT_EQ(clock.time(1500), 20500);

    clock.pause(1500);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.time(9000), 20500) << "held while paused";
    clock.pause(9500);
    EXPECT_EQ(clock.time(9600), 20500) << "a second pause moves nothing";
    clock.seek(3000, 9700);
    EXPECT_EQ(clock.time(12000), 3000) << "a seek while paused stays held there";
    clock.resume(12000);
    EXPECT_FALSE(clock.paused());
    EXPECT_EQ(clock.time(12000), 3000);
    EXPECT_EQ(clock.time(12040), 3040);

    clock.seek(0, 13000);
    EXPECT_EQ(clock.time(13000), 0);
    EXPECT_EQ(clock.time(14000), 1000);
}

TEST(TimelineClock, TheTickCounterMayWrap)
{
    TimelineClock clock(0xFFFFFF00u, 100);
    // Unsigned subtraction gives 0x100 - 0xFFFFFF00 = 0x200 across the wrap.
    EXPECT_EQ(clock.time(0x00000100u), 100 + 0x200);
    clock.pause(0x00000100u);
    clock.resume(0x00000200u);
    // Of 0x400 elapsed ticks, the 0x100 spent paused do not count.
    EXPECT_EQ(clock.time(0x00000300u), 100 + 0x300);
}

} // namespace
