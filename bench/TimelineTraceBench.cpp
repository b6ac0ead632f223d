// Tracing cost of each demo scene over its whole 31 seconds: 640 x 480 and 1280 x 720, finest
// detail, lens flares on, on one worker and on one worker per hardware thread. Every frame
// is timed on its own; the counters give the median and 95th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "raytracer/Scene.h"
#include "raytracer/TracePool.h"
#include "display/ImageDisplay.h"
#include "display/View.h"

namespace
{

// Keeps the sample grid but draws nothing: what is left is the tracing (and, on several
// workers, recording the quads and handing them over in order).
class TraceOnlyDisplay : public ImageDisplay
{
public:
    void drawGradientQuad(int32_t, int32_t, int32_t, int32_t, const Vector3*, const Vector3*, const Vector3*,
                          const Vector3*) override
    {
    }
    void drawTexturedQuad(int32_t, int32_t, int32_t, int32_t, int32_t, const Vector3*) override {}
};

constexpr int32_t kSceneMs = 31000;
constexpr int32_t kStepMs = 250; // 124 frames per scene

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

// Arguments: scene index, width, workers (0: one per hardware thread), packets (0: the scalar
// tracer, one sample at a time), recorded (1: traceFrame, the quads recorded per band and not
// drawn, as a presenter composing them itself would use it).
void BM_SceneTimelineTrace(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = width == 1280 ? 720 : width * 3 / 4;
    TracePool pool(static_cast<int32_t>(state.range(2)));
    const bool packets = state.range(3) != 0;
    const bool record = state.range(4) != 0; // traceFrame: every quad recorded, none drawn
    state.SetLabel(std::string(DemoAssembly::kSceneNames[index]) + " " + std::to_string(width) + "x" +
                   std::to_string(height) + " " + std::to_string(pool.workerCount()) + " worker(s)" +
                   (packets ? " packets" : " scalar") + (record ? " recorded" : ""));

    TraceOnlyDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    std::unique_ptr<Scene> scene = DemoAssembly::makeScene(index);
    scene->setTracePool(&pool);
    DemoAssembly::applySettings(*scene, DemoAssembly::settingsFor(1, true)); // "1 x 1 (Best quality)"
    scene->m_packetTracing = packets;
    scene->init();
    scene->render(display, 0); // first frame: flare textures, worker copies, band lists

    // Wall-clock frame times, and the bound for a machine where every worker has a core to
    // itself: the rendering thread's processor time outside the workers' tasks plus each
    // pass's list-scheduling bound (see TracePool::timing). On a shared machine the first
    // includes waiting for a core; the second does not.
    pool.setTaskTiming(true);
    std::vector<double> frameMs;
    std::vector<double> ownCoresMs;
    double serialMs = 0.0;
    double taskMs = 0.0;
    frameMs.reserve(kSceneMs / kStepMs + 1);
    ownCoresMs.reserve(kSceneMs / kStepMs + 1);
    for (auto _ : state)
    {
        frameMs.clear();
        ownCoresMs.clear();
        for (int32_t t = 0; t <= kSceneMs; t += kStepMs)
        {
            const TracePool::Timing before = pool.timing();
            const int64_t cpuStart = TracePool::threadTimeNs();
            const auto start = std::chrono::steady_clock::now();
            if (record)
                scene->traceFrame(display, t);
            else
                scene->render(display, t);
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
            b->Args({scene, width, 1, 0, 0}); // today's tracer
            b->Args({scene, width, 1, 1, 0});
            b->Args({scene, width, 1, 1, 1});
            b->Args({scene, width, 0, 1, 0});
        }
}

BENCHMARK(BM_SceneTimelineTrace)->Apply(timelineArguments)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
