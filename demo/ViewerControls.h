#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/ScreenshotWriter.h"
#include "camera/FreeCamera.h"
#include "raytracer/AnatomyOverlay.h"
#include "demo/LoopPlatform.h"
#include "demo/ViewerOverlay.h"

class Display;
class FrameAnatomy;
class SoundLibrary;
class TimelineClock;
struct MusicModule;

// What the viewer's keys do while the demo plays, with the main loop's clock and the music
// kept at the same time: Space pauses and plays on, Left and Right go back and on 5 s, Page Up
// and Page Down to the start of the previous and the next section, Home to 0 s; F12 writes the
// frame as a PNG (ScreenshotWriter) and says where it went; Tab shows the status line and F1
// the key list (ViewerOverlay); B steps through how the frame is made (AnatomyOverlay: blocks,
// samples, off) and C lets the free camera fly and brings it back onto the path (FreeCamera).
// With looping, the timeline starts again at 0 s after its end.
//
// A seek moves the music to the new time and sets the volume the timeline has there; a paused
// demo stays paused where it went. While paused, nothing is drawn until a key changes what is
// shown, so the processor rests.
class ViewerControls
{
public:
    static constexpr int32_t kSeekStepMs = 5000;
    static constexpr int32_t kNoticeMs = 2000; // how long the screenshot notice stays
    static constexpr int32_t kRestMs = 100;    // a paused loop's longest sleep between looks at its events

    // soundOrNull and song as the main loop has them; screenshotFolder "" means the user's
    // pictures folder.
    ViewerControls(SoundLibrary* soundOrNull, MusicModule* song, bool loop, std::string screenshotFolder = "",
                   PictureSaver* pictures = nullptr);

    // Acts on a key pressed at `ticks` (the platform's clock), on the loop's clock and the music;
    // wallTicks is the platform's wall clock (the free camera's), ticks when not given.
    void press(ViewerKey key, TimelineClock& clock, uint32_t ticks, uint32_t wallTicks);
    void press(ViewerKey key, TimelineClock& clock, uint32_t ticks) { press(key, clock, ticks, ticks); }
    // True while the loop has nothing new to show (paused, no key pressed since the last frame,
    // no notice that has just run out): it should wait for events instead of drawing.
    bool resting() const;
    // Called with each frame drawn at t, before its swap: the overlay, then the screenshot of
    // the frame as it is shown. anatomy: what the frame is made of, when it traced a scene and
    // the renderer kept it (for the status line's figures); null otherwise.
    void finishFrame(Display& display, int32_t t, int32_t detail, int32_t supersample = 1,
                     const FrameAnatomy* anatomy = nullptr);
    // The platform's key for full screen, as the key list names it (nullptr: none).
    void setFullScreenKey(const char* key) { m_overlay.setFullScreenKey(key); }
    // At the end of the timeline: with looping, the clock and the music start again at 0 s and
    // the result is true; false otherwise (the demo ends).
    bool restartAtEnd(TimelineClock& clock, uint32_t ticks);

    bool looping() const { return m_loop; }
    bool statusShown() const { return m_statusShown; }
    AnatomyOverlay::Mode anatomyMode() const { return m_anatomyMode; }
    void setAnatomyMode(AnatomyOverlay::Mode mode) { m_anatomyMode = mode; }
    FreeCamera& freeCamera() { return m_freeCamera; }
    const FreeCamera& freeCamera() const { return m_freeCamera; }
    // The last screenshot's file ("" before the first, or when it failed) and why it failed.
    const std::string& screenshotPath() const { return m_screenshotPath; }
    const std::string& screenshotError() const { return m_screenshotError; }

private:
    using Clock = std::chrono::steady_clock;

    void seek(int32_t ms, TimelineClock& clock, uint32_t ticks);
    void takeScreenshot(Display& display, int32_t t);
    bool noticeShown(Clock::time_point now) const { return !m_notice.empty() && now < m_noticeUntil; }

    SoundLibrary* m_sound;
    MusicModule* m_song;
    bool m_loop;
    ScreenshotWriter m_screenshots;
    ViewerOverlay m_overlay;
    std::vector<uint8_t> m_frame; // the screenshot's pixels, sized at the first screenshot

    bool m_paused = false;
    bool m_redraw = false; // a key changed what a paused loop shows
    bool m_screenshotWanted = false;
    bool m_statusShown = false;
    bool m_keysShown = false;
    AnatomyOverlay::Mode m_anatomyMode = AnatomyOverlay::Mode::Off;
    FreeCamera m_freeCamera;
    bool m_noticeDrawn = false; // the last frame drawn showed the notice
    std::string m_notice;
    Clock::time_point m_noticeUntil;
    std::string m_screenshotPath;
    std::string m_screenshotError;
};
