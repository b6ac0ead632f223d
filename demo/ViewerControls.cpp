/*
 * Turns key presses into changes of the clock, the music and what is shown, and tells the main
 * loop when it may rest. A press acts on the clock and sound at once, but leaves drawing and
 * screenshots to the next finishFrame, through flags. m_redraw links the two: press sets it,
 * finishFrame clears it, and resting reads it in between. Jumps in time, looping included, go
 * through seek so that picture, music and volume agree.
 */
#include "demo/ViewerControls.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "demo/TimelineClock.h"
#include "demo/TimelineSchedule.h"
#include "demo/TimelineSections.h"
#include "display/Display.h"
#include "music/SoundLibrary.h"

ViewerControls::ViewerControls(SoundLibrary* soundOrNull, MusicModule* song, bool loop, std::string screenshotFolder,
                               PictureSaver* pictures)
    : m_sound(soundOrNull), m_song(song), m_loop(loop), m_screenshots(pictures, std::move(screenshotFolder))
{
}

void ViewerControls::press(ViewerKey key, TimelineClock& clock, uint32_t ticks, uint32_t wallTicks)
{
    // Read before the key acts, so steps and section jumps count from the time the key was pressed
    // at.
    const int32_t t = clock.time(ticks);
    switch (key)
    {
    case ViewerKey::None:
        return;
    case ViewerKey::Space:
        // This flag and the clock's own must change together, since resting and the overlay go by
        // this one.
        m_paused = !m_paused;
        if (m_paused)
            clock.pause(ticks);
        else
            clock.resume(ticks);
        if (m_sound != nullptr)
            m_sound->setSongPaused(m_song, m_paused);
        m_overlay.restartRate(); // the rate counts frames played, not the pause
        break;
    case ViewerKey::Left:
        seek(std::max(t - kSeekStepMs, 0), clock, ticks);
        break;
    case ViewerKey::Right:
        // From 308000 this lands on 311000, which isOver does not yet count as past the end.
        seek(std::min(t + kSeekStepMs, TimelineSchedule::kEnd), clock, ticks);
        break;
    case ViewerKey::PageUp:
        seek(TimelineSections::previousStart(t), clock, ticks);
        break;
    case ViewerKey::PageDown:
        // Within the final fade nextStart gives t itself; skipping the seek keeps the music from
        // being set anew for nothing.
        if (TimelineSections::nextStart(t) != t)
            seek(TimelineSections::nextStart(t), clock, ticks);
        break;
    case ViewerKey::Home:
        seek(0, clock, ticks);
        break;
    case ViewerKey::Tab:
        m_statusShown = !m_statusShown;
        // Frames are not counted while the line is hidden, so a window left open would take in the
        // hidden time and show too low a rate.
        m_overlay.restartRate();
        break;
    case ViewerKey::F1:
        m_keysShown = !m_keysShown;
        break;
    case ViewerKey::F12:
        // Only noted here, because the picture exists once a frame is drawn; a paused loop draws
        // one for it through m_redraw.
        m_screenshotWanted = true;
        break;
    case ViewerKey::B:
        m_anatomyMode = AnatomyOverlay::next(m_anatomyMode);
        break;
    case ViewerKey::C:
        m_freeCamera.toggle(wallTicks);
        break;
    }
    m_redraw = true;
}

void ViewerControls::seek(int32_t ms, TimelineClock& clock, uint32_t ticks)
{
    clock.seek(ms, ticks);
    if (m_sound == nullptr)
        return;
    // Before the final fade musicVolume gives -1, which stands for the normal volume. Going from
    // 309000, where the volume is 64, back to 60000 thus restores 128.
    const int32_t volume = TimelineSchedule::musicVolume(ms);
    m_sound->setMasterVolume(m_song, volume >= 0 ? volume : TimelineSchedule::kNormalVolume);
    m_sound->seekSong(m_song, ms);
}

bool ViewerControls::resting() const
{
    // A flying camera can change the picture without a key press, so it keeps a paused loop
    // drawing.
    if (!m_paused || m_redraw || m_freeCamera.active())
        return false;
    // A notice that has just run out is taken off the held picture.
    return !(m_noticeDrawn && !noticeShown(Clock::now()));
}

void ViewerControls::finishFrame(Display& display, int32_t t, int32_t detail, int32_t supersample,
                                 const FrameAnatomy* anatomy)
{
    if (m_statusShown)
        m_overlay.countFrame(Clock::now());
    m_overlay.draw(display, t, m_paused, detail, supersample, m_statusShown, m_keysShown, anatomy,
                   m_freeCamera.active());
    if (m_screenshotWanted)
    {
        // Cleared before the attempt, so a failed screenshot is not tried again with every frame.
        m_screenshotWanted = false;
        takeScreenshot(display, t);
    }
    // Decided after the screenshot, so its notice appears in this same frame yet is not in the
    // saved picture. When the notice runs out during a pause, this flag makes resting return false
    // for one more frame, which removes it.
    m_noticeDrawn = noticeShown(Clock::now());
    if (m_noticeDrawn)
        m_overlay.drawNotice(display, m_notice);
    m_redraw = false;
}

void ViewerControls::takeScreenshot(Display& display, int32_t t)
{
    const int32_t width = display.width();
    const int32_t height = display.height();
    // Three bytes per pixel, multiplied as size_t rather than as 32-bit int: 1920 x 1080 needs
    // 6220800.
    m_frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    m_screenshotPath.clear();
    m_screenshotError.clear();
    if (!display.readFrame(m_frame.data()))
        m_screenshotError = "the picture cannot be read back from this display";
    else if (m_screenshots.write(m_frame.data(), width, height, t))
        m_screenshotPath = m_screenshots.path();
    else
        m_screenshotError = m_screenshots.error();

    m_notice = m_screenshotError.empty() ? "Screenshot: " + m_screenshotPath : "No screenshot: " + m_screenshotError;
    // Counted from after the writing, so a slow write does not shorten the notice.
    m_noticeUntil = Clock::now() + std::chrono::milliseconds(kNoticeMs);
    std::fprintf(stderr, "quorvinal: %s\n", m_notice.c_str());
}

bool ViewerControls::restartAtEnd(TimelineClock& clock, uint32_t ticks)
{
    if (!m_loop)
        return false;
    // The seek also brings back the volume, which the final fade has taken down to 0.
    seek(0, clock, ticks);
    return true;
}
