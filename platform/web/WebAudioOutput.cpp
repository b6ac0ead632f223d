/*
 * Feeds the page's audio player from a mixing thread through the shared ring. open starts the
 * player first and then the thread, and close ends them in the opposite order. m_running is both
 * the open state and the thread's loop condition, while m_mixing keeps callers of lock out of a
 * block being mixed.
 */
#include "platform/web/WebAudioOutput.h"

#include <algorithm>
#include <chrono>

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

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
    // Joins an earlier mixing thread first: assigning over a std::thread that is still joinable
    // ends the program.
    close();
    if (rate <= 0 || blockFrames <= 0 || mix == nullptr)
        return 0;
    m_rate = rate;
    // A block is at most 16384 / 4 = 4096 frames. A request for 8192 therefore gives 4096, which
    // the return value tells the caller.
    m_blockFrames = std::min(blockFrames, kRingFrames / 4);
    m_mix = mix;
    m_user = user;
    m_block.assign(static_cast<size_t>(m_blockFrames) * 2, 0);
    const int started =
        MAIN_THREAD_EM_ASM_INT({ return Module.quorvinalAudio ? Module.quorvinalAudio.start($0, $1, $2, $3) : 0; },
                               m_ring.samples(), kRingFrames, static_cast<void*>(m_ring.words()), rate);
    if (!started)
        return 0;
    // Set before the thread starts, since mixLoop leaves as soon as it reads false.
    m_running.store(true);
    m_mixer = std::thread(&WebAudioOutput::mixLoop, this);
    return m_blockFrames;
}

void WebAudioOutput::close()
{
    // The exchange makes a repeated close do nothing. Do not call close while holding lock: the
    // mixer may be waiting for that mutex, and the join would never end.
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
    m_mixing.lock();
}

void WebAudioOutput::unlock()
{
    m_mixing.unlock();
}

void WebAudioOutput::discardQueued()
{
    m_ring.discard();
}

void WebAudioOutput::hold(bool held)
{
    m_ring.hold(held);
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

uint32_t WebAudioOutput::playedMilliseconds(uint32_t frames) const
{
    return AudioRing::milliseconds(frames, m_rate);
}

void WebAudioOutput::mixLoop()
{
    while (m_running.load())
    {
        {
            // Mixed and written under the lock, so that a discard or a hold made under it
            // never lands between the two.
            std::lock_guard<std::mutex> guard(m_mixing);
            if (!m_ring.held() && m_ring.freeFrames() >= m_blockFrames)
            {
                m_mix(m_user, m_block.data(), m_blockFrames);
                m_ring.write(m_block.data(), m_blockFrames);
                // Tries again at once without sleeping, so an empty ring fills quickly; the lock
                // is released between blocks.
                continue;
            }
        }
        // Full or held: the worklet takes 128 frames every 2.9 ms at 44.1 kHz.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}
