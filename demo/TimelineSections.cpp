/*
 * Numbers the sections in play order: 0 for the intro, an odd number for a title card and the even
 * one after it for its scene, then the credits and the final fade. kNames must keep that order.
 * sectionOf goes from time to number and start goes back; the two jumps step the number in
 * between.
 */
#include "demo/TimelineSections.h"

#include <algorithm>

namespace
{

using S = TimelineSchedule;

const char* const kNames[TimelineSections::kCount] = {
    "intro",   "title SheepWorld", "SheepWorld", "title Candy", "Candy", "title Music",
    "Music",   "title Tick-tock",  "Tick-tock",  "title Pills", "Pills", "title Balance",
    "Balance", "credits",          "final fade",
};

} // namespace

int32_t TimelineSections::sectionOf(int32_t t)
{
    if (t < S::kFirstBlockStart)
        return kIntro;
    if (t >= S::kFinalFadeStart)
        return kFinalFade;
    if (t >= S::kCreditsStart)
        return kCredits;
    const int32_t k = std::min((t - S::kFirstBlockStart) / S::kBlockLength, S::kSceneCount - 1);
    // At t = 60000, k is 46000 / 37000 = 1 and 9000 ms of the block have passed, so the section is
    // 1 + 2 + 1 = 4, "Candy".
    return 1 + 2 * k + (t - S::blockStart(k) >= S::kTitleLength ? 1 : 0);
}

const char* TimelineSections::name(int32_t section)
{
    return section >= 0 && section < kCount ? kNames[section] : "";
}

int32_t TimelineSections::start(int32_t section)
{
    if (section <= kIntro)
        return 0;
    if (section == kCredits)
        return S::kCreditsStart;
    if (section >= kFinalFade)
        return S::kFinalFadeStart;
    const int32_t k = (section - 1) / 2;
    return section % 2 == 1 ? S::blockStart(k) : S::sceneStart(k);
}

int32_t TimelineSections::previousStart(int32_t t)
{
    return start(std::max(sectionOf(t) - 1, 0));
}

int32_t TimelineSections::nextStart(int32_t t)
{
    const int32_t section = sectionOf(t);
    return section == kFinalFade ? t : start(section + 1);
}
