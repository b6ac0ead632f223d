#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/AudioOutput.h"
#include "music/SoundLibrary.h"

// The module player: XM modules are read through the file callbacks and rendered by libopenmpt,
// mixed at the chosen rate into 16-bit stereo for an AudioOutput device (output type 1), or
// pulled by hand through mix() (output type 0, or no device given: a renderer, a test).
//
// Threads: every call is made from the main thread; the device's thread only runs the mixer.
// Whatever the mixer reads (the playing songs, their volumes) is changed only while the device
// is locked, and the mixer itself runs under that lock.
class OpenMptSoundLibrary : public SoundLibrary
{
public:
    // Error codes (the values of SoundLibrary::errorText's table).
    enum Error
    {
        kErrorNone = 0,
        kErrorBusy = 1,          // the call is not allowed after init
        kErrorUninitialised = 2, // the call needs init
        kErrorInit = 3,          // the output device could not be opened
        kErrorFileNotFound = 9,
        kErrorFormat = 10,
        kErrorFileBad = 11,
        kErrorMemory = 12,
        kErrorInvalidParam = 14,
    };

    // The oldest libopenmpt this program works with: 0.3 brought the stream and error
    // callbacks the loader uses. getVersion() gives the run-time library's version in the
    // same form, major + minor / 10.
    static constexpr float kMinimumVersion = 0.3f;
    static constexpr const char* kLibraryName = "libopenmpt";

    static constexpr int kMaxSongs = 8;
    static constexpr int kNormalVolume = 128;
    static constexpr int kMaxVolume = 256;

    // The device plays output type 1; without one that output has no devices.
    explicit OpenMptSoundLibrary(AudioOutput* device = nullptr);
    ~OpenMptSoundLibrary() override;

    OpenMptSoundLibrary(const OpenMptSoundLibrary&) = delete;
    OpenMptSoundLibrary& operator=(const OpenMptSoundLibrary&) = delete;

    float getVersion() override;
    bool setOutput(int outputType) override;
    bool setFileCallbacks(MusicOpenCallback open, MusicCloseCallback close, MusicReadCallback read,
                          MusicSeekCallback seek, MusicTellCallback tell, void* user) override;
    int getNumDrivers() override;
    const char* getDriverName(int index) override;
    bool setDriver(int index) override;
    bool init(int mixRate, int maxChannels, unsigned int flags) override;
    int getError() override;
    std::string errorReason() override;
    void close() override;

    MusicModule* loadSong(const char* name) override;
    bool setMasterVolume(MusicModule* song, int volume) override;
    bool playSong(MusicModule* song) override;
    bool stopSong(MusicModule* song) override;
    bool freeSong(MusicModule* song) override;
    // Moves the song to a playing position in milliseconds (false for a bad handle or a
    // negative position). A song that is not playing starts there at the next playSong.
    bool setSongPosition(MusicModule* song, int positionMs) override;
    // Lands on the very sample of the time, as the song playing from its start reaches it.
    bool seekSong(MusicModule* song, int positionMs) override;
    // A paused song adds nothing to the mix and its position stays where it is.
    bool setSongPaused(MusicModule* song, bool paused) override;

    // Mixes the next `frames` stereo frames of every playing song into `out` (interleaved
    // 16-bit). This is what the audio device plays; with output type 0 nothing plays by itself
    // and a caller (a renderer, a test) pulls the sound through here. Returns false before init.
    bool mix(int16_t* out, int frames);

    // Renders the next `frames` stereo frames of a song that is not playing through the mixer,
    // at full volume, as interleaved floats at `rate` (a capture or a measurement pulls the
    // music this way, sample for sample). Returns the frames rendered: fewer at the song's end.
    int renderSong(MusicModule* song, int rate, float* out, int frames);

    // Whether the song is playing (false once it has played to its end, or for a bad handle).
    bool isPlaying(MusicModule* song);
    // Playing position of the song in seconds of its own time, to the sample: where it was put
    // plus what it has played since (0 for a bad handle).
    double songPosition(MusicModule* song);
    // Length of the song in seconds (0 for a bad handle).
    double songDuration(MusicModule* song);

    bool initialised() const { return m_initialised; }
    // True while an audio device is open (output type 1 after a successful init).
    bool deviceOpen() const { return m_device != nullptr && m_device->isOpen(); }
    int mixRate() const { return m_mixRate; }

private:
    static void deviceMix(void* user, int16_t* out, int frames);
    void mixUnlocked(int16_t* out, int frames);
    bool fail(int code);
    bool succeed();
    int slotOf(const MusicModule* song) const;
    void lockDevice();
    void unlockDevice();
    // With the device locked: a song started or moved is heard next (what is queued goes), and
    // the device holds while every playing song is paused.
    void songStarted();
    void updateHold();

    int m_output = kOutputSystem;
    MusicOpenCallback m_open = nullptr;
    MusicCloseCallback m_close = nullptr;
    MusicReadCallback m_read = nullptr;
    MusicSeekCallback m_seek = nullptr;
    MusicTellCallback m_tell = nullptr;
    void* m_fileUser = nullptr; // what the file callbacks are called with

    std::vector<std::string> m_driverNames;
    bool m_defaultDeviceOnly = false; // the SDL driver cannot list devices: one default entry
    int m_driver = 0;

    bool m_initialised = false;
    int m_mixRate = 0;
    AudioOutput* m_device = nullptr;
    int m_error = kErrorNone;

    MusicModule* m_songs[kMaxSongs] = {};
    std::vector<float> m_songBuffer; // one song's rendered block, interleaved stereo
    std::vector<float> m_mixBuffer;  // the sum of all songs
    int m_blockFrames = 0;
};
