#include "platform/sdl/SdlAudioOutput.h"

namespace
{

// What SDL said went wrong, and on which of its audio drivers.
std::string sdlReason()
{
    const char* error = SDL_GetError();
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string(error != nullptr && *error != '\0' ? error : "SDL gave no reason") +
           (driver != nullptr ? std::string(" (SDL's ") + driver + " audio driver)" : std::string());
}

} // namespace

SdlAudioOutput::~SdlAudioOutput()
{
    close();
    if (m_started)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudioOutput::startSubsystem()
{
    if (!m_started)
    {
        // The sound server lists the stream under the demo's name, not SDL's "Audio Stream".
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, kStreamName);
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kStreamName);
        m_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!m_started)
            m_error = sdlReason();
    }
    return m_started;
}

int SdlAudioOutput::deviceCount()
{
    if (!startSubsystem())
    {
        return 0;
    }
    const int count = SDL_GetNumAudioDevices(0);
    if (count <= 0)
        m_error = sdlReason();
    return count < 0 ? -1 : count;
}

std::string SdlAudioOutput::deviceName(int index)
{
    const char* name = m_started ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    return name != nullptr ? name : "";
}

int SdlAudioOutput::open(const char* device, int rate, int blockFrames, MixFunction mix, void* user)
{
    close();
    if (!startSubsystem())
    {
        return 0;
    }
    m_mix = mix;
    m_user = user;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(blockFrames);
    wanted.callback = &SdlAudioOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to the device's own format if it has to.
    m_device = SDL_OpenAudioDevice(device, 0, &wanted, &obtained, 0);
    if (m_device == 0)
    {
        m_error = sdlReason();
        return 0;
    }
    m_error.clear();
    SDL_PauseAudioDevice(m_device, 0);
    return obtained.samples > 0 ? obtained.samples : 1;
}

void SdlAudioOutput::close()
{
    if (m_device != 0)
    {
        // Waits for a running callback to finish; the mixer is not called again.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

void SdlAudioOutput::lock()
{
    if (m_device != 0)
    {
        SDL_LockAudioDevice(m_device);
    }
}

void SdlAudioOutput::unlock()
{
    if (m_device != 0)
    {
        SDL_UnlockAudioDevice(m_device);
    }
}

void SdlAudioOutput::callback(void* user, Uint8* stream, int length)
{
    // SDL holds the device lock while it runs this.
    SdlAudioOutput* self = static_cast<SdlAudioOutput*>(user);
    self->m_mix(self->m_user, reinterpret_cast<int16_t*>(stream), length / static_cast<int>(2 * sizeof(int16_t)));
}
