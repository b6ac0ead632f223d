/*
 * Checks the division of the timeline into consecutive sections: the intro, a title and a scene
 * for each world, the credits and the final fade. sectionOf() maps a time to a section and start()
 * maps back, while previousStart() and nextStart() give the targets for jumping between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "demo/TimelineSchedule.h"
#include "demo/TimelineSections.h"

namespace
{

using S = TimelineSchedule;
using Sections = TimelineSections;

TEST(TimelineSections, TimesFallIntoTheirSections)
{
    struct Case
    {
        int32_t t;
        const char* section;
    };
    // Bounds are tested in pairs, the last millisecond of one section and the first of the next,
    // because a start belongs to the section it opens.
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
        EXPECT_STREQ(Sections::name(Sections::sectionOf(c.t)), c.section) << c.t;
}

TEST(TimelineSections, EverySectionStartsWhereTheLastOneEnds)
{
    // The start of each section belongs to it, the millisecond before to the section before.
    EXPECT_EQ(Sections::start(Sections::kIntro), 0);
    // Begins at 1 because no section comes before the intro. Together the two checks rule out gaps
    // and overlaps.
    for (int32_t section = 1; section < Sections::kCount; ++section)
    {
        const int32_t start = Sections::start(section);
        EXPECT_EQ(Sections::sectionOf(start), section) << Sections::name(section);
        EXPECT_EQ(Sections::sectionOf(start - 1), section - 1) << Sections::name(section);
    }
    EXPECT_EQ(Sections::start(Sections::kCredits), S::kCreditsStart);
    EXPECT_EQ(Sections::start(Sections::kFinalFade), S::kFinalFadeStart);
}

TEST(TimelineSections, PreviousAndNextSectionFromAnyTime)
{
    struct Case
    {
        int32_t t;
        int32_t previous;
        int32_t next;
    };
    // The previous start is that of the section before the current one, not the current section's
    // own: 30 s into scene 2 it is that scene's title. At the ends the intro gives 0, and the
    // final fade gives the time itself as its next start, so a jump forward there moves nothing.
    const Case cases[] = {
        {0, 0, S::blockStart(0)},
        {5000, 0, S::blockStart(0)},
        {S::blockStart(0), 0, S::sceneStart(0)},
        {S::sceneStart(0) + 1, S::blockStart(0), S::blockStart(1)},
        {S::sceneStart(2) + 30000, S::blockStart(2), S::blockStart(3)},
        {S::sceneStart(4), S::blockStart(4), S::blockStart(5)},
        {S::sceneStart(5) + 100, S::blockStart(5), S::kCreditsStart},
        {S::kCreditsStart + 10, S::sceneStart(5), S::kFinalFadeStart},
        {S::kFinalFadeStart + 10, S::kCreditsStart, S::kFinalFadeStart + 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Sections::previousStart(c.t), c.previous) << c.t;
        EXPECT_EQ(Sections::nextStart(c.t), c.next) << c.t;
    }
}

} // namespace
