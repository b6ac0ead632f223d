#pragma once

#include <cstdint>

// When everything happens in the demo's fixed 311-second timeline, in milliseconds since the
// music started, and the music volume that follows the final fade. Every window is open: a
// bound equal to t does not count.
//
//   intro          group name and "presents" (0 .. 7500), the demo title (7500 .. 14000),
//                  with their fades
//   scene blocks   six blocks of 37 s from 14000: title card (6 s), then the scene (31 s; the
//                  last one runs on to the end)
//   credits        236000 .. 307000, over the last scene
//   final fade     after 307000, to black at 311000, where the demo ends
//
// The picture (Timeline), the start-up, the command line, the composer and the music renderer
// all take their times from here.
struct TimelineSchedule
{
    static constexpr int32_t kSceneCount = 6;
    // The intro: the group's name from the start up to the demo's title, "presents" under it
    // from the end of the first fade from black (revealed top down over kRevealLength), the
    // demo's title from kDemoTitleStart up to the first block.
    static constexpr int32_t kPresentsStart = 2000;
    static constexpr int32_t kRevealLength = 1500;
    static constexpr int32_t kDemoTitleStart = 7500;
    static constexpr int32_t kFirstBlockStart = 14000;
    static constexpr int32_t kBlockLength = 37000;
    static constexpr int32_t kTitleLength = 6000;
    static constexpr int32_t kCreditsStart = 236000;
    static constexpr int32_t kCreditsEnd = 307000;
    static constexpr int32_t kFinalFadeStart = 307000;
    static constexpr int32_t kFinalFadeLength = 4000;
    static constexpr int32_t kEnd = kFinalFadeStart + kFinalFadeLength;

    // Fades to and from black take 2 s (1/2000 of full opacity per millisecond); the reveal of
    // "presents" 1.5 s; the final fade 4 s.
    static constexpr int32_t kFadeLength = 2000;
    static constexpr double kFadeRate = 1.0 / kFadeLength;
    static constexpr double kRevealRate = 1.0 / kRevealLength;
    static constexpr double kFinalFadeRate = 1.0 / kFinalFadeLength;

    static constexpr int32_t kNormalVolume = 128;

    // Start of scene block k (0 .. 5): its title card.
    static constexpr int32_t blockStart(int32_t k) { return kFirstBlockStart + k * kBlockLength; }
    // Where scene k's own time starts (the end of its title card).
    static constexpr int32_t sceneStart(int32_t k) { return blockStart(k) + kTitleLength; }
    // How long scene k lasts in its own time: up to the next title card, or for the last scene
    // to the end of the demo.
    static constexpr int32_t sceneLength(int32_t k)
    {
        return k == kSceneCount - 1 ? kEnd - sceneStart(k) : kBlockLength - kTitleLength;
    }
    // The cuts, where one part of the demo gives way to the next: the title card of each block,
    // the credits and the final fade.
    static constexpr int32_t kCutCount = kSceneCount + 2;
    static constexpr int32_t cut(int32_t i)
    {
        return i < kSceneCount ? blockStart(i) : (i == kSceneCount ? kCreditsStart : kFinalFadeStart);
    }
    // True once the timeline is over: t past the end of the final fade.
    static constexpr bool isOver(int32_t t) { return t - kFinalFadeStart > kFinalFadeLength; }
    // The music volume (0 .. 128) that follows the final fade at t, or -1 before the fade.
    static constexpr int32_t musicVolume(int32_t t)
    {
        const int32_t e = t - kFinalFadeStart;
        if (e <= 0)
        {
            return -1;
        }
        const int32_t v = ((kFinalFadeLength - e) * kNormalVolume) / kFinalFadeLength;
        return v < 0 ? 0 : v;
    }
};
