#pragma once

#include <cstdint>

#include "demo/DemoFonts.h"
#include "demo/ShadowedText.h"
#include "demo/TimelineSchedule.h"

class CreditsScroller;
class Display;
class ScenePlayer;

// The demo's timeline as a picture: what is drawn over a cleared window at time t (ms since
// the music started), at the times TimelineSchedule gives.
class Timeline
{
public:
    static constexpr int32_t kSceneCount = TimelineSchedule::kSceneCount;

    static constexpr const char* kGroupName = "Kavendor Zoriravorud";
    static constexpr const char* kPresents = "presents";
    static constexpr const char* kDemoTitle = "Quorvinal";

    // The scenes are drawn by the player, in play order. The look decides whether the titles
    // stand on a soft shadow, and whether the intro and the title cards stand over the coming
    // scene (its glimpse) instead of black.
    Timeline(Display& display, const DemoFonts& fonts, ScenePlayer& scenes, CreditsScroller& credits,
             RendererSettings::Look look = RendererSettings::Look::Classic);

    // Draws every item whose window contains t, in timeline order: intro, the scene blocks in
    // play order, the credits, the final fade. The caller clears before and swaps after.
    void drawItems(int32_t t);

    // The title lines of block k (one, or two for the fifth block); returns the line count.
    static int32_t blockTitle(int32_t k, const char* lines[2]);

private:
    void drawGlimpse(int32_t t);
    void drawGroupName();
    void drawBlock(int32_t k, int32_t s);
    void fade(double opacity);

    Display& m_display;
    const DemoFonts& m_fonts; // the assembly's, made again when the picture changes size
    ScenePlayer& m_scenes;
    CreditsScroller& m_credits;
    ShadowedText m_text;
    bool m_glimpses;
};
