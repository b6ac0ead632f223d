// Cost of each demo scene over its whole 31 seconds: 640 x 480 and 1280 x 720, finest detail,
// lens flares on, on one worker and on one worker per hardware thread; tracing alone, and
// tracing with the quads composed into the 8-bit image the composed presenter uploads. Every
// frame is timed on its own; the counters give the median and 95th percentile in milliseconds.
// At 3840 x 2160 the scenes are traced and composed on 1, 2, 4 and 6 workers, a frame every
// 2 seconds: how the trace scales with its threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "raytracer/Scene.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/TracePool.h"
#include "display/FrameCompositor.h"
#include "display/ImageDisplay.h"
#include "display/View.h"

namespace
{

// Keeps the sample grid but draws nothing: what is left is the tracing. On several workers the
// quads go to an empty image (nothing of them is filled) instead of being recorded.
class TraceOnlyDisplay : public ImageDisplay
{
public:
    void drawGradientQuad(int32_t, int32_t, int32_t, int32_t, const Vector3*, const Vector3*, const Vector3*,
                          const Vector3*) override
    {
    }
    void drawTexturedQuad(int32_t, int32_t, int32_t, int32_t, int32_t, const Vector3*) override {}
    FrameCompositor* compositor() override { return &m_nowhere; }

private:
    FrameCompositor m_nowhere; // never sized
};

// Composes the quads on the processor as the composed presenter does (band by band on the
// workers when there are several), without the upload: tracing plus composition.
class ComposingDisplay : public TraceOnlyDisplay
{
public:
    FrameCompositor image;
    void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) override
    {
        TraceOnlyDisplay::configure(width, height, viewScale, bitsPerPixel, fullscreen);
        image.resize(width, height);
    }
    void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* c0, const Vector3* c1,
                          const Vector3* c2, const Vector3* c3) override
    {
        image.fillGradientQuad(x, y, w, h, *c0, *c1, *c2, *c3);
    }
    FrameCompositor* compositor() override { return &image; }
};

enum Mode
{
    kTrace = 0,    // quads drawn nowhere
    kComposed = 1, // quads composed into the presenter's image
};

constexpr int32_t kSceneMs = 31000;
constexpr int32_t kStepMs = 250;         // 124 frames per scene
constexpr int32_t kScalingStepMs = 2000; // 16 frames per scene

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

// Arguments: scene index, width (640: 640 x 480, else 16:9), workers (0: one per hardware
// thread), packets (0: the scalar tracer, one sample at a time), mode (Mode), and optionally the
// time between frames in milliseconds (kStepMs unless given).
void BM_SceneTimelineTrace(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = width == 640 ? 480 : width * 9 / 16;
    const int32_t stepMs = state.range(5) > 0 ? static_cast<int32_t>(state.range(5)) : kStepMs;
    TracePool pool(static_cast<int32_t>(state.range(2)));
    const bool packets = state.range(3) != 0;
    const Mode mode = static_cast<Mode>(state.range(4));
    state.SetLabel(std::string(DemoScenes::kNames[index]) + " " + std::to_string(width) + "x" + std::to_string(height) +
                   " " + std::to_string(pool.workerCount()) + " worker(s)" + (packets ? " packets" : " scalar") +
                   (mode == kComposed ? " composed" : ""));

    std::unique_ptr<TraceOnlyDisplay> target =
        mode == kComposed ? std::make_unique<ComposingDisplay>() : std::make_unique<TraceOnlyDisplay>();
    TraceOnlyDisplay& display = *target;
    display.configure(width, height, View::kClassicScale, 32, false);
    std::unique_ptr<Scene> scene = DemoScenes::make(index);
    const RendererSettings settings; // "1 x 1 (Best quality)", lens flares
    SceneRenderer renderer(settings);
    renderer.renderer().setTracePool(&pool);
    renderer.renderer().setPacketTracing(packets);
    scene->init(settings.look);
    renderer.render(display, *scene, 0); // first frame: flare textures, worker storage, band lists

    // Wall-clock frame times, and the bound for a machine where every worker has a core to
    // itself: the rendering thread's processor time outside the workers' tasks plus each
    // pass's list-scheduling bound (see TracePool::timing). On a shared machine the first
    // includes waiting for a core; the second does not.
    pool.setTaskTiming(true);
    std::vector<double> frameMs;
    std::vector<double> ownCoresMs;
    double serialMs = 0.0;
    double taskMs = 0.0;
    frameMs.reserve(kSceneMs / stepMs + 1);
    ownCoresMs.reserve(kSceneMs / stepMs + 1);
    for (auto _ : state)
    {
        frameMs.clear();
        ownCoresMs.clear();
        for (int32_t t = 0; t <= kSceneMs; t += stepMs)
        {
            const TracePool::Timing before = pool.timing();
            const int64_t cpuStart = TracePool::threadTimeNs();
            const auto start = std::chrono::steady_clock::now();
            renderer.render(display, *scene, t);
            const auto end = std::chrono::steady_clock::now();
            const int64_t cpu = TracePool::threadTimeNs() - cpuStart;
            const TracePool::Timing after = pool.timing();
            frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            const int64_t serial = cpu - (after.callerTaskNs - before.callerTaskNs);
            const int64_t critical = after.boundNs - before.boundNs;
            ownCoresMs.push_back(static_cast<double>(serial + critical) / 1e6);
            serialMs += static_cast<double>(serial) / 1e6;
            taskMs += static_cast<double>(after.taskNs - before.taskNs) / 1e6;
        }
    }
    state.counters["median_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["worst_ms"] = percentile(frameMs, 1.0);
    state.counters["own_cores_median_ms"] = percentile(ownCoresMs, 0.5);
    state.counters["own_cores_p95_ms"] = percentile(ownCoresMs, 0.95);
    double sum = 0.0;
    for (double ms : ownCoresMs)
        sum += ms;
    state.counters["own_cores_total_ms"] = sum;
    state.counters["outside_tasks_total_ms"] = serialMs; // on the rendering thread
    state.counters["in_tasks_total_ms"] = taskMs;        // all workers
}

void timelineArguments(benchmark::internal::Benchmark* b)
{
    for (int scene = 0; scene < 6; ++scene)
        for (int width : {640, 1280})
        {
            b->Args({scene, width, 1, 0, kTrace, 0}); // the scalar tracer
            b->Args({scene, width, 1, 1, kTrace, 0});
            b->Args({scene, width, 0, 1, kTrace, 0});
            b->Args({scene, width, 1, 1, kComposed, 0});
            b->Args({scene, width, 0, 1, kComposed, 0});
        }
    for (int scene = 0; scene < 6; ++scene)
        for (int workers : {1, 2, 4, 6})
            b->Args({scene, 3840, workers, 1, kComposed, kScalingStepMs});
}

BENCHMARK(BM_SceneTimelineTrace)->Apply(timelineArguments)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
