/*
 * start() gives each stretch a range packed into one 64-bit word, and take() shrinks these words
 * by compare-and-exchange, without locks. Both ends share the word, so two takers meeting in the
 * middle cannot both get the last band.
 */
#include "raytracer/BandSchedule.h"

void BandSchedule::start(int32_t bands, int32_t takers)
{
    // Rounded up: 5 takers get 3 stretches, the last with a single taker.
    const int32_t count = (takers + 1) / 2;
    if (count > m_capacity)
    {
        m_stretches = std::make_unique<Stretch[]>(static_cast<size_t>(count));
        m_capacity = count;
    }
    m_count = count;
    for (int32_t s = 0; s < count; ++s)
    {
        // Each end equals the next stretch's first, so no band is lost: 10 bands in 3 stretches
        // give 0..3, 3..6 and 6..10, ends excluded.
        const int64_t first = static_cast<int64_t>(bands) * s / count;
        const int64_t end = static_cast<int64_t>(bands) * (s + 1) / count;
        m_stretches[s].range.store(pack(static_cast<uint32_t>(first), static_cast<uint32_t>(end)),
                                   std::memory_order_relaxed);
    }
}

BandSchedule::Taker BandSchedule::taker(int32_t index) const
{
    return Taker{index / 2, index % 2 == 1};
}

int32_t BandSchedule::takeFrom(Stretch& stretch, bool fromBottom)
{
    uint64_t range = stretch.range.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t first = static_cast<uint32_t>(range >> 32);
        const uint32_t end = static_cast<uint32_t>(range);
        if (first >= end)
            return -1;
        const uint64_t rest = fromBottom ? pack(first, end - 1) : pack(first + 1, end);
        // A failed exchange reloads range, so the next pass works from the current ends.
        if (stretch.range.compare_exchange_weak(range, rest, std::memory_order_relaxed))
            return static_cast<int32_t>(fromBottom ? end - 1 : first);
    }
}

int32_t BandSchedule::take(Taker& taker)
{
    for (;;)
    {
        if (taker.stretch < m_count)
        {
            const int32_t band = takeFrom(m_stretches[taker.stretch], taker.fromBottom);
            if (band >= 0)
                return band;
        }
        // This stretch is done: the one with the most bands left, from its bottom.
        int32_t most = 0;
        int32_t next = -1;
        // These counts may be stale by the time of the take; if the chosen stretch has emptied,
        // the outer loop searches again.
        for (int32_t s = 0; s < m_count; ++s)
        {
            const uint64_t range = m_stretches[s].range.load(std::memory_order_relaxed);
            const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(range)) -
                                 static_cast<int32_t>(static_cast<uint32_t>(range >> 32));
            if (left > most)
            {
                most = left;
                next = s;
            }
        }
        if (next < 0)
            return -1;
        taker = Taker{next, true};
    }
}
