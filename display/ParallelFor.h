#pragma once

#include <cstdint>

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

protected:
    ~ParallelFor() = default;
};
