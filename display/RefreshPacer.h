#pragma once

#include <cstdint>

// When to show frames so that at most one reaches the screen per refresh, as a buffer swap that
// waits for the screen's refresh shows them, for a window that cannot wait for it (SDL's window
// surface): the refreshes are ticks of the refresh interval from the first frame shown, and each
// frame is shown at the first tick that is not past and comes after the last frame's tick.
class RefreshPacer
{
public:
    // A screen refreshing refreshHz times a second (60 when not above 0).
    explicit RefreshPacer(int32_t refreshHz = 60);

    // A frame is ready at `now` (seconds on a steady clock): the seconds to wait before showing
    // it (0 for the first frame, which starts the ticks).
    double waitBeforeShowing(double now);
    double interval() const { return m_interval; }

private:
    double m_interval;
    double m_origin = 0.0;
    int64_t m_tick = -1; // the last frame's tick; -1 before the first frame
};
