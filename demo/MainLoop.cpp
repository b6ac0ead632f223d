/*
 * Runs the timeline frame by frame: run empties the event queue, reads the clock once, draws that
 * moment, swaps buffers and then measures the frame. Viewer keys act between frames, and
 * followViewer carries their effect to the demo and the platform. The stage times in m_stages are
 * lent to the display for the run and must be read after the swap and before the reset that ends
 * each pass. Two guard objects undo the loans on every way out.
 */
#include "demo/MainLoop.h"

#include <algorithm>
#include <chrono>

#include "demo/AutoDetail.h"
#include "demo/DemoAssembly.h"
#include "demo/FrameStatistics.h"
#include "demo/LoopPlatform.h"
#include "demo/TimelineClock.h"
#include "demo/TimelineSchedule.h"
#include "demo/ViewerControls.h"
#include "display/Display.h"
#include "raytracer/FrameRenderer.h"
#include "music/SoundLibrary.h"

MainLoop::MainLoop(DemoAssembly& demo, SoundLibrary* soundOrNull, MusicModule* song, LoopPlatform& platform,
                   FrameStatistics* statistics, AutoDetail* autoDetail, ViewerControls* viewer)
    : m_demo(demo), m_sound(soundOrNull), m_song(song), m_platform(platform), m_statistics(statistics),
      m_autoDetail(autoDetail), m_viewer(viewer)
{
}

namespace
{

// Takes the viewer's camera override off the demo's scenes when the loop ends.
class ViewerDetach
{
public:
    ViewerDetach(DemoAssembly& demo, bool attached) : m_demo(demo), m_attached(attached) {}
    ~ViewerDetach()
    {
        if (m_attached)
            m_demo.setCameraOverride(nullptr);
    }
    ViewerDetach(const ViewerDetach&) = delete;
    ViewerDetach& operator=(const ViewerDetach&) = delete;

private:
    DemoAssembly& m_demo;
    bool m_attached;
};

// Lends a display the loop's stage times for as long as the loop runs.
class LentStages
{
public:
    LentStages(Display& display, FrameStages& stages) : m_display(display) { m_display.timeStagesIn(&stages); }
    // The display holds a bare pointer into the MainLoop, so it is cleared before that object can
    // go away.
    ~LentStages() { m_display.timeStagesIn(nullptr); }
    LentStages(const LentStages&) = delete;
    LentStages& operator=(const LentStages&) = delete;

private:
    Display& m_display;
};

} // namespace

void MainLoop::followViewer()
{
    m_demo.showAnatomy(m_viewer->anatomyMode(), m_viewer->statusShown());
    const bool hold = m_viewer->freeCamera().state() == FreeCamera::State::Flying ||
                      m_viewer->freeCamera().state() == FreeCamera::State::TakingOff;
    // The platform is told only when the state changes, not on every frame.
    if (hold != m_pointerHeld)
    {
        m_platform.holdPointer(hold);
        m_pointerHeld = hold;
    }
}

void MainLoop::flyFreeCamera(int32_t t, uint32_t ticks)
{
    FreeCamera& camera = m_viewer->freeCamera();
    const FlightInput input = m_platform.takeFlightInput(); // taken even when off: no stale moves later
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms, or 0.032 seconds.
    const float seconds = static_cast<float>(ticks - m_flightTicks) / 1000.0f;
    // Moved on even while the camera is off, so that its first active step does not cover all the
    // time since it last flew.
    m_flightTicks = ticks;
    if (!camera.active())
        return;
    const int32_t scene = DemoAssembly::sceneAt(t);
    Vector3 min, max;
    // Bounds are worked out once per scene, not per frame. Where flightBox returns false,
    // setBounds is not called and the camera is given no new bounds.
    if (scene != m_flightScene && m_demo.flightBox(scene, min, max))
    {
        float speed = 1.0f;
        camera.setBounds(scene, FreeCamera::around(min, max, speed), speed);
    }
    m_flightScene = scene;
    // A gap of 250 ms moves the camera as far as 100 ms would, so a stall does not make it leap.
    camera.fly(input, std::min(seconds, kLongestFlightStep), ticks);
    followViewer(); // a landing that has ended gives the pointer back
}

MainLoop::Result MainLoop::run(int32_t startMs)
{
    using Clock = std::chrono::steady_clock;
    m_framesDrawn = 0;
    m_lastTimeMs = startMs;
    TimelineClock clock(m_platform.ticks(), startMs);
    if (m_viewer != nullptr)
    {
        m_viewer->setFullScreenKey(m_platform.fullScreenKey());
        m_demo.setCameraOverride(&m_viewer->freeCamera());
        followViewer();
    }
    m_flightTicks = m_platform.wallTicks();
    // Forgets the scene of an earlier run, so that its bounds are not taken as current.
    m_flightScene = -2;
    // Destroyed on either return below, after the stage times have been taken back from the
    // display.
    const ViewerDetach detach(m_demo, m_viewer != nullptr);
    const Clock::time_point started = Clock::now();
    Clock::time_point lastSwap = started;
    const LentStages lent(m_demo.display(), m_stages);
    m_stages.reset(); // the first frame's stages start with it
    for (;;)
    {
        bool quit = false;
        if (m_platform.pollEvent(quit))
        {
            if (quit)
            {
                return Result::Quit;
            }
            if (m_viewer != nullptr && m_platform.lastKey() != ViewerKey::None)
            {
                m_viewer->press(m_platform.lastKey(), clock, m_platform.ticks(), m_platform.wallTicks());
                followViewer();
            }
            continue; // no frame while events are waiting
        }
        if (m_viewer != nullptr && m_viewer->resting())
        {
            m_platform.waitForEvent(ViewerControls::kRestMs);
            lastSwap = Clock::now(); // a pause is no frame time
            // Back to polling, so that the key or quit event that ended the wait is handled before
            // anything is drawn.
            continue;
        }

        // This one reading serves drawing, music volume, statistics and the end test, so they
        // agree on the frame's moment.
        const int32_t t = clock.time(m_platform.ticks());
        m_lastTimeMs = t;
        if (m_viewer != nullptr)
            flyFreeCamera(t, m_platform.wallTicks());
        m_demo.drawFrame(t);
        if (m_viewer != nullptr)
        {
            // The renderer's figures are passed on only if the last frame was traced and the
            // renderer keeps them; otherwise the viewer gets null.
            const bool figures = m_demo.tracedLastFrame() && m_demo.renderer().keepsAnatomy();
            m_viewer->finishFrame(m_demo.display(), t, m_demo.detail(), m_demo.supersample(),
                                  figures ? &m_demo.renderer().anatomy() : nullptr);
        }
        const int32_t volume = TimelineSchedule::musicVolume(t);
        // A negative volume means that the current one is left alone.
        if (volume >= 0 && m_sound != nullptr)
        {
            m_sound->setMasterVolume(m_song, volume);
        }
        // Decided from t here but acted on after the swap, so the final frame is still shown,
        // counted and recorded.
        const bool done = TimelineSchedule::isOver(t);
        m_platform.frameDrawn(t);
        m_demo.display().swapBuffers();
        ++m_framesDrawn;
        if (m_statistics != nullptr || m_autoDetail != nullptr)
        {
            const Clock::time_point now = Clock::now();
            // Measured from swap to swap, so time spent on events between two frames counts too.
            const double frameMs = std::chrono::duration<double, std::milli>(now - lastSwap).count();
            if (m_statistics != nullptr)
            {
                // Recorded before setDetail below, so the frame is listed under the detail it was
                // drawn with.
                m_statistics->record(t, frameMs, m_demo.detail(), &m_stages, m_demo.supersample());
            }
            if (m_autoDetail != nullptr)
            {
                const double sinceStart = std::chrono::duration<double, std::milli>(now - started).count();
                m_autoDetail->update(frameMs, sinceStart, m_stages.milliseconds(FrameStages::Swap));
                m_demo.setDetail(m_autoDetail->detail(), m_autoDetail->supersample());
            }
            lastSwap = now;
        }
        m_stages.reset();
        // restartAtEnd is asked only once the timeline is over; when it returns true the loop
        // carries on with the same clock.
        if (done && !(m_viewer != nullptr && m_viewer->restartAtEnd(clock, m_platform.ticks())))
        {
            return Result::TimelineOver;
        }
    }
}
