/*
 * Runs a mixer thread that fills a ring of stereo frames, which the page's audio code drains. The
 * two sides meet only in the ring and the control words, whose written and played counts give the
 * fill level by subtraction. open() zeroes those words before either side starts, and close()
 * joins the mixer before it stops the page's side.
 */
#include "web/WebAudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the worklet shares the control words as plain 32-bit integers");

WebAudioOutput::~WebAudioOutput()
{
    close();
}

int WebAudioOutput::deviceCount()
{
    return 1;
}

std::string WebAudioOutput::deviceName(int index)
{
    return index == 0 ? "Web Audio" : "";
}

int WebAudioOutput::open(const char*, int rate, int blockFrames, MixFunction mix, void* user)
{
    close();
    if (rate <= 0 || blockFrames <= 0 || mix == nullptr)
        return 0;
    m_rate = rate;
    // At most 4096 frames, so the ring holds at least four blocks; the caller gets the size
    // actually used.
    m_blockFrames = std::min(blockFrames, kRingFrames / 4);
    m_mix = mix;
    m_user = user;
    m_ring.assign(static_cast<size_t>(kRingFrames) * 2, 0);
    m_block.assign(static_cast<size_t>(m_blockFrames) * 2, 0);
    for (std::atomic<int32_t>& w : m_control)
        w.store(0);
    const int started =
        MAIN_THREAD_EM_ASM_INT({ return Module.quorvinalAudio ? Module.quorvinalAudio.start($0, $1, $2, $3) : 0; },
                               m_ring.data(), kRingFrames, static_cast<void*>(m_control), rate);
    if (!started)
        return 0;
    m_running.store(true);
    m_mixer = std::thread(&WebAudioOutput::mixLoop, this);
    return m_blockFrames;
}

void WebAudioOutput::close()
{
    // The exchange makes repeated calls harmless and also tells mixLoop() to end.
    if (!m_running.exchange(false))
        return;
    m_mixer.join();
    MAIN_THREAD_EM_ASM({
        if (Module.quorvinalAudio)
            Module.quorvinalAudio.stop();
    });
}

void WebAudioOutput::lock()
{
    // Holds off the next mix call, since mixLoop() takes the same mutex around it.
    m_mixing.lock();
}

void WebAudioOutput::unlock()
{
    m_mixing.unlock();
}

void WebAudioOutput::setPaused(bool paused)
{
    if (!m_running.load())
        return;
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            if (Module.quorvinalAudio)
                Module.quorvinalAudio.pause($0);
        },
        paused ? 1 : 0);
}

uint32_t WebAudioOutput::playedMilliseconds() const
{
    const uint32_t frames = static_cast<uint32_t>(m_control[kPlayed].load());
    // In 32 bits the product would overflow after 4,294,967 frames, about 97 s at 44.1 kHz.
    return m_rate > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(frames) * 1000u / static_cast<uint32_t>(m_rate))
                      : 0u;
}

int32_t WebAudioOutput::underruns() const
{
    return m_control[kUnderruns].load();
}

void WebAudioOutput::mixLoop()
{
    const uint32_t ringFrames = kRingFrames;
    while (m_running.load())
    {
        const uint32_t written = static_cast<uint32_t>(m_control[kWritten].load());
        const uint32_t played = static_cast<uint32_t>(m_control[kPlayed].load());
        // Unsigned subtraction survives counter wrap: written 5 and played 4294967295 give 6
        // frames waiting.
        if (written - played + static_cast<uint32_t>(m_blockFrames) > ringFrames)
        {
            // The ring is full: the worklet takes 128 frames every 2.9 ms at 44.1 kHz.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(m_mixing);
            m_mix(m_user, m_block.data(), m_blockFrames);
        }
        // Into the ring, wrapping at its end; the worklet reads only below kWritten.
        const uint32_t at = written % ringFrames;
        // With at = 16000 and a block of 1024, 384 frames fit before the end and 640 go to the
        // start.
        const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(m_blockFrames), ringFrames - at);
        std::memcpy(&m_ring[at * 2], m_block.data(), first * 2 * sizeof(int16_t));
        std::memcpy(m_ring.data(), m_block.data() + first * 2, (m_blockFrames - first) * 2 * sizeof(int16_t));
        // Stored after both copies, so the new count never covers frames not yet in the ring.
        m_control[kWritten].store(static_cast<int32_t>(written + static_cast<uint32_t>(m_blockFrames)));
    }
}
