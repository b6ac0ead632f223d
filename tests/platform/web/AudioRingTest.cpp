/*
 * Exercises AudioRing's writing, taking, discarding and holding, and the counters that go with
 * them. The fixture writes numbered frames and takes them a quantum at a time, so the numbers that
 * come out show whether frames were lost, repeated or reordered. The last test sets the ring's
 * shared words directly to put its counts just below their 32-bit wrap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/web/portable/AudioRing.h"

namespace
{

constexpr int32_t kQuantum = 4; // the worklet's render quantum, shrunk

// A ring of 16 frames with frames numbered from 1 as written (left = n, right = -n), so that
// what is taken shows which frames were heard.
struct RingFixture : ::testing::Test
{
    AudioRing ring{16};
    // Numbering runs on across writes and discards within a test, and starts at 1 so that 0 can
    // only mean silence.
    int16_t next = 1;

    void writeFrames(int32_t count)
    {
        std::vector<int16_t> stereo;
        for (int32_t i = 0; i < count; ++i, ++next)
        {
            stereo.push_back(next);
            stereo.push_back(static_cast<int16_t>(-next));
        }
        ring.write(stereo.data(), count);
    }

    // The left samples of one quantum taken (0 for silence).
    std::vector<int16_t> take()
    {
        int16_t stereo[2 * kQuantum];
        ring.take(stereo, kQuantum);
        std::vector<int16_t> left;
        for (int32_t i = 0; i < kQuantum; ++i)
        {
            EXPECT_EQ(stereo[2 * i + 1], -stereo[2 * i]) << "the channels stay paired";
            left.push_back(stereo[2 * i]);
        }
        return left;
    }
};

using Frames = std::vector<int16_t>;

TEST_F(RingFixture, FramesComeOutInOrderAcrossTheWrapAndFullnessIsCounted)
{
    EXPECT_EQ(ring.freeFrames(), 16);
    writeFrames(12);
    EXPECT_EQ(ring.freeFrames(), 4);
    EXPECT_EQ(take(), (Frames{1, 2, 3, 4}));
    EXPECT_EQ(take(), (Frames{5, 6, 7, 8}));
    EXPECT_EQ(ring.freeFrames(), 12);
    writeFrames(12); // frames 13..24: 13..16 at the end, 17..24 from the start
    EXPECT_EQ(ring.freeFrames(), 0);
    // Four takes starting at 9, 13, 17 and 21 empty the ring; with the 8 frames taken earlier that
    // makes the 24 played.
    for (int16_t first = 9; first <= 21; first += 4)
        EXPECT_EQ(take(), (Frames{first, static_cast<int16_t>(first + 1), static_cast<int16_t>(first + 2),
                                  static_cast<int16_t>(first + 3)}));
    EXPECT_EQ(ring.playedFrames(), 24u);
    EXPECT_EQ(ring.underruns(), 0);
}

TEST_F(RingFixture, AShortRingIsAnUnderrunOnlyOnceSoundWasDue)
{
    EXPECT_EQ(take(), (Frames{0, 0, 0, 0})) << "nothing written yet: silence";
    EXPECT_EQ(ring.underruns(), 0) << "the start is no underrun";
    writeFrames(6);
    // Takes 1..4 and leaves 5 and 6, which the short take below must keep rather than play in
    // part.
    take();
    EXPECT_EQ(take(), (Frames{0, 0, 0, 0})) << "two frames left are not a quantum";
    EXPECT_EQ(ring.underruns(), 1);
    EXPECT_EQ(ring.playedFrames(), 4u) << "silence is not counted as played";
    writeFrames(2);
    EXPECT_EQ(take(), (Frames{5, 6, 7, 8})) << "nothing was lost by the underrun";
}

TEST_F(RingFixture, ADiscardDropsWhatIsQueuedAndTheClockGoesOnFromWhereItWas)
{
    writeFrames(12);
    take(); // 1..4 heard
    ring.discard();
    EXPECT_EQ(ring.freeFrames(), 16) << "the dropped frames are room at once";
    // The ring is empty here after sound has played, which would otherwise count as an underrun;
    // the discard is what excuses it.
    EXPECT_EQ(take(), (Frames{0, 0, 0, 0})) << "nothing after the discard yet";
    EXPECT_EQ(ring.underruns(), 0) << "the gap a discard leaves is no underrun";
    writeFrames(8); // 13..20
    EXPECT_EQ(take(), (Frames{13, 14, 15, 16}));
    EXPECT_EQ(ring.playedFrames(), 8u) << "the dropped frames 5..12 were never heard";
    EXPECT_EQ(ring.resumedAt(), 4u) << "the new sound began after 4 frames heard";
}

TEST_F(RingFixture, ADiscardBeforeTheConsumerLooksSkipsOverAWrap)
{
    writeFrames(14);
    for (int i = 0; i < 3; ++i)
        take();      // 1..12
    // Frames 13 and 14 are still queued, so these 10 bring the ring to 12 of 16 and leave just
    // enough room for the 4 written after the discard.
    writeFrames(10); // 15..24, wrapping
    ring.discard();
    writeFrames(4); // 25..28, written before the consumer saw the discard
    // The read position has to jump from 12 to 24, past the end of the 16-frame storage, and still
    // stop short of the new frames.
    EXPECT_EQ(take(), (Frames{25, 26, 27, 28}));
    EXPECT_EQ(ring.resumedAt(), 12u);
    EXPECT_EQ(ring.playedFrames(), 16u);
}

TEST_F(RingFixture, AHeldRingPlaysSilenceKeepsItsFramesAndCountsNothing)
{
    writeFrames(8);
    take();
    ring.hold(true);
    // Frames 5..8 are a full quantum ready to play, so this silence comes from the hold alone.
    EXPECT_EQ(take(), (Frames{0, 0, 0, 0}));
    EXPECT_EQ(ring.playedFrames(), 4u) << "a held ring stops the clock";
    EXPECT_EQ(ring.underruns(), 0);
    ring.hold(false);
    EXPECT_EQ(take(), (Frames{5, 6, 7, 8})) << "let go, it plays on from where it was";
}

TEST(AudioRingCounts, PositionsAndTheClockWrapAt32Bits)
{
    // Positions are counts that wrap: a ring near the top of the count works on across it.
    AudioRing ring(8);
    // All three positions must be equal for the ring to count as empty, hence 8 free frames below.
    ring.words()[AudioRing::kWritten].store(-4); // 2^32 - 4 frames so far
    ring.words()[AudioRing::kRead].store(-4);
    ring.words()[AudioRing::kDiscardTo].store(-4);
    ring.words()[AudioRing::kPlayed].store(-4);
    EXPECT_EQ(ring.freeFrames(), 8);
    const int16_t stereo[12] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    ring.write(stereo, 6);
    EXPECT_EQ(ring.freeFrames(), 2);
    int16_t out[12] = {};
    // Four of the six frames lie before the wrap and two after it, so the played count goes from
    // 2^32 - 4 to 2.
    ASSERT_TRUE(ring.take(out, 6));
    EXPECT_EQ(out[10], 6);
    EXPECT_EQ(ring.playedFrames(), 2u);
    EXPECT_EQ(ring.underruns(), 0);

    struct Case
    {
        uint32_t frames;
        int32_t rate;
        uint32_t ms;
    };
    // Milliseconds are rounded down: 128 frames at 44100 last 2.9 ms and give 2. The largest count
    // times 1000 exceeds 32 bits, so the product needs a wider type, and a rate of 0 must give 0
    // instead of dividing.
    const Case cases[] = {
        {44100, 44100, 1000}, {44099, 44100, 999}, {128, 44100, 2}, {0xFFFFFFFFu, 44100, 97391548u}, {5, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioRing::milliseconds(c.frames, c.rate), c.ms) << c.frames << " frames at " << c.rate;
}

} // namespace
