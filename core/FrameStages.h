#pragma once

#include <chrono>
#include <cstdint>

// Where a frame's time goes, stage by stage: tracing the picture (on a display that composes
// it on the processor, the workers fill it as they trace), presenting the traced picture
// (uploading the composed image, or drawing the blocks as GL quads) and swapping the buffers
// (with a software GL driver this includes waiting for it to finish drawing). Whatever else the
// frame does (clearing, flares, text, fades, events) is the rest. Each stage adds the time of
// its own calls; the main loop owns them, lends them to the display, and takes the totals once
// a frame.
class FrameStages
{
public:
    enum Stage
    {
        Trace,
        Present,
        Swap,
        kStageCount
    };

    // Times one call: the time from construction to destruction goes to the stage, except
    // the time of timers nested inside it, which goes to theirs (presenting quads in the
    // middle of tracing counts as presenting). Null stages: nothing is timed.
    class Timer
    {
    public:
        Timer(FrameStages* stages, Stage stage) : m_stages(stages), m_outer(stages ? stages->enter(stage) : -1) {}
        ~Timer()
        {
            if (m_stages != nullptr)
                m_stages->leave(m_outer);
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

    private:
        FrameStages* m_stages;
        int32_t m_outer;
    };

    void add(Stage stage, double milliseconds) { m_milliseconds[stage] += milliseconds; }
    double milliseconds(Stage stage) const { return m_milliseconds[stage]; }
    // Starts a new frame: every stage back to 0.
    void reset();

    static const char* name(Stage stage);

private:
    using Clock = std::chrono::steady_clock;

    // Closes the running stage's interval and opens one for `stage`; returns the stage that
    // was running (-1 for none), which leave reopens.
    int32_t enter(int32_t stage);
    void leave(int32_t outer);
    void closeInterval(Clock::time_point now);

    double m_milliseconds[kStageCount] = {};
    int32_t m_running = -1;
    Clock::time_point m_since;
};
