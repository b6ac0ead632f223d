/*
 * Collects frame times while the demo runs and turns them into tables afterwards. record stores
 * each frame under its section until the reserved room is full, and adds stage times to running
 * sums, which have no such limit. print sorts the stored times for the first table and divides the
 * sums by their frame counts for the second, so the two tables can cover different numbers of
 * frames.
 */
#include "demo/FrameStatistics.h"

#include <algorithm>

#include "demo/TimelineSections.h"

namespace
{

// Value at fraction q (0..1) of sorted times, nearest rank.
float percentile(const std::vector<float>& sorted, double q)
{
    if (sorted.empty())
        return 0.0f;
    // Adding 0.999999 before truncation rounds up: for 10 times, q = 0.95 gives 10.499999, so rank
    // 10 and index 9. The clamp keeps the rank within 1 to the size.
    size_t rank = static_cast<size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

int32_t detailIndex(int32_t detail, int32_t supersample)
{
    // With more than one sample each way, only 2 x 2 at 1-pixel blocks has a kind of its own.
    if (supersample != 1)
        return detail == 1 && supersample == 2 ? 0 : -1;
    switch (detail)
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 8:
        return 4;
    default:
        return -1;
    }
}

} // namespace

FrameStatistics::FrameStatistics(size_t frames)
{
    m_frames.reserve(frames);
}

void FrameStatistics::record(int32_t t, double milliseconds, int32_t detail, const FrameStages* stages,
                             int32_t supersample)
{
    ++m_count;
    const int32_t section = TimelineSections::sectionOf(t);
    // Growth stops at the capacity, so push_back never reallocates in the middle of a run.
    if (m_frames.size() < m_frames.capacity())
        m_frames.push_back({section, detailIndex(detail, supersample), static_cast<float>(milliseconds)});
    if (stages == nullptr)
        return;
    // Each frame is added twice, to its section and to the last slot, which holds the whole run.
    for (Breakdown* b : {&m_breakdown[section], &m_breakdown[kSectionCount]})
    {
        ++b->frames;
        b->milliseconds += milliseconds;
        for (int32_t s = 0; s < FrameStages::kStageCount; ++s)
            b->stages[s] += stages->milliseconds(static_cast<FrameStages::Stage>(s));
    }
}

void FrameStatistics::printBreakdown(std::FILE* out, const char* name, const Breakdown& b)
{
    // Callers print only breakdowns with at least one frame, so the divisions below are by a
    // nonzero count.
    const double n = static_cast<double>(b.frames);
    // Starts as the full time and loses each stage: 20 ms with stages of 12 and 5 leaves 3.
    double rest = b.milliseconds;
    std::fprintf(out, "%-18s %7lld", name, static_cast<long long>(b.frames));
    for (double stage : b.stages)
    {
        std::fprintf(out, " %9.2f", stage / n);
        rest -= stage;
    }
    std::fprintf(out, " %9.2f\n", rest / n);
}

void FrameStatistics::printLine(std::FILE* out, const char* name, std::vector<float>& times,
                                const int32_t detailFrames[kDetailKinds]) const
{
    // Sorts the caller's vector in place; the percentiles need ascending order, and the last
    // element is then the worst time.
    std::sort(times.begin(), times.end());
    double total = 0.0;
    for (float ms : times)
        total += ms;
    // Frames over total time, not a mean of rates: 10 ms and 30 ms give 2000 / 40 = 50.
    const double fps = total > 0.0 ? 1000.0 * static_cast<double>(times.size()) / total : 0.0;
    std::fprintf(out, "%-18s %7zu %9.2f %9.2f %9.2f %8.1f", name, times.size(),
                 static_cast<double>(percentile(times, 0.5)), static_cast<double>(percentile(times, 0.95)),
                 static_cast<double>(times.empty() ? 0.0f : times.back()), fps);
    static const char* const kDetails[kDetailKinds] = {"ss 2x2", "1x1", "2x2", "4x4", "8x8"};
    bool first = true;
    for (int i = 0; i < kDetailKinds; ++i)
    {
        if (detailFrames[i] > 0)
        {
            // Shares are of all the times on this line, so frames of unknown detail leave the sum
            // below 100%. With no times all counts are zero and this division is not reached.
            std::fprintf(out, "%s%s %.0f%%", first ? "   " : ", ", kDetails[i],
                         100.0 * detailFrames[i] / static_cast<double>(times.size()));
            first = false;
        }
    }
    std::fprintf(out, "\n");
}

void FrameStatistics::print(std::FILE* out) const
{
    std::fprintf(out, "%-18s %7s %9s %9s %9s %8s   %s\n", "section", "frames", "median ms", "p95 ms", "worst ms", "fps",
                 "detail");
    std::vector<float> times;
    times.reserve(m_frames.size());
    int32_t allDetails[kDetailKinds] = {};
    for (int32_t section = 0; section < kSectionCount; ++section)
    {
        times.clear();
        int32_t details[kDetailKinds] = {};
        for (const Frame& f : m_frames)
        {
            if (f.section != section)
                continue;
            times.push_back(f.milliseconds);
            // -1 marks an unknown detail: the frame's time counts, but no kind does.
            const int32_t d = f.detail;
            if (d >= 0)
            {
                ++details[d];
                ++allDetails[d];
            }
        }
        if (!times.empty())
            printLine(out, TimelineSections::name(section), times, details);
    }
    // Gathered afresh, because a median of the whole run cannot be derived from the sections'
    // medians.
    times.clear();
    for (const Frame& f : m_frames)
        times.push_back(f.milliseconds);
    printLine(out, "whole run", times, allDetails);

    if (m_breakdown[kSectionCount].frames == 0)
        return;
    std::fprintf(out, "\nmean ms per frame by stage\n%-18s %7s", "section", "frames");
    for (int32_t s = 0; s < FrameStages::kStageCount; ++s)
        std::fprintf(out, " %9s", FrameStages::name(static_cast<FrameStages::Stage>(s)));
    std::fprintf(out, " %9s\n", "rest");
    for (int32_t section = 0; section < kSectionCount; ++section)
    {
        if (m_breakdown[section].frames > 0)
            printBreakdown(out, TimelineSections::name(section), m_breakdown[section]);
    }
    printBreakdown(out, "whole run", m_breakdown[kSectionCount]);
}
