#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Hands a frame's bands to the workers that trace them, so that each worker takes long runs of
// neighbouring bands (a worker that goes on to a neighbour keeps the row they share, traced)
// and none waits while another has bands left. The bands are cut into one stretch per two
// takers: one taker works down from a stretch's top, the other up from its bottom, until they
// meet; a taker whose stretch is done goes on up from the bottom of the stretch with the most
// bands left. Any number of takers may take at once; every band is taken exactly once.
class BandSchedule
{
public:
    // Where a taker takes its next band from.
    struct Taker
    {
        int32_t stretch = 0;
        bool fromBottom = false;
    };

    // A new frame of `bands` bands for `takers` takers (at least one each). Allocates only
    // when more stretches are needed than ever before. Not while bands are being taken.
    void start(int32_t bands, int32_t takers);
    // Taker `index`'s place to start from (0 .. takers - 1).
    Taker taker(int32_t index) const;
    // The next band for this taker, or -1 when every band is taken.
    int32_t take(Taker& taker);

private:
    // One stretch's bands not yet taken, first (upper 32 bits) .. end (lower 32 bits), on a
    // cache line of its own.
    struct alignas(64) Stretch
    {
        std::atomic<uint64_t> range{0};
    };
    static uint64_t pack(uint32_t first, uint32_t end) { return static_cast<uint64_t>(first) << 32 | end; }
    // Takes the top or bottom band left in the stretch; -1 when it is empty.
    int32_t takeFrom(Stretch& stretch, bool fromBottom);

    std::unique_ptr<Stretch[]> m_stretches;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
