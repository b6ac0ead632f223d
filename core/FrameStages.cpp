/*
 * Splits elapsed time among stages: enter and leave both charge the time since the last switch to
 * the stage that was running, so nested time is never counted twice.
 */
#include "core/FrameStages.h"

void FrameStages::reset()
{
    for (double& ms : m_milliseconds)
        ms = 0.0;
}

const char* FrameStages::name(Stage stage)
{
    static const char* const kNames[kStageCount] = {"trace", "present", "swap"};
    return stage >= 0 && stage < kStageCount ? kNames[stage] : "";
}

void FrameStages::closeInterval(Clock::time_point now)
{
    // With no stage running (-1) the interval is dropped.
    if (m_running >= 0)
        m_milliseconds[m_running] += std::chrono::duration<double, std::milli>(now - m_since).count();
    m_since = now;
}

int32_t FrameStages::enter(int32_t stage)
{
    closeInterval(Clock::now());
    const int32_t outer = m_running;
    m_running = stage;
    return outer;
}

void FrameStages::leave(int32_t outer)
{
    closeInterval(Clock::now());
    m_running = outer;
}
