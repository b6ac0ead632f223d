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

// The ladder's setting after each frame: the finest block, and the samples per pixel each way.
struct Setting
{
    int32_t detail;
    int32_t supersample;
    bool operator==(const Setting&) const = default;
};

// Frames whose cost depends on the setting they are drawn at, over `seconds` from `now`; the
// swap takes `swapMs` of each (a synchronised swap waiting for the refresh). Returns the
// settings after each frame.
template <typename Cost>
std::vector<Setting> playCosts(AutoDetail& ladder, Cost cost, double& now, double seconds, double swapMs = 0.0)
{
    std::vector<Setting> seen;
    for (const double end = now + seconds * 1000.0; now < end;)
    {
        const double ms = cost(Setting{ladder.detail(), ladder.supersample()}) + swapMs;
        now += ms;
        ladder.update(ms, now, swapMs);
        seen.push_back(Setting{ladder.detail(), ladder.supersample()});
    }
    return seen;
}

// Frames that cost `supersampled` ms with 2 x 2 samples per pixel and `single` ms otherwise.
auto costs(double supersampled, double single)
{
    return [supersampled, single](const Setting& s)
    {
        return s.supersample == 2 ? supersampled : single;
    };
}

int settingChanges(const std::vector<Setting>& seen, Setting before)
{
    int n = 0;
    for (const Setting& s : seen)
    {
        n += !(s == before);
        before = s;
    }
    return n;
}

// With supersampling offered (the remastered look), frames that leave far more room than a
// finer block needs step from 1-pixel blocks to 2 x 2 samples per pixel, and back to 1-pixel
// blocks, then coarser, when they run over; the classic ladder never takes that step.
TEST(AutoDetail, SupersamplingIsTheFinestStepAndOnlyWhereOffered)
{
    const double target = 1000.0 / 60.0;
    // 3 ms frames at 1-pixel blocks: under the 20 % of the interval a 4 x dearer setting needs.
    const auto light = costs(12.0, 3.0);
    AutoDetail remastered(target, 1, true);
    double now = 0.0;
    std::vector<Setting> seen = playCosts(remastered, light, now, 0.9);
    EXPECT_EQ(seen.back(), (Setting{1, 1})) << "no change within the first second";
    seen = playCosts(remastered, light, now, 10.0);
    EXPECT_EQ(seen.back(), (Setting{1, 2}));
    EXPECT_EQ(settingChanges(seen, Setting{1, 1}), 1) << "12 ms frames fit: it stays";

    // Heavier frames: 20 ms supersampled runs over, so back to one sample, then 2-pixel blocks.
    const auto heavy = [](const Setting& s)
    {
        return s.supersample == 2 ? 20.0 : (s.detail == 1 ? 18.0 : 9.0);
    };
    seen = playCosts(remastered, heavy, now, 0.5);
    EXPECT_EQ(seen.back(), (Setting{1, 1}));
    seen = playCosts(remastered, heavy, now, 1.5);
    EXPECT_EQ(seen.back(), (Setting{2, 1}));

    // The same frames with the classic ladder: 1-pixel blocks throughout, one sample.
    AutoDetail classic(target, 1);
    now = 0.0;
    seen = playCosts(classic, light, now, 10.0);
    EXPECT_EQ(settingChanges(seen, Setting{1, 1}), 0);
    // Steps coarser from 8 back to 1 and no further.
    AutoDetail coarse(target, 8);
    now = 0.0;
    seen = playCosts(coarse, light, now, 10.0);
    EXPECT_EQ(seen.back(), (Setting{1, 1}));
}

// Supersampling that turned out dearer than expected is not taken again unless the cost it was
// seen to add would fit, so a frame cost alternating around the limit does not flicker.
TEST(AutoDetail, SupersamplingSeenTooDearIsNotRetriedEverySecond)
{
    const double target = 1000.0 / 60.0;
    // 3 ms at 1-pixel blocks, eight times that supersampled.
    const auto dear = costs(24.0, 3.0);
    AutoDetail ladder(target, 1, true);
    double now = 0.0;
    const std::vector<Setting> seen = playCosts(ladder, dear, now, 60.0);
    EXPECT_EQ(settingChanges(seen, Setting{1, 1}), 2) << "in once, out once";
    EXPECT_EQ(seen.back(), (Setting{1, 1}));
    // Lighter frames later fit the cost it measured (8 x 1.5 ms under 80 % of the interval).
    const auto lighter = costs(12.0, 1.5);
    EXPECT_EQ(playCosts(ladder, lighter, now, 2.0).back(), (Setting{1, 2}));
}

// A ladder with supersampling judges frames without their swap, where a synchronised swap waits
// for the refresh: 4 ms of work in a 16.6 ms frame leaves room. The classic ladder counts the
// whole frame, as it always did, and holds.
TEST(AutoDetail, SupersamplingLadderJudgesFramesWithoutTheirSwap)
{
    const double target = 1000.0 / 60.0;
    const auto work = costs(13.0, 3.0);
    AutoDetail remastered(target, 1, true);
    double now = 0.0;
    // Each frame waits in its swap for the rest of the interval.
    EXPECT_EQ(playCosts(remastered, work, now, 2.0, 13.6).back(), (Setting{1, 2}));
    AutoDetail classic(target, 2);
    now = 0.0;
    const std::vector<Setting> seen = playCosts(classic, work, now, 5.0, 13.6);
    EXPECT_EQ(settingChanges(seen, Setting{2, 1}), 0);
}

} // namespace
