#pragma once

#include <cstdint>

#include "shell/DemoFonts.h"

class CreditsScroller;
class Display;
class Scene;

// The demo's fixed 311-second timeline: what is drawn over a cleared window at time t (ms since
// the music started). Every item has an open window: a bound equal to t does not count.
//
//   intro          group name, "presents", the demo title, with their fades (0 .. 14000)
//   scene blocks   six blocks of 37 s from 14000: title card (6 s), then the scene (31 s; the
//                  last one runs on to the end)
//   credits        236000 .. 307000, over the last scene
//   final fade     after 307000, to black at 311000, where the demo ends
class Timeline {
public:
    static constexpr int32_t kSceneCount = 6;
    static constexpr int32_t kFirstBlockStart = 14000;
    static constexpr int32_t kBlockLength = 37000;
    static constexpr int32_t kTitleLength = 6000;
    static constexpr int32_t kCreditsStart = 236000;
    static constexpr int32_t kCreditsEnd = 307000;
    static constexpr int32_t kFinalFadeStart = 307000;
    static constexpr int32_t kFinalFadeLength = 4000;
    static constexpr int32_t kEnd = kFinalFadeStart + kFinalFadeLength;

    static constexpr const char* kGroupName = "Kavendor Zoriravorud";
    static constexpr const char* kPresents = "presents";
    static constexpr const char* kDemoTitle = "Quorvinal";

    // The scenes in play order; the timeline draws through them and never owns them.
    Timeline(Display& display, const DemoFonts& fonts, Scene* const scenes[kSceneCount],
             CreditsScroller& credits);

    // Draws every item whose window contains t, in timeline order: intro, the scene blocks in
    // play order, the credits, the final fade. The caller clears before and swaps after.
    void drawItems(int32_t t);

    // Start of scene block k (0 .. 5).
    static int32_t blockStart(int32_t k) { return kFirstBlockStart + k * kBlockLength; }
    // True once the timeline is over: t past the end of the final fade.
    static bool isOver(int32_t t) { return t - kFinalFadeStart > kFinalFadeLength; }
    // The music volume (0 .. 128) that follows the final fade at t, or -1 before the fade.
    static int32_t musicVolume(int32_t t);
    // The title lines of block k (one, or two for the fifth block); returns the line count.
    static int32_t blockTitle(int32_t k, const char* lines[2]);

private:
    void drawGroupName();
    void drawBlock(int32_t k, int32_t s);
    void fade(double opacity);

    Display& m_display;
    DemoFonts m_fonts;
    Scene* m_scenes[kSceneCount];
    CreditsScroller& m_credits;
};
