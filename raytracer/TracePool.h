#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ParallelFor.h"

// A small persistent pool of worker threads for tracing a frame. The thread that calls run
// takes part as worker 0; the pool's own threads are workers 1 .. workerCount() - 1. Tasks
// are handed out one at a time in increasing order to whichever worker asks next, so a
// task's worker varies from run to run; callers keep per-worker state indexed by worker.
// A worker that has finished a run keeps looking for the next one for a short while
// (kRunSpinNs) before it sleeps on a condition variable, so the runs of one frame find their
// workers at hand even when other work on the same cores would take them while they sleep;
// wake() gets the sleeping workers up to look for a while longer (kWakeSpinNs), for a frame
// about to start. Between frames they sleep, leaving the cores to the rest of the desktop. A
// display may be lent the pool (ParallelFor) to split large drawing over the same workers
// while they have no frame to trace.
class TracePool final : public ParallelFor
{
public:
    // workers < 1 means one worker per hardware thread this process may run on.
    explicit TracePool(int32_t workers = 0);
    ~TracePool();
    TracePool(const TracePool&) = delete;
    TracePool& operator=(const TracePool&) = delete;

    int32_t workerCount() const override { return m_workerCount; }

    // Runs fn(context, worker, task) for every task in 0 .. taskCount - 1 and returns when
    // all are done. Not reentrant: one run at a time, from one thread.
    void run(int32_t taskCount, TaskFunction fn, void* context) override;

    // A frame is about to need the workers: the sleeping ones wake and look for its first run
    // for up to kWakeSpinNs. Cheap when they are awake already.
    void wake();
    static constexpr int64_t kRunSpinNs = 500000;
    static constexpr int64_t kWakeSpinNs = 4000000;

    // One worker per hardware thread the calling thread may run on (its affinity), at least 1.
    static int32_t hardwareWorkerCount();

    // Processor time (each thread's own clock, so time spent waiting for a core on a busy
    // machine is not counted) of all runs so far: the calling thread's time inside tasks; the
    // sum over runs of the busiest worker's time inside tasks; all workers' time inside tasks;
    // and, with per-task timing on, the sum over runs of the list-scheduling bound
    // total / workers + (1 - 1 / workers) x longest task, which holds for any order in which
    // workers that each have a core of their own take the tasks. A frame's cost with a core per
    // worker is at most the caller's time outside tasks plus that bound.
    struct Timing
    {
        int64_t callerTaskNs = 0;
        int64_t criticalPathNs = 0;
        int64_t taskNs = 0;
        int64_t boundNs = 0;
    };
    Timing timing() const;
    // Times every task on its own (two clock reads each) for Timing::boundNs. Off by default.
    void setTaskTiming(bool on) { m_taskTiming = on; }
    // The calling thread's processor time in nanoseconds.
    static int64_t threadTimeNs();

private:
    void workerLoop(int32_t worker);
    // Runs tasks until none is left; returns the longest task's time when timing tasks.
    int64_t drain(int32_t worker, TaskFunction fn, void* context, int32_t taskCount);

    int32_t m_workerCount = 1;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Written under m_mutex, read without it by workers looking for work:
    std::atomic<uint64_t> m_generation{0}; // +1 per run; workers wait for a new one
    std::atomic<uint64_t> m_wakes{0};      // +1 per wake()
    std::atomic<int32_t> m_active{0};      // pool threads that joined a run and have not left it
    std::atomic<bool> m_stopping{false};
    int32_t m_sleeping = 0; // pool threads waiting on m_wake; under m_mutex

    TaskFunction m_function = nullptr;
    void* m_context = nullptr;
    int32_t m_taskCount = 0;
    std::atomic<int32_t> m_nextTask{0};
    std::vector<int64_t> m_taskNs; // per worker, this run; under m_mutex for pool threads
    int64_t m_longestTaskNs = 0;   // this run; under m_mutex for pool threads
    Timing m_timing;
    bool m_taskTiming = false;
};
