#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo/SoundSystemCredit.h"
#include "music/AudioOutput.h"
#include "platform/web/portable/AudioRing.h"

// The browser's sound card: a worker thread pulls 16-bit stereo frames from the mixing function
// into an AudioRing in the page's shared memory, and the page's AudioWorklet plays them from
// there, counting every frame it plays. That count is the demo's clock (playedMilliseconds):
// the frames heard, not those queued, so the picture follows the music heard. A started or
// moved song drops what is queued (discardQueued) and a pause holds it (hold), so that both
// are heard at once and the clock and the song stay together.
class WebAudioOutput : public AudioOutput
{
public:
    // Frames the ring holds: the most the mixer runs ahead of what is heard (0.37 s at 44.1 kHz).
    // Headless Chromium's audio sink takes its frames in bursts: 4096 frames ran short about 8
    // times a second on a loaded machine, 8192 once in 10 s, this size never.
    static constexpr int32_t kRingFrames = 16384;
    // What the credits say plays the music.
    static constexpr SoundSystemCredit kCredit{"libopenmpt on Web Audio", "https://www.w3.org/TR/webaudio/"};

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
    void discardQueued() override;
    void hold(bool held) override;

    // Stops (hidden page) or resumes the playing; the clock stands still meanwhile.
    void setPaused(bool paused);
    // Frames of sound heard since open, wrapping after 2^32, and the milliseconds of a count.
    uint32_t playedFrames() const { return m_ring.playedFrames(); }
    uint32_t playedMilliseconds(uint32_t frames) const;
    int32_t underruns() const { return m_ring.underruns(); }

private:
    void mixLoop();

    AudioRing m_ring{kRingFrames};
    std::vector<int16_t> m_block; // one mixed block before it goes into the ring
    int m_rate = 0;
    int m_blockFrames = 0;
    MixFunction m_mix = nullptr;
    void* m_user = nullptr;
    std::mutex m_mixing;
    std::atomic<bool> m_running{false};
    std::thread m_mixer;
};
