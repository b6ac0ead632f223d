#include "raytracer/TracePool.h"

#include <memory>

namespace {

std::unique_ptr<TracePool>& sharedPool()
{
    static std::unique_ptr<TracePool> pool;
    return pool;
}

int32_t& sharedCount()
{
    static int32_t count = 0;
    return count;
}

} // namespace

TracePool::TracePool(int32_t workers)
{
    m_workerCount = workers < 1 ? hardwareWorkerCount() : workers;
    m_threads.reserve(static_cast<size_t>(m_workerCount - 1));
    for (int32_t i = 1; i < m_workerCount; ++i)
        m_threads.emplace_back(&TracePool::workerLoop, this, i);
}

TracePool::~TracePool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int32_t TracePool::hardwareWorkerCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : static_cast<int32_t>(n);
}

TracePool& TracePool::shared()
{
    std::unique_ptr<TracePool>& pool = sharedPool();
    if (!pool)
        pool = std::make_unique<TracePool>(sharedCount());
    return *pool;
}

void TracePool::setSharedWorkerCount(int32_t workers)
{
    const int32_t count = workers < 1 ? hardwareWorkerCount() : workers;
    sharedCount() = count;
    std::unique_ptr<TracePool>& pool = sharedPool();
    if (pool && pool->workerCount() != count)
        pool.reset();
}

void TracePool::drain(int32_t worker)
{
    for (;;) {
        const int32_t task = m_nextTask.fetch_add(1, std::memory_order_relaxed);
        if (task >= m_taskCount)
            return;
        m_function(m_context, worker, task);
    }
}

void TracePool::run(int32_t taskCount, TaskFunction fn, void* context)
{
    if (taskCount <= 0)
        return;
    if (m_threads.empty() || taskCount == 1) {
        for (int32_t task = 0; task < taskCount; ++task)
            fn(context, 0, task);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_function = fn;
        m_context = context;
        m_taskCount = taskCount;
        m_nextTask.store(0, std::memory_order_relaxed);
        m_busy = static_cast<int32_t>(m_threads.size());
        ++m_generation;
    }
    m_wake.notify_all();
    drain(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_busy == 0; });
}

void TracePool::workerLoop(int32_t worker)
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
        }
        drain(worker);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            last = --m_busy == 0;
        }
        if (last)
            m_done.notify_one();
    }
}
