#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "music/AudioOutput.h"

// The browser's sound card: a worker thread pulls 16-bit stereo frames from the mixing function
// into a ring buffer in the page's shared memory, and the page's AudioWorklet plays them from
// there, counting every frame it plays. That count is the demo's clock (playedMilliseconds), so
// the picture follows the music heard and the two cannot drift. The worklet counts the
// render quanta it found the ring short (underruns).
class WebAudioOutput : public AudioOutput
{
public:
    // Frames the ring holds: the most the mixer runs ahead of what is heard (0.37 s at 44.1 kHz).
    // Headless Chromium's audio sink takes its frames in bursts: 4096 frames ran short about 8
    // times a second on a loaded machine, 8192 once in 10 s, this size never.
    static constexpr int32_t kRingFrames = 16384;

    WebAudioOutput() = default;
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    int deviceCount() override;
    std::string deviceName(int index) override;
    int open(const char* device, int rate, int blockFrames, MixFunction mix, void* user) override;
    void close() override;
    bool isOpen() const override { return m_running.load(); }
    void lock() override;
    void unlock() override;

    // Stops (hidden page) or resumes the playing; the clock stands still meanwhile.
    void setPaused(bool paused);
    // Milliseconds of sound played since open, wrapping after 2^32 ms.
    uint32_t playedMilliseconds() const;
    int32_t underruns() const;

private:
    // The words the worklet shares with the mixer, in this order.
    enum Control
    {
        kWritten,   // frames written into the ring since open (the mixer moves it)
        kPlayed,    // frames played since open (the worklet moves it)
        kUnderruns, // render quanta the worklet found the ring short
        kControlWords
    };

    void mixLoop();

    std::vector<int16_t> m_ring;  // kRingFrames interleaved stereo frames
    std::vector<int16_t> m_block; // one mixed block before it goes into the ring
    // Lock-free 32-bit words, which the worklet reads and writes with Atomics at the same addresses.
    std::atomic<int32_t> m_control[kControlWords] = {};
    int m_rate = 0;
    int m_blockFrames = 0;
    MixFunction m_mix = nullptr;
    void* m_user = nullptr;
    std::mutex m_mixing;
    std::atomic<bool> m_running{false};
    std::thread m_mixer;
};
