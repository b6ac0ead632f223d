#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Assert.h"

// Threads that a display may split its own drawing over, lent by whoever owns them (the
// tracing workers, idle while the picture is drawn over): run calls fn(context, worker, task)
// for every task 0 .. taskCount - 1, each exactly once, on workers 0 .. workerCount() - 1 (the
// calling thread is worker 0), and returns when all are done. Not reentrant: one run at a
// time, from one thread.
class ParallelFor
{
public:
    using TaskFunction = void (*)(void* context, int32_t worker, int32_t task);

    virtual int32_t workerCount() const = 0;
    virtual void run(int32_t taskCount, TaskFunction fn, void* context) = 0;

    // Calls task(index, worker) for every index 0 .. count - 1, each exactly once, as run does.
    template <typename Task>
    void forEach(int32_t count, Task task)
    {
        run(
            count, [](void* context, int32_t worker, int32_t index) { (*static_cast<Task*>(context))(index, worker); },
            &task);
    }

    // Calls rows(begin, end, worker) over rows first .. end - 1 cut into a few runs per worker,
    // so that a worker held up by the machine leaves its share to the others.
    template <typename Rows>
    void forRows(int32_t first, int32_t end, Rows rows)
    {
        QUORVINAL_ASSERT(first <= end);
        const int32_t runs = workerCount() * 4;
        const int32_t perRun = std::max(1, (end - first + runs - 1) / runs);
        forEach((end - first + perRun - 1) / perRun,
                [&](int32_t task, int32_t worker)
                {
                    const int32_t begin = first + task * perRun;
                    rows(begin, std::min(end, begin + perRun), worker);
                });
    }

protected:
    ~ParallelFor() = default;
};
