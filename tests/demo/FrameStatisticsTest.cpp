#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "demo/FrameStatistics.h"
#include "demo/TimelineSchedule.h"
#include "tests/support/PrintedStatistics.h"

namespace
{

TEST(FrameStatistics, MedianPercentileWorstAndRateBySection)
{
    FrameStatistics statistics(1000);
    // 20 intro frames of 1..20 ms; 10 credits frames of 10 ms at detail 2, one of them slow.
    for (int i = 1; i <= 20; ++i)
        statistics.record(1000 + i, i, 1);
    for (int i = 0; i < 10; ++i)
        statistics.record(240000 + i, i == 9 ? 100.0 : 10.0, 2);
    EXPECT_EQ(statistics.frameCount(), 30);
    const std::string text = printedStatistics(statistics);
    // intro: median 10 (nearest rank), p95 19, worst 20, 20 frames over 210 ms.
    char intro[160];
    std::snprintf(intro, sizeof intro, "%-18s %7d %9.2f %9.2f %9.2f %8.1f   1x1 100%%", "intro", 20, 10.0, 19.0, 20.0,
                  20 * 1000.0 / 210.0);
    EXPECT_NE(text.find(intro), std::string::npos) << text;
    char credits[160];
    std::snprintf(credits, sizeof credits, "%-18s %7d %9.2f %9.2f %9.2f %8.1f   2x2 100%%", "credits", 10, 10.0, 100.0,
                  100.0, 10 * 1000.0 / 190.0);
    EXPECT_NE(text.find(credits), std::string::npos) << text;
    EXPECT_NE(text.find("whole run               30"), std::string::npos) << text;
    EXPECT_EQ(text.find("SheepWorld"), std::string::npos) << "sections without frames are left out";
    EXPECT_EQ(text.find("by stage"), std::string::npos) << "no stage times were recorded";
}

// Frames traced with 2 x 2 samples per pixel count apart from the 1-pixel blocks they are made
// of, finest first; other sample counts are not a setting the column knows.
TEST(FrameStatistics, SupersampledFramesHaveTheirOwnShareOfTheDetailColumn)
{
    FrameStatistics statistics(100);
    for (int i = 0; i < 6; ++i)
        statistics.record(1000 + i, 10.0, 1, nullptr, 2);
    for (int i = 0; i < 2; ++i)
        statistics.record(1100 + i, 10.0, 1);
    statistics.record(1200, 10.0, 2);
    statistics.record(1300, 10.0, 1, nullptr, 3);
    const std::string text = printedStatistics(statistics);
    EXPECT_NE(text.find("   ss 2x2 60%, 1x1 20%, 2x2 10%\n"), std::string::npos) << text;
}

TEST(FrameStatistics, StageBreakdownShowsMeansPerSectionAndTheRest)
{
    FrameStatistics statistics(1000);
    FrameStages stages;
    // Candy: two frames of 20 and 30 ms, traced in 12 and 18, presented in 2 and 4, swapped in 1.
    stages.add(FrameStages::Trace, 12.0);
    stages.add(FrameStages::Present, 2.0);
    stages.add(FrameStages::Swap, 1.0);
    statistics.record(TimelineSchedule::sceneStart(1) + 100, 20.0, 1, &stages);
    stages.reset();
    stages.add(FrameStages::Trace, 18.0);
    stages.add(FrameStages::Present, 4.0);
    stages.add(FrameStages::Swap, 1.0);
    statistics.record(TimelineSchedule::sceneStart(1) + 200, 30.0, 1, &stages);
    // A title frame with only a swap, and one without stage times, which the breakdown leaves out.
    stages.reset();
    stages.add(FrameStages::Swap, 3.0);
    statistics.record(TimelineSchedule::blockStart(2) + 10, 5.0, 1, &stages);
    statistics.record(TimelineSchedule::blockStart(2) + 20, 500.0, 1);
    const std::string text = printedStatistics(statistics);
    const size_t table = text.find("mean ms per frame by stage");
    ASSERT_NE(table, std::string::npos) << text;
    char line[160];
    std::snprintf(line, sizeof line, "%-18s %7s %9s %9s %9s %9s", "section", "frames", "trace", "present", "swap",
                  "rest");
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
    std::snprintf(line, sizeof line, "%-18s %7d %9.2f %9.2f %9.2f %9.2f", "Candy", 2, 15.0, 3.0, 1.0, 6.0);
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
    std::snprintf(line, sizeof line, "%-18s %7d %9.2f %9.2f %9.2f %9.2f", "title Music", 1, 0.0, 0.0, 3.0, 2.0);
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
    std::snprintf(line, sizeof line, "%-18s %7d %9.2f %9.2f %9.2f %9.2f", "whole run", 3, 10.0, 2.0, 5.0 / 3.0,
                  55.0 / 3.0 - 10.0 - 2.0 - 5.0 / 3.0);
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
    // The frame table still counts every frame.
    EXPECT_NE(text.find("title Music              2"), std::string::npos) << text;
}

} // namespace
