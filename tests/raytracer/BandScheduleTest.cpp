#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "raytracer/BandSchedule.h"
#include "raytracer/TracePool.h"

namespace
{

// What each taker of a frame took, in order.
struct Taken
{
    BandSchedule* schedule;
    std::vector<std::vector<int32_t>> bands; // per taker
};

void takeAll(void* context, int32_t, int32_t task)
{
    Taken& t = *static_cast<Taken*>(context);
    BandSchedule::Taker taker = t.schedule->taker(task);
    for (int32_t band = t.schedule->take(taker); band >= 0; band = t.schedule->take(taker))
        t.bands[task].push_back(band);
}

// Places where a taker's next band is not a neighbour of its last one.
int32_t jumps(const std::vector<int32_t>& bands)
{
    int32_t n = 0;
    for (size_t i = 1; i < bands.size(); ++i)
        n += bands[i] != bands[i - 1] + 1 && bands[i] != bands[i - 1] - 1;
    return n;
}

} // namespace

// Takers on workers that take at once get every band exactly once, whatever their number.
// One or two takers never jump: with two, only the row where they meet is traced twice.
TEST(BandScheduleTest, EveryBandIsTakenExactlyOnce)
{
    BandSchedule schedule;
    for (int32_t workers : {1, 2, 3, 4})
    {
        TracePool pool(workers);
        for (int32_t bands : {1, 2, 3, 7, 120, 181})
        {
            for (int32_t takers : {1, 2, 3, 5})
            {
                for (int round = 0; round < 3; ++round)
                {
                    schedule.start(bands, takers);
                    Taken taken{&schedule, std::vector<std::vector<int32_t>>(static_cast<size_t>(takers))};
                    pool.run(takers, &takeAll, &taken);
                    std::vector<int32_t> times(static_cast<size_t>(bands), 0);
                    for (const std::vector<int32_t>& list : taken.bands)
                    {
                        if (takers <= 2)
                        {
                            EXPECT_EQ(jumps(list), 0) << "one or two takers take runs of neighbours";
                        }
                        for (int32_t band : list)
                        {
                            ASSERT_GE(band, 0);
                            ASSERT_LT(band, bands);
                            ++times[band];
                        }
                    }
                    for (int32_t b = 0; b < bands; ++b)
                        ASSERT_EQ(times[b], 1) << "band " << b << " of " << bands << ", " << takers << " takers on "
                                               << workers << " workers";
                }
            }
        }
    }
}

// Two takers work towards each other from the picture's top and bottom: each takes one run of
// neighbours, so only the row where they meet is traced by both; a taker left alone takes the
// whole frame in order.
TEST(BandScheduleTest, TwoTakersMeetOnce)
{
    BandSchedule schedule;
    schedule.start(10, 2);
    BandSchedule::Taker top = schedule.taker(0);
    BandSchedule::Taker bottom = schedule.taker(1);
    std::vector<int32_t> down, up;
    for (int i = 0; i < 3; ++i)
    {
        down.push_back(schedule.take(top));
        up.push_back(schedule.take(bottom));
        up.push_back(schedule.take(bottom));
    }
    for (int32_t band = schedule.take(top); band >= 0; band = schedule.take(top))
        down.push_back(band);
    EXPECT_EQ(schedule.take(bottom), -1);
    EXPECT_EQ(down, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(up, (std::vector<int32_t>{9, 8, 7, 6, 5, 4}));

    schedule.start(7, 2);
    BandSchedule::Taker alone = schedule.taker(0);
    std::vector<int32_t> all;
    for (int32_t band = schedule.take(alone); band >= 0; band = schedule.take(alone))
        all.push_back(band);
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(all, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6})) << "one stretch from the top down";
    EXPECT_EQ(schedule.take(alone), -1);
}
