/*
 * Drives a FrameQueue from both ends: a producer fills frames between beginFrame and endFrame and
 * pushes audio, while consumeAll takes items with next and hands each back with release. The tests
 * cover order and buffer reuse with two threads, cancel freeing a blocked producer, and close
 * letting queued items drain first.
 */
#include "capture/FrameQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{

// What the consumer saw, in order: a video frame as -(its first byte + 1), audio as the values.
std::vector<float> consumeAll(FrameQueue& queue, std::set<const uint8_t*>& buffers)
{
    std::vector<float> seen;
    while (true)
    {
        const uint8_t* frame = nullptr;
        const float* audio = nullptr;
        size_t count = 0;
        const FrameQueue::Item item = queue.next(frame, audio, count);
        if (item == FrameQueue::Item::End)
            break;
        if (item == FrameQueue::Item::Video)
        {
            buffers.insert(frame);
            // Frames become negative and the audio in these tests is positive, so one list shows
            // how both interleave. Byte 0 gives -1, which keeps it apart from silence.
            seen.push_back(-static_cast<float>(frame[0]) - 1.0f);
        }
        else
        {
            seen.insert(seen.end(), audio, audio + count);
        }
        // Comes after the frame byte or samples are copied, as the pointers from next refer to the
        // queue's own memory.
        queue.release();
    }
    return seen;
}

TEST(FrameQueue, ItemsComeOutInOrderThroughReusedBuffers)
{
    FrameQueue queue;
    queue.configure(16, 3, 10); // an audio ring smaller than some pushes
    std::set<const uint8_t*> buffers;
    std::vector<float> seen;
    // The consumer has to run alongside: 40 frames share 3 buffers, and pushes of 14 or 21 values
    // exceed the ring of 10. It alone touches buffers and seen until the join.
    std::thread consumer([&] { seen = consumeAll(queue, buffers); });

    std::vector<float> expected;
    // Counts on across pushes, so a lost, repeated or swapped sample changes the list.
    float next = 1.0f;
    for (int32_t i = 0; i < 40; ++i)
    {
        uint8_t* frame = queue.beginFrame();
        ASSERT_NE(frame, nullptr);
        frame[0] = static_cast<uint8_t>(i);
        queue.endFrame();
        expected.push_back(-static_cast<float>(i) - 1.0f);
        const size_t count = static_cast<size_t>(i % 4) * 7; // 0, 7, 14 or 21 values
        std::vector<float> audio;
        for (size_t k = 0; k < count; ++k)
            audio.push_back(next++);
        ASSERT_TRUE(queue.pushAudio(audio.data(), audio.size()));
        expected.insert(expected.end(), audio.begin(), audio.end());
    }
    queue.close();
    consumer.join();
    EXPECT_EQ(seen, expected);
    EXPECT_LE(buffers.size(), 3u);
    for (const uint8_t* buffer : buffers)
        EXPECT_TRUE(buffer == queue.frameBuffer(0) || buffer == queue.frameBuffer(1) || buffer == queue.frameBuffer(2));
}

TEST(FrameQueue, CancelReleasesAProducerWaitingForABuffer)
{
    FrameQueue queue;
    queue.configure(4, 2, 8);
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(queue.beginFrame(), nullptr);
        queue.endFrame();
    }
    // Both buffers are queued and nobody consumes: the next request can only return once
    // cancelled, and then with nothing.
    uint8_t* third = reinterpret_cast<uint8_t*>(1);
    bool audioAccepted = true;
    std::thread producer(
        [&]
        {
            third = queue.beginFrame();
            std::vector<float> audio(20, 0.5f); // more than the ring holds
            audioAccepted = queue.pushAudio(audio.data(), audio.size());
        });
    // May run before the producer reaches beginFrame or while it waits there; the outcome must be
    // the same.
    queue.cancel();
    producer.join();
    EXPECT_EQ(third, nullptr);
    EXPECT_FALSE(audioAccepted);
    const uint8_t* frame = nullptr;
    const float* audio = nullptr;
    size_t count = 0;
    // Unlike close, cancel drops the two frames still queued.
    EXPECT_EQ(queue.next(frame, audio, count), FrameQueue::Item::End);
    EXPECT_TRUE(queue.isCancelled());
}

TEST(FrameQueue, CloseDrainsWhatIsQueuedBeforeTheEnd)
{
    FrameQueue queue;
    queue.configure(4, 2, 8);
    uint8_t* frame = queue.beginFrame();
    frame[0] = 42;
    queue.endFrame();
    const float audio[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(queue.pushAudio(audio, 3));
    queue.close();
    std::set<const uint8_t*> buffers;
    EXPECT_EQ(consumeAll(queue, buffers), (std::vector<float>{-43.0f, 1.0f, 2.0f, 3.0f}));
    // Both buffers are free again by now, so it is the close that makes this return nullptr.
    EXPECT_EQ(queue.beginFrame(), nullptr);
}

} // namespace
