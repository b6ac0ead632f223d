/*
 * Plays the timeline in real time: each pass empties the event queue before drawing, takes the
 * time from the platform's ticks, draws, sets the music volume and swaps, until a quit event or
 * the timeline's end. runMainLoop() wraps one such run.
 */
#include "shell/MainLoop.h"

#include "shell/Display.h"
#include "shell/LoopPlatform.h"
#include "shell/SoundLibrary.h"

MainLoop::MainLoop(Display& display, const DemoFonts& fonts, Scene* const scenes[Timeline::kSceneCount],
                   CreditsScroller& credits, SoundLibrary* soundOrNull, MusicModule* song,
                   LoopPlatform& platform)
    : m_display(display),
      m_timeline(display, fonts, scenes, credits),
      m_sound(soundOrNull),
      m_song(song),
      m_platform(platform)
{
}

MainLoop::Result MainLoop::run(int32_t startMs)
{
    m_framesDrawn = 0;
    // Unsigned subtraction survives a wrap: a start of 4294967290 and a later reading of 10 give
    // 16 ms.
    const uint32_t startTicks = m_platform.ticks();
    for (;;) {
        bool quit = false;
        if (m_platform.pollEvent(quit)) {
            if (quit) {
                return Result::Quit;
            }
            continue;  // no frame while events are waiting
        }

        m_display.clear(Vector3(0.0f, 0.0f, 0.0f));
        // Elapsed ticks as a signed 32-bit number, so the wrap of the tick counter is harmless.
        const int32_t t = static_cast<int32_t>(m_platform.ticks() - startTicks) + startMs;
        m_timeline.drawItems(t);
        const int32_t volume = Timeline::musicVolume(t);
        // Before the final fade the volume is -1 and the music is left alone; without a sound
        // library the loop runs silently.
        if (volume >= 0 && m_sound != nullptr) {
            m_sound->setMasterVolume(m_song, volume);
        }
        const bool done = Timeline::isOver(t);
        m_display.swapBuffers();
        ++m_framesDrawn;
        // Checked after the swap, so the first frame past 311000 ms is still shown and counted.
        if (done) {
            return Result::TimelineOver;
        }
    }
}

MainLoop::Result runMainLoop(Display& display, const DemoFonts& fonts, Scene* const scenes[Timeline::kSceneCount],
                             CreditsScroller& credits, SoundLibrary* soundOrNull, MusicModule* song,
                             LoopPlatform& platform, int32_t startMs)
{
    MainLoop loop(display, fonts, scenes, credits, soundOrNull, song, platform);
    return loop.run(startMs);
}
