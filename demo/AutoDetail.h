#pragma once

#include <cstdint>

// Picks the renderer's finest block size (1, 2, 4 or 8 pixels) frame by frame so that frames
// keep within the screen's refresh interval: coarser when recent frames run over it, finer when
// they leave plenty of room. To keep the picture from flickering between settings it changes at
// most once a second and by one setting at a time, and the band between "too slow" and "room to
// spare" is wide.
//
// With supersampling offered, the ladder has one step finer than 1-pixel blocks: 2 x 2 samples
// per pixel. It costs about four times as much, so it is taken only when frames leave far more
// room, and once it has been left for being slow, only when the cost it was seen to add would
// still fit. A ladder with supersampling judges a frame by its time outside the buffer swap,
// where a swap synchronised with the screen waits for the refresh whatever the frame cost.
class AutoDetail
{
public:
    // `targetMs`: the refresh interval (16.7 ms at 60 Hz); starts at `startDetail`, with one
    // sample per pixel.
    explicit AutoDetail(double targetMs, int32_t startDetail = 1, bool supersampling = false);

    // A frame took `frameMs` (of which `swapMs` in the buffer swap) and ended `nowMs` after the
    // start; returns the detail for the next frame.
    int32_t update(double frameMs, double nowMs, double swapMs = 0.0);

    int32_t detail() const { return m_detail; }
    // Samples per pixel each way for the next frame: kSupersample on the finest step, else 1.
    int32_t supersample() const { return m_supersample; }

    // Recent frames slower than this part of the target make the detail coarser, faster than
    // kFinerBelow make it finer (a finer setting costs up to twice as much).
    static constexpr double kCoarserAbove = 1.0;
    static constexpr double kFinerBelow = 0.45;
    static constexpr double kMinimumIntervalMs = 1000.0;
    // The finest step's samples per pixel each way, what it is first expected to cost over
    // 1-pixel blocks, and the part of the target its frames are expected to fill at most.
    static constexpr int32_t kSupersample = 2;
    static constexpr double kSupersampleCost = 4.0;
    static constexpr double kSupersampleFill = 0.8;

private:
    void changed(double nowMs);

    double m_targetMs;
    int32_t m_detail;
    bool m_supersampling;
    int32_t m_supersample = 1;
    double m_supersampleCost = kSupersampleCost; // a supersampled frame's time over a 1-pixel one
    double m_averageBefore = 0.0;                // the 1-pixel frames' average when supersampling began
    double m_averageMs = 0.0;                    // smoothed frame time
    bool m_haveAverage = false;
    double m_lastChangeMs = 0.0;
};
