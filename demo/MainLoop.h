#pragma once

#include <cstdint>

#include "core/FrameStages.h"

class AutoDetail;
class DemoAssembly;
class FrameStatistics;
class LoopPlatform;
class SoundLibrary;
class ViewerControls;
struct MusicModule;

// The demo's one loop: handles events and, whenever none is waiting, draws the frame of the
// timeline at the time elapsed since the loop was entered (the music starts just before).
class MainLoop
{
public:
    enum class Result
    {
        TimelineOver,
        Quit
    };

    // soundOrNull is null when the demo runs silently; then no music call is made. With
    // statistics, the time of every frame (from one buffer swap to the next) is recorded there,
    // with the frame's stage times (which the loop lends the display while it runs);
    // with autoDetail, that time picks the detail of the frames that follow; with viewer, the
    // platform's viewer keys pause, seek, take screenshots and show the overlay, and the
    // timeline may start again after its end.
    MainLoop(DemoAssembly& demo, SoundLibrary* soundOrNull, MusicModule* song, LoopPlatform& platform,
             FrameStatistics* statistics = nullptr, AutoDetail* autoDetail = nullptr, ViewerControls* viewer = nullptr);

    // Runs until the quit event or the end of the timeline. The timeline starts at startMs
    // (0 for the whole demo; later to skip ahead).
    Result run(int32_t startMs = 0);

    // Frames drawn by the last run.
    int32_t framesDrawn() const { return m_framesDrawn; }
    // The timeline time of the last frame drawn (the start time before any).
    int32_t lastTimeMs() const { return m_lastTimeMs; }
    // Where the time of the frame being drawn went so far.
    const FrameStages& stages() const { return m_stages; }

private:
    // The viewer's anatomy overlay and free camera, as the viewer last set them, on the demo
    // and the platform.
    void followViewer();
    // Steers the free camera by what the viewer did since the last frame, in the scene shown at t.
    void flyFreeCamera(int32_t t, uint32_t ticks);

    DemoAssembly& m_demo;
    SoundLibrary* m_sound;
    MusicModule* m_song;
    LoopPlatform& m_platform;
    FrameStatistics* m_statistics;
    AutoDetail* m_autoDetail;
    ViewerControls* m_viewer;
    int32_t m_framesDrawn = 0;
    int32_t m_lastTimeMs = 0;
    FrameStages m_stages;
    // A frame that took longer moves the free camera as far as one of this many seconds.
    static constexpr float kLongestFlightStep = 0.1f;
    uint32_t m_flightTicks = 0; // when the free camera last moved
    int32_t m_flightScene = -2; // the scene the free camera's bounds are for
    bool m_pointerHeld = false;
};
