#pragma once

#include <cstdint>

#include "demo/TimelineSchedule.h"

// The timeline cut into the sections a viewer tells apart: the intro, each block's title card
// and scene, the credits and the final fade; their names, where each starts, and the section
// before and after a time (for reports per section and for jumping between them).
struct TimelineSections
{
    static constexpr int32_t kCount = 2 * TimelineSchedule::kSceneCount + 3;
    static constexpr int32_t kIntro = 0;
    static constexpr int32_t kCredits = kCount - 2;
    static constexpr int32_t kFinalFade = kCount - 1;

    // The section time t belongs to (times before 0 count as the intro, after the end as the
    // final fade).
    static int32_t sectionOf(int32_t t);
    // "intro", "title SheepWorld", "SheepWorld", ..., "title Balance", "Balance", "credits",
    // "final fade"; "" for any other number.
    static const char* name(int32_t section);
    // The time a section starts at (0 for the intro, a block's start for its title card, ...).
    static int32_t start(int32_t section);
    // The start of the section before the one t is in (0 within the intro), and of the one
    // after it (t itself within the final fade, which has none after it).
    static int32_t previousStart(int32_t t);
    static int32_t nextStart(int32_t t);
};
