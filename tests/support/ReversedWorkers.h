#pragma once

// Workers lent to a display or a grade, run one after another on the calling thread: the tasks
// in reverse order, each on worker task % workers, which any order of a real pool may give.
#include <cstdint>

#include "core/ParallelFor.h"

class ReversedWorkers : public ParallelFor
{
public:
    explicit ReversedWorkers(int32_t workers) : m_workers(workers) {}
    int32_t workerCount() const override { return m_workers; }
    void run(int32_t taskCount, TaskFunction fn, void* context) override
    {
        ++runs;
        for (int32_t task = taskCount - 1; task >= 0; --task)
            fn(context, task % m_workers, task);
    }
    int32_t runs = 0;

private:
    int32_t m_workers;
};
