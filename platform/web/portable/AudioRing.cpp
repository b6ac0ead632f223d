/*
 * Passes stereo frames from a writer to a reader through a ring, coordinated by atomic control
 * words instead of a lock. Positions count frames, run on past the ring's length and wrap at 32
 * bits; the remainder by m_frames gives the slot. write, discard and hold serve the writing side,
 * and take alone moves the read position.
 */
#include "platform/web/portable/AudioRing.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the worklet shares the control words as plain 32-bit integers");

namespace
{

// a - b as a signed distance between two wrapping positions.
int32_t distance(uint32_t a, uint32_t b)
{
    // Correct across the wrap while the two lie less than 2^31 apart: 5 against 0xFFFFFFFE gives
    // 7.
    return static_cast<int32_t>(a - b);
}

} // namespace

AudioRing::AudioRing(int32_t frames) : m_frames(frames), m_samples(static_cast<size_t>(frames) * 2, 0) {}

uint32_t AudioRing::readFrom() const
{
    const uint32_t read = static_cast<uint32_t>(m_words[kRead].load());
    const uint32_t discardTo = static_cast<uint32_t>(m_words[kDiscardTo].load());
    return distance(discardTo, read) > 0 ? discardTo : read;
}

int32_t AudioRing::freeFrames() const
{
    const uint32_t written = static_cast<uint32_t>(m_words[kWritten].load());
    // Discarded frames count as free even before take has skipped them.
    return m_frames - distance(written, readFrom());
}

// count must fit in freeFrames(), or frames still unread are overwritten.
void AudioRing::write(const int16_t* stereo, int32_t count)
{
    const uint32_t written = static_cast<uint32_t>(m_words[kWritten].load());
    const uint32_t at = written % static_cast<uint32_t>(m_frames);
    // In a ring of 1024 with at = 1000, 100 frames split into 24 at the end and 76 at the start.
    const int32_t first = std::min(count, m_frames - static_cast<int32_t>(at));
    std::memcpy(&m_samples[at * 2], stereo, static_cast<size_t>(first) * 2 * sizeof(int16_t));
    std::memcpy(m_samples.data(), stereo + first * 2, static_cast<size_t>(count - first) * 2 * sizeof(int16_t));
    // Stored last, so a reader that sees the new position also finds the samples.
    m_words[kWritten].store(static_cast<int32_t>(written + static_cast<uint32_t>(count)));
}

void AudioRing::discard()
{
    m_words[kDiscardTo].store(m_words[kWritten].load());
}

void AudioRing::hold(bool held)
{
    m_words[kHeld].store(held ? 1 : 0);
}

bool AudioRing::take(int16_t* stereo, int32_t count)
{
    uint32_t read = static_cast<uint32_t>(m_words[kRead].load());
    const uint32_t discardTo = static_cast<uint32_t>(m_words[kDiscardTo].load());
    if (distance(discardTo, read) > 0)
    {
        read = discardTo;
        m_words[kRead].store(static_cast<int32_t>(read));
    }
    const uint32_t written = static_cast<uint32_t>(m_words[kWritten].load());
    if (held() || distance(written, read) < count)
    {
        std::fill(stereo, stereo + count * 2, int16_t{0});
        // Silence before the first frame after a discard is not an underrun.
        if (!held() && read != discardTo)
            m_words[kUnderruns].fetch_add(1);
        return false;
    }
    const uint32_t played = static_cast<uint32_t>(m_words[kPlayed].load());
    if (read == discardTo)
        m_words[kResumedAt].store(static_cast<int32_t>(played));
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t at = (read + static_cast<uint32_t>(i)) % static_cast<uint32_t>(m_frames);
        stereo[2 * i] = m_samples[2 * at];
        stereo[2 * i + 1] = m_samples[2 * at + 1];
    }
    m_words[kRead].store(static_cast<int32_t>(read + static_cast<uint32_t>(count)));
    m_words[kPlayed].store(static_cast<int32_t>(played + static_cast<uint32_t>(count)));
    return true;
}

uint32_t AudioRing::milliseconds(uint32_t frames, int32_t rate)
{
    // In 32 bits frames * 1000 would overflow after 4294967 frames, about 97 seconds at 44100.
    return rate > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(frames) * 1000u / static_cast<uint32_t>(rate)) : 0u;
}
