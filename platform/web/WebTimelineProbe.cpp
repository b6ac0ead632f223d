/*
 * Draws timeline frames without the main loop, either to show chosen ones on the page or to time a
 * spread over every scene. stills passes each frame through the display's swapBuffers; benchmark
 * never does, so its times leave presentation out.
 */
#include "platform/web/WebTimelineProbe.h"

#include <chrono>
#include <cstdio>

#include "demo/DemoAssembly.h"
#include "demo/FrameStatistics.h"
#include "demo/TimelineSchedule.h"
#include "platform/web/WebDisplay.h"

WebTimelineProbe::WebTimelineProbe(DemoAssembly& demo, WebDisplay& display) : m_demo(demo), m_display(display) {}

void WebTimelineProbe::stills(const std::vector<int32_t>& times)
{
    for (int32_t t : times)
    {
        m_demo.drawFrame(t);
        // swapBuffers sends the label along with the frame, so it must be set first.
        m_display.setFrameLabel(t);
        m_display.swapBuffers();
    }
    m_display.waitUntilShown();
    m_display.setFrameLabel(-1);
}

void WebTimelineProbe::benchmark(int32_t workers)
{
    using Clock = std::chrono::steady_clock;
    FrameStatistics statistics(static_cast<size_t>(kBenchmarkFramesPerScene) * TimelineSchedule::kSceneCount);
    FrameStages stages;
    m_display.timeStagesIn(&stages);
    // The first frame of a scene also builds what the scene makes on first use; it is drawn
    // once before the timed frames.
    for (int32_t k = 0; k < TimelineSchedule::kSceneCount; ++k)
    {
        const int32_t start = TimelineSchedule::sceneStart(k);
        const int32_t length = TimelineSchedule::sceneLength(k);
        m_demo.drawFrame(start);
        for (int32_t i = 0; i < kBenchmarkFramesPerScene; ++i)
        {
            // With i = 29 of 30, a 60000 ms scene is drawn at start + 58000, short of its end; the
            // 64-bit product keeps a long scene from overflowing.
            const int32_t t = start + static_cast<int32_t>(static_cast<int64_t>(length) * i / kBenchmarkFramesPerScene);
            stages.reset();
            const Clock::time_point before = Clock::now();
            m_demo.drawFrame(t);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            statistics.record(t, ms, m_demo.detail(), &stages);
        }
    }
    // stages lives on this stack, so the display must let go of it before the return.
    m_display.timeStagesIn(nullptr);
    std::printf("Benchmark: %d x %d, detail %d, %d worker%s, %d frames per scene (trace and compose, no "
                "presentation)\n",
                m_display.width(), m_display.height(), m_demo.detail(), workers, workers == 1 ? "" : "s",
                kBenchmarkFramesPerScene);
    statistics.print(stdout);
    std::fflush(stdout);
}
