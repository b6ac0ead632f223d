#pragma once

#include <cstdint>

// The main loop's clock: the timeline time for a reading of the platform's tick counter. It
// runs with the ticks from where it was started, and can be held (pause), let go again, and
// set to another time (seek); ticks are compared as a signed 32-bit difference, so the wrap of
// the counter is harmless.
class TimelineClock
{
public:
    // The timeline is at startMs when the counter reads startTicks.
    TimelineClock(uint32_t startTicks, int32_t startMs) : m_startTicks(startTicks), m_offsetMs(startMs) {}

    int32_t time(uint32_t ticks) const
    {
        return m_paused ? m_heldMs : static_cast<int32_t>(ticks - m_startTicks) + m_offsetMs;
    }
    bool paused() const { return m_paused; }

    // Holds the time where it is at ticks; a held clock stays where it is.
    void pause(uint32_t ticks)
    {
        if (!m_paused)
        {
            m_heldMs = time(ticks);
            m_paused = true;
        }
    }
    // Runs on from the held time.
    void resume(uint32_t ticks)
    {
        if (m_paused)
        {
            m_paused = false;
            seek(m_heldMs, ticks);
        }
    }
    // The time becomes ms at ticks; a held clock stays held there.
    void seek(int32_t ms, uint32_t ticks)
    {
        m_heldMs = ms;
        m_offsetMs = ms - static_cast<int32_t>(ticks - m_startTicks);
    }

private:
    uint32_t m_startTicks;
    int32_t m_offsetMs;
    int32_t m_heldMs = 0;
    bool m_paused = false;
};
