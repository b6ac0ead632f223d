#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo/TimelineSections.h"
#include "core/FrameStages.h"

// Frame times of a run, by timeline section (the intro, each title card and scene, the credits,
// the final fade): frames, median, 95th percentile and worst frame time, frames per second;
// and where the time went: the mean time per frame of each stage (FrameStages) and of the rest.
// Room for the frames is reserved up front; recording a frame allocates nothing.
class FrameStatistics
{
public:
    static constexpr int32_t kSectionCount = TimelineSections::kCount;

    // Reserves room for `frames` frames (later ones are counted in the totals only).
    explicit FrameStatistics(size_t frames = 400000);

    // A frame shown at timeline time t that took `milliseconds` since the previous one, drawn at
    // the finest block size `detail` (1, 2, 4 or 8 pixels; 0 when not known) with `supersample`
    // x `supersample` samples per pixel (2 x 2 at 1-pixel blocks shows as "ss 2x2").
    // With stages, their times count towards the section's breakdown.
    void record(int32_t t, double milliseconds, int32_t detail = 0, const FrameStages* stages = nullptr,
                int32_t supersample = 1);

    // The settings the detail column tells apart, finest first.
    static constexpr int32_t kDetailKinds = 5;

    // The table: one line per section that had frames, then the whole run; then, when stage
    // times were recorded, the breakdown in the same order.
    void print(std::FILE* out) const;

    int64_t frameCount() const { return m_count; }

private:
    struct Frame
    {
        int32_t section;
        int32_t detail; // index in the detail column's kinds; -1 when not known
        float milliseconds;
    };
    void printLine(std::FILE* out, const char* name, std::vector<float>& times,
                   const int32_t detailFrames[kDetailKinds]) const;

    // Sums over the frames recorded with stage times, per section and for the whole run.
    struct Breakdown
    {
        int64_t frames = 0;
        double milliseconds = 0.0;
        double stages[FrameStages::kStageCount] = {};
    };
    static void printBreakdown(std::FILE* out, const char* name, const Breakdown& b);

    std::vector<Frame> m_frames;
    int64_t m_count = 0;
    Breakdown m_breakdown[kSectionCount + 1]; // the last: the whole run
};
