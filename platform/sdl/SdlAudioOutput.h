#pragma once

#include <SDL.h>

#include "demo/SoundSystemCredit.h"
#include "music/AudioOutput.h"

// The sound card through SDL2's audio subsystem, started on first use and stopped with the
// object.
class SdlAudioOutput : public AudioOutput
{
public:
    // What the credits say plays the music.
    // The name the sound server shows for the demo's stream and program.
    static constexpr const char* kStreamName = "Quorvinal";
    static constexpr SoundSystemCredit kCredit{"libopenmpt on SDL2", "https://www.libsdl.org/"};

    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int deviceCount() override;
    std::string deviceName(int index) override;
    int open(const char* device, int rate, int blockFrames, MixFunction mix, void* user) override;
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    std::string lastError() const override { return m_error; }
    void lock() override;
    void unlock() override;

private:
    static void callback(void* user, Uint8* stream, int length);
    bool startSubsystem();

    bool m_started = false;
    SDL_AudioDeviceID m_device = 0;
    MixFunction m_mix = nullptr;
    void* m_user = nullptr;
    std::string m_error; // SDL's reason for the last failure
};
