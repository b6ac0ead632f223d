#pragma once

#include <cstdint>

// Picks the renderer's finest block size (1, 2, 4 or 8 pixels) frame by frame so that frames
// keep within the screen's refresh interval: coarser when recent frames run over it, finer when
// they leave plenty of room. To keep the picture from flickering between settings it changes at
// most once a second and by one setting at a time, and the band between "too slow" and "room to
// spare" is wide.
class AutoDetail
{
public:
    // `targetMs`: the refresh interval (16.7 ms at 60 Hz); starts at the finest setting.
    explicit AutoDetail(double targetMs, int32_t startDetail = 1);

    // A frame took `frameMs` and ended `nowMs` after the start; returns the detail for the next
    // frame.
    int32_t update(double frameMs, double nowMs);

    int32_t detail() const { return m_detail; }

    // Recent frames slower than this part of the target make the detail coarser, faster than
    // kFinerBelow make it finer (a finer setting costs up to twice as much).
    static constexpr double kCoarserAbove = 1.0;
    static constexpr double kFinerBelow = 0.45;
    static constexpr double kMinimumIntervalMs = 1000.0;

private:
    double m_targetMs;
    int32_t m_detail;
    double m_averageMs = 0.0; // smoothed frame time
    bool m_haveAverage = false;
    double m_lastChangeMs = 0.0;
};
