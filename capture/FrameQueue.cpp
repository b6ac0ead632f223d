/*
 * Passes filled frame buffers and audio samples from a producer to a consumer as one ordered ring
 * of commands guarded by m_mutex. A video command carries a buffer index and an audio command a
 * sample count, while the data itself stays in m_frames and m_audio. configure() has to run first;
 * then each beginFrame() is paired with endFrame(), and each item from next() with release(),
 * which frees the space and wakes the producer. close() lets queued commands drain, while cancel()
 * ends the waits on both sides.
 */
#include "capture/FrameQueue.h"

#include <algorithm>
#include <cstring>

void FrameQueue::configure(size_t frameBytes, int32_t frameSlots, size_t audioSamples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least one buffer here, and at least one audio sample below, keep the ring arithmetic from
    // dividing by zero.
    frameSlots = std::max(frameSlots, 1);
    m_frameBytes = frameBytes;
    m_frames.assign(static_cast<size_t>(frameSlots), std::vector<uint8_t>(frameBytes));
    m_freeFrames.clear();
    m_freeFrames.reserve(m_frames.size());
    // Pushed in descending order, so index 0 ends on top of the stack and is handed out first.
    for (int32_t i = frameSlots - 1; i >= 0; --i)
        m_freeFrames.push_back(i);
    m_filling = -1;
    m_audio.assign(std::max<size_t>(audioSamples, 1), 0.0f);
    m_audioRead = 0;
    m_audioUsed = 0;
    // Video commands are bounded by the buffers, and audio pushes next to each other merge,
    // so this ring never fills.
    m_commands.assign(2 * m_frames.size() + 2, Command{});
    m_commandHead = 0;
    m_commandCount = 0;
    m_taken = Item::End;
    m_takenCount = 0;
    m_closed = false;
    m_cancelled = false;
}

// The caller holds m_mutex. Audio behind audio only raises the tail's count: pushes of 300 and 200
// become one command of 500. This works even while the consumer reads the first 300, since
// release() subtracts just what was taken.
void FrameQueue::pushCommand(Item kind, size_t value)
{
    if (kind == Item::Audio && m_commandCount > 0)
    {
        Command& last = m_commands[(m_commandHead + m_commandCount - 1) % m_commands.size()];
        if (last.kind == Item::Audio)
        {
            last.value += value;
            return;
        }
    }
    m_commands[(m_commandHead + m_commandCount) % m_commands.size()] = Command{kind, value};
    ++m_commandCount;
}

uint8_t* FrameQueue::beginFrame()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_producerWake.wait(lock, [this] { return m_cancelled || m_closed || (!m_freeFrames.empty() && !commandsFull()); });
    if (m_cancelled || m_closed)
        return nullptr;
    // The index is now in neither the free stack nor the ring, so the producer can fill the buffer
    // without the lock. m_filling remembers a single buffer, so endFrame() must come before the
    // next beginFrame().
    m_filling = m_freeFrames.back();
    m_freeFrames.pop_back();
    return m_frames[static_cast<size_t>(m_filling)].data();
}

void FrameQueue::endFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_filling < 0)
            return;
        if (m_cancelled)
        {
            m_freeFrames.push_back(m_filling);
        }
        else
        {
            pushCommand(Item::Video, static_cast<size_t>(m_filling));
        }
        m_filling = -1;
    }
    m_consumerWake.notify_one();
}

bool FrameQueue::pushAudio(const float* samples, size_t count)
{
    while (count > 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_producerWake.wait(lock, [this]
                            { return m_cancelled || m_closed || (m_audioUsed < m_audio.size() && !commandsFull()); });
        if (m_cancelled || m_closed)
            return false;
        const size_t room = m_audio.size() - m_audioUsed;
        const size_t part = std::min(count, room);
        const size_t write = (m_audioRead + m_audioUsed) % m_audio.size();
        // The copy splits where the ring wraps: with 10 slots, read at 6 and 2 used, 5 samples
        // start at slot 8, so 2 go there and 3 to slot 0.
        const size_t first = std::min(part, m_audio.size() - write);
        std::memcpy(&m_audio[write], samples, first * sizeof(float));
        std::memcpy(&m_audio[0], samples + first, (part - first) * sizeof(float));
        m_audioUsed += part;
        pushCommand(Item::Audio, part);
        samples += part;
        count -= part;
        lock.unlock();
        m_consumerWake.notify_one();
    }
    return true;
}

void FrameQueue::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_consumerWake.notify_all();
    m_producerWake.notify_all();
}

void FrameQueue::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_consumerWake.notify_all();
    m_producerWake.notify_all();
}

bool FrameQueue::isCancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

FrameQueue::Item FrameQueue::next(const uint8_t*& frame, const float*& audio, size_t& count)
{
    frame = nullptr;
    audio = nullptr;
    count = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_consumerWake.wait(lock, [this] { return m_cancelled || m_commandCount > 0 || m_closed; });
    if (m_cancelled || m_commandCount == 0)
    {
        m_taken = Item::End;
        return Item::End;
    }
    const Command& head = m_commands[m_commandHead];
    m_taken = head.kind;
    if (head.kind == Item::Video)
    {
        frame = m_frames[head.value].data();
        m_takenCount = head.value;
    }
    else
    {
        // Only the contiguous stretch is handed out: with 10 slots, read at 8 and 5 queued, the
        // consumer gets 2 values, then 3.
        count = std::min(head.value, m_audio.size() - m_audioRead);
        audio = &m_audio[m_audioRead];
        m_takenCount = count;
    }
    return m_taken;
}

void FrameQueue::release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_taken == Item::End)
            return;
        Command& head = m_commands[m_commandHead];
        if (m_taken == Item::Video)
        {
            m_freeFrames.push_back(static_cast<int32_t>(m_takenCount));
            head.value = 0;
        }
        else
        {
            m_audioRead = (m_audioRead + m_takenCount) % m_audio.size();
            m_audioUsed -= m_takenCount;
            head.value -= m_takenCount;
        }
        // A partly read audio command stays at the head, so the following next() continues it
        // before any later picture.
        if (m_taken == Item::Video || head.value == 0)
        {
            m_commandHead = (m_commandHead + 1) % m_commands.size();
            --m_commandCount;
        }
        m_taken = Item::End;
    }
    m_producerWake.notify_all();
}
