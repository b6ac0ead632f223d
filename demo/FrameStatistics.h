#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Frame times of a run, by timeline section (the intro, each title card and scene, the credits,
// the final fade): frames, median, 95th percentile and worst frame time, frames per second.
// Room for the frames is reserved up front; recording a frame allocates nothing.
class FrameStatistics
{
public:
    static constexpr int32_t kSectionCount = 2 * 6 + 3;

    // Reserves room for `frames` frames (later ones are counted in the totals only).
    explicit FrameStatistics(size_t frames = 400000);

    // A frame shown at timeline time t that took `milliseconds` since the previous one, drawn at
    // the finest block size `detail` (1, 2, 4 or 8 pixels; 0 when not known).
    void record(int32_t t, double milliseconds, int32_t detail = 0);

    // The section a timeline time belongs to, and its name ("intro", "title SheepWorld",
    // "SheepWorld", ..., "credits", "final fade").
    static int32_t sectionOf(int32_t t);
    static const char* sectionName(int32_t section);

    // The table: one line per section that had frames, then the whole run.
    void print(std::FILE* out) const;

    int64_t frameCount() const { return m_count; }

private:
    struct Frame
    {
        int32_t section;
        int32_t detail;
        float milliseconds;
    };
    void printLine(std::FILE* out, const char* name, std::vector<float>& times, const int32_t detailFrames[4]) const;

    std::vector<Frame> m_frames;
    int64_t m_count = 0;
};
