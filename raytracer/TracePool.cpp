/*
 * Runs batches of numbered tasks on the calling thread, which is worker 0, and on the pool's own
 * threads. run publishes a job under the mutex and raises m_generation; the caller and the workers
 * then draw task numbers from one shared counter until it passes the count, and run returns when
 * no joined worker is active. Between jobs a worker spins for a while and then sleeps, and wake
 * sets it spinning ahead of the first job. The job fields and timings are shared, so runs must
 * come one at a time.
 */
#include "raytracer/TracePool.h"

#include <chrono>
#include <ctime>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace
{

int64_t nowNs()
{
    // The steady clock does not jump when the system time is changed, which would stretch or cut a
    // spin.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits a few dozen cycles without leaving the core, telling it that this is a wait.
inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spins until done() or for `ns` nanoseconds; whether done() was seen.
template <typename Done>
bool spinFor(int64_t ns, Done done)
{
    if (done())
        return true;
    // The clock is read once per 64 checks to keep the loop cheap, so a spin may overrun ns
    // slightly, and an ns of 0 still makes one round of checks.
    const int64_t until = nowNs() + ns;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            pause();
            if (done())
                return true;
        }
        if (nowNs() >= until)
            return false;
    }
}

} // namespace

TracePool::TracePool(int32_t workers)
{
    m_workerCount = workers < 1 ? hardwareWorkerCount() : workers;
    // Sized before the threads start, because each worker adds to its own entry. With 4 workers, 3
    // threads are started, numbered 1 to 3.
    m_taskNs.assign(static_cast<size_t>(m_workerCount), 0);
    m_threads.reserve(static_cast<size_t>(m_workerCount - 1));
    for (int32_t i = 1; i < m_workerCount; ++i)
        m_threads.emplace_back(&TracePool::workerLoop, this, i);
}

TracePool::~TracePool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a worker between testing its condition and falling asleep
        // cannot miss the notification and block join.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int64_t TracePool::threadTimeNs()
{
    timespec ts{};
    // Processor time of this thread alone: time spent asleep or displaced by other threads is not
    // counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TracePool::Timing TracePool::timing() const
{
    return m_timing;
}

int32_t TracePool::hardwareWorkerCount()
{
    // The library may return 0 when it cannot tell; the affinity count then stands in, or 1 at the
    // end. With 16 processors of which 4 are allowed, the result is 4.
    int32_t n = static_cast<int32_t>(std::thread::hardware_concurrency());
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The processors this thread may run on (taskset, a container's cpuset): more workers than
    // those would only take turns on them.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    {
        const int32_t usable = CPU_COUNT(&allowed);
        if (usable > 0 && (n < 1 || usable < n))
            n = usable;
    }
#endif
    return n < 1 ? 1 : n;
}

int64_t TracePool::drain(int32_t worker, TaskFunction fn, void* context, int32_t taskCount)
{
    const bool timed = m_taskTiming;
    int64_t longest = 0;
    for (;;)
    {
        // The atomic add hands each number to one worker. Relaxed order is enough because the job
        // itself is published through the mutex. The counter ends past the count: 10 tasks drained
        // by 3 workers leave it at 13.
        const int32_t task = m_nextTask.fetch_add(1, std::memory_order_relaxed);
        if (task >= taskCount)
            return longest;
        const int64_t start = timed ? threadTimeNs() : 0;
        fn(context, worker, task);
        if (timed)
        {
            const int64_t spent = threadTimeNs() - start;
            longest = spent > longest ? spent : longest;
        }
    }
}

void TracePool::wake()
{
    if (m_threads.empty())
        return;
    bool sleeping = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Raised under the mutex, so a worker either sees the new count before sleeping or is
        // already included in m_sleeping and gets notified.
        m_wakes.fetch_add(1, std::memory_order_release);
        sleeping = m_sleeping > 0;
    }
    if (sleeping)
        m_wake.notify_all();
}

void TracePool::run(int32_t taskCount, TaskFunction fn, void* context)
{
    if (taskCount <= 0)
        return;
    // No hand-off is worth making here: the tasks run in order on the caller, the workers are not
    // roused, and all four timings grow by the same amount.
    if (m_threads.empty() || taskCount == 1)
    {
        const int64_t start = threadTimeNs();
        for (int32_t task = 0; task < taskCount; ++task)
            fn(context, 0, task);
        const int64_t spent = threadTimeNs() - start;
        m_timing.callerTaskNs += spent;
        m_timing.criticalPathNs += spent;
        m_timing.taskNs += spent;
        m_timing.boundNs += spent;
        return;
    }
    const auto idle = [this]
    {
        return m_active.load(std::memory_order_acquire) == 0;
    };
    bool sleeping = false;
    {
        // A worker that woke late for the last run may still be looking at its (empty) list.
        spinFor(kRunSpinNs, idle);
        std::unique_lock<std::mutex> lock(m_mutex);
        // Workers join under this mutex, so once none is active the job can be replaced while the
        // lock is held. Resetting the counter under a worker still draining would let it run new
        // task numbers with the old function.
        m_done.wait(lock, idle);
        m_function = fn;
        m_context = context;
        m_taskCount = taskCount;
        m_nextTask.store(0, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
        sleeping = m_sleeping > 0;
    }
    if (sleeping)
        m_wake.notify_all();
    const int64_t start = threadTimeNs();
    const int64_t longestHere = drain(0, fn, context, taskCount);
    const int64_t spent = threadTimeNs() - start;
    // Every task is taken; wait only for the workers still running one. Workers that have not
    // joined yet are not waited for: they will find nothing left.
    spinFor(kRunSpinNs, idle);
    // The lock also covers reading and clearing the workers' times. A worker joining later finds
    // the counter used up and does not call fn, so context need not outlive this run.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, idle);
    m_taskNs[0] = spent;
    int64_t busiest = 0;
    int64_t total = 0;
    for (int64_t& ns : m_taskNs)
    {
        busiest = ns > busiest ? ns : busiest;
        total += ns;
        ns = 0;
    }
    const int64_t longestTask = longestHere > m_longestTaskNs ? longestHere : m_longestTaskNs;
    m_longestTaskNs = 0;
    const int64_t n = m_workerCount;
    m_timing.callerTaskNs += spent;
    m_timing.criticalPathNs += busiest;
    m_timing.taskNs += total;
    // The longest a greedy hand-out can take: the even share plus the longest task's remainder.
    // With 4 workers, a total of 40 and a longest task of 8, it is 10 + 8 - 2 = 16. Without task
    // timing the longest is 0, which leaves the even share.
    m_timing.boundNs += total / n + longestTask - longestTask / n;
}

void TracePool::workerLoop(int32_t worker)
{
    uint64_t seen = 0;
    uint64_t wakesSeen = 0;
    int64_t spinNs = 0; // how long to look for a run before sleeping
    for (;;)
    {
        TaskFunction fn = nullptr;
        void* context = nullptr;
        int32_t taskCount = 0;
        const auto news = [&]
        {
            return m_stopping.load(std::memory_order_acquire) || m_generation.load(std::memory_order_acquire) != seen ||
                   m_wakes.load(std::memory_order_acquire) != wakesSeen;
        };
        // Spins without the lock; the condition is tested again under it, since that decides
        // between sleeping and working.
        spinFor(spinNs, news);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!news())
            {
                ++m_sleeping;
                m_wake.wait(lock, news);
                --m_sleeping;
            }
            if (m_stopping.load(std::memory_order_relaxed))
                return;
            const bool woken = m_wakes.load(std::memory_order_relaxed) != wakesSeen;
            wakesSeen = m_wakes.load(std::memory_order_relaxed);
            if (m_generation.load(std::memory_order_relaxed) == seen)
            {
                // Woken for a frame that has not started its first run yet: look for it.
                spinNs = woken ? kWakeSpinNs : spinNs;
                continue;
            }
            // Takes the current generation instead of adding one, so a worker that slept through
            // several runs joins just the newest.
            seen = m_generation.load(std::memory_order_relaxed);
            fn = m_function;
            context = m_context;
            taskCount = m_taskCount;
            // Counted in the same locked section that copies the job, so run cannot see the pool
            // idle and replace the job in between.
            m_active.fetch_add(1, std::memory_order_relaxed);
        }
        const int64_t start = threadTimeNs();
        const int64_t longest = drain(worker, fn, context, taskCount);
        const int64_t spent = threadTimeNs() - start;
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_taskNs[worker] += spent;
            m_longestTaskNs = longest > m_longestTaskNs ? longest : m_longestTaskNs;
            // Leaves after adding its times, because run reads and clears them once the count
            // reaches 0. The worker that brings it to 0 does the notifying.
            last = m_active.fetch_sub(1, std::memory_order_release) == 1;
        }
        if (last)
            m_done.notify_all();
        // Another run often follows closely, and a spinning worker joins it without having to be
        // woken.
        spinNs = kRunSpinNs;
    }
}
