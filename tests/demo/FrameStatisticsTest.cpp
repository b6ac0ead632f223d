#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "demo/FrameStatistics.h"
#include "demo/TimelineSchedule.h"

namespace
{

TEST(FrameStatistics, TimesFallIntoTheirSections)
{
    using S = TimelineSchedule;
    struct Case
    {
        int32_t t;
        const char* section;
    };
    const Case cases[] = {
        {0, "intro"},
        {13999, "intro"},
        {14000, "title SheepWorld"},
        {19999, "title SheepWorld"},
        {20000, "SheepWorld"},
        {S::blockStart(1) - 1, "SheepWorld"},
        {S::blockStart(1), "title Candy"},
        {S::sceneStart(3) + 5, "Tick-tock"},
        {S::sceneStart(5), "Balance"},
        {235999, "Balance"},
        {236000, "credits"},
        {306999, "credits"},
        {307000, "final fade"},
        {311250, "final fade"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FrameStatistics::sectionName(FrameStatistics::sectionOf(c.t)), c.section) << c.t;
}

std::string printed(const FrameStatistics& statistics)
{
    std::FILE* f = std::tmpfile();
    statistics.print(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

TEST(FrameStatistics, MedianPercentileWorstAndRateBySection)
{
    FrameStatistics statistics(1000);
    // 20 intro frames of 1..20 ms; 10 credits frames of 10 ms at detail 2, one of them slow.
    for (int i = 1; i <= 20; ++i)
        statistics.record(1000 + i, i, 1);
    for (int i = 0; i < 10; ++i)
        statistics.record(240000 + i, i == 9 ? 100.0 : 10.0, 2);
    EXPECT_EQ(statistics.frameCount(), 30);
    const std::string text = printed(statistics);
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
}

} // namespace
