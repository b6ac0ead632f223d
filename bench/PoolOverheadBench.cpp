// What handing a frame's bands to the workers costs, without the tracing: two passes (even
// bands, then odd ones) of 60 near-empty tasks each, as for 480 rows in bands of 4. The
// project's TracePool against oneTBB's parallel_for when oneTBB is installed. And how long a
// frame's first run waits for workers that slept since the last frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "raytracer/TracePool.h"

#if defined(QUORVINAL_HAVE_TBB)
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace
{

constexpr int32_t kTasksPerPass = 60;

// A few hundred nanoseconds of work per task, so that tasks are not free.
void smallTask(void* context, int32_t, int32_t task)
{
    uint32_t x = static_cast<uint32_t>(task) * 2654435761u;
    for (int i = 0; i < 200; ++i)
        x = x * 1664525u + 1013904223u;
    static_cast<std::atomic<uint32_t>*>(context)->fetch_add(x & 1u, std::memory_order_relaxed);
}

void BM_FrameDispatchTracePool(benchmark::State& state)
{
    TracePool pool(static_cast<int32_t>(state.range(0)));
    std::atomic<uint32_t> sink{0};
    for (auto _ : state)
    {
        pool.run(kTasksPerPass, &smallTask, &sink);
        pool.run(kTasksPerPass, &smallTask, &sink);
    }
    benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_FrameDispatchTracePool)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#if defined(QUORVINAL_HAVE_TBB)
void BM_FrameDispatchTbb(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    tbb::task_arena arena(workers);
    std::atomic<uint32_t> sink{0};
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                for (int pass = 0; pass < 2; ++pass)
                    tbb::parallel_for(0, kTasksPerPass, [&](int task) { smallTask(&sink, 0, task); });
            });
    }
    benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_FrameDispatchTbb)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

namespace
{

// How soon a frame's first run has its workers: the workers asleep after the last frame (the
// time between frames is longer than they look for work), then a serial part of 200 us (the
// scene's update), then one run of tasks that each wait for every worker, timed from the start
// of the run to its end. Arg 1: the pool is woken as the serial part starts, as the renderer
// does; arg 0: it is not.
void BM_FrameStartWakeUp(benchmark::State& state)
{
    constexpr int32_t kWorkers = 2;
    TracePool pool(kWorkers);
    const bool woken = state.range(0) != 0;
    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::nanoseconds(TracePool::kRunSpinNs + 1000000));
        if (woken)
            pool.wake();
        const auto serialEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < serialEnd)
        {
        }
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int32_t> started{0};
        pool.forEach(kWorkers,
                     [&](int32_t, int32_t)
                     {
                         started.fetch_add(1);
                         while (started.load() < kWorkers)
                         {
                         }
                     });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_FrameStartWakeUp)->ArgName("woken")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
