#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The hand-over between a producer of pictures and sound and the thread that encodes them. A
// fixed set of frame buffers and a ring of audio samples, both allocated by configure(), are
// reused for the whole run; items come out in the order they went in. The producer waits while
// every frame buffer is in use (or the audio ring is full); close() lets the consumer drain
// what is queued, cancel() releases everyone at once.
class FrameQueue
{
public:
    enum class Item
    {
        Video,
        Audio,
        End,
    };

    // frameBytes per frame buffer, frameSlots buffers, audioSamples values in the audio ring.
    void configure(size_t frameBytes, int32_t frameSlots, size_t audioSamples);

    // Producer: a free frame buffer to fill (waits for one), or nullptr once cancelled.
    uint8_t* beginFrame();
    // Producer: queues the buffer beginFrame() gave.
    void endFrame();
    // Producer: queues `count` audio values (waits for room). False once cancelled.
    bool pushAudio(const float* samples, size_t count);
    // Producer: no more items; the consumer gets End after the queued ones.
    void close();

    // Consumer: waits for the next item. Video: `frame` is the buffer. Audio: `audio` points at
    // `count` values (one queued push may come in several parts). End: closed and drained, or
    // cancelled.
    Item next(const uint8_t*& frame, const float*& audio, size_t& count);
    // Consumer: done with the item next() gave; its buffer or samples are free again.
    void release();
    // Either side: stop; waiting producers return, the consumer gets End.
    void cancel();

    bool isCancelled() const;
    size_t frameBytes() const { return m_frameBytes; }
    int32_t frameSlots() const { return static_cast<int32_t>(m_frames.size()); }
    // Buffer i of the pool (for checking that buffers are reused).
    const uint8_t* frameBuffer(int32_t i) const { return m_frames[static_cast<size_t>(i)].data(); }

private:
    struct Command
    {
        Item kind = Item::End;
        size_t value = 0; // Video: the buffer index; Audio: how many values
    };

    bool commandsFull() const { return m_commandCount == m_commands.size(); }
    void pushCommand(Item kind, size_t value);

    mutable std::mutex m_mutex;
    std::condition_variable m_producerWake;
    std::condition_variable m_consumerWake;

    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<int32_t> m_freeFrames; // a stack of free buffer indices
    int32_t m_filling = -1;            // the buffer the producer holds

    std::vector<float> m_audio;
    size_t m_audioRead = 0;
    size_t m_audioUsed = 0;

    std::vector<Command> m_commands; // a ring
    size_t m_commandHead = 0;
    size_t m_commandCount = 0;

    Item m_taken = Item::End; // what the consumer holds
    size_t m_takenCount = 0;

    size_t m_frameBytes = 0;
    bool m_closed = false;
    bool m_cancelled = false;
};
