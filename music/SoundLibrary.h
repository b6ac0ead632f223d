#pragma once

#include <string>

// The sound system the demo plays its music through. The demo talks to it only through this
// interface, in the order of a run: version check, output type, file callbacks, device list,
// device choice and initialisation, module load, volume, play, stop, free, close.
// The real implementation plays XM modules with libopenmpt on an SDL2 audio device; tests use
// doubles that record the calls.

// The file callbacks: each is called with the user pointer given with them to setFileCallbacks.
using MusicOpenCallback = unsigned int (*)(void* user, const char* name);
using MusicCloseCallback = void (*)(void* user, unsigned int handle);
using MusicReadCallback = int (*)(void* user, void* buffer, int size, unsigned int handle);
using MusicSeekCallback = int (*)(void* user, unsigned int handle, int offset, signed char mode);
using MusicTellCallback = int (*)(void* user, unsigned int handle);

// Opaque handle of a loaded module; null when no module is loaded.
struct MusicModule;

class SoundLibrary
{
public:
    // Output types.
    static constexpr int kOutputNone = 0;
    static constexpr int kOutputSystem = 1;

    virtual ~SoundLibrary() = default;

    virtual float getVersion() = 0;
    virtual bool setOutput(int outputType) = 0;
    // The callbacks modules are loaded through, each called with user.
    virtual bool setFileCallbacks(MusicOpenCallback open, MusicCloseCallback close, MusicReadCallback read,
                                  MusicSeekCallback seek, MusicTellCallback tell, void* user) = 0;
    virtual int getNumDrivers() = 0;
    // Zero-terminated name of audio device `index` (0 .. getNumDrivers() - 1); never null.
    virtual const char* getDriverName(int index) = 0;
    virtual bool setDriver(int index) = 0;
    virtual bool init(int mixRate, int maxChannels, unsigned int flags) = 0;
    // The code of the last error (0 = none); errorText turns it into the user-facing text.
    virtual int getError() = 0;
    // What the system under the library said about the last failure, beyond getError's code
    // ("" when it said nothing).
    virtual std::string errorReason() { return ""; }
    virtual void close() = 0;

    // Loads a module by asset name through the file callbacks; null on failure (see getError).
    virtual MusicModule* loadSong(const char* name) = 0;
    virtual bool setMasterVolume(MusicModule* song, int volume) = 0; // 0..256, 128 = normal
    virtual bool playSong(MusicModule* song) = 0;
    virtual bool stopSong(MusicModule* song) = 0;
    virtual bool freeSong(MusicModule* song) = 0;
    // Moves a song to a playing position in milliseconds, for starting the demo part-way
    // through. A system that cannot seek returns false and plays from the start.
    virtual bool setSongPosition(MusicModule* song, int positionMs)
    {
        (void)song;
        (void)positionMs;
        return false;
    }
    // Moves a song, playing or played to its end, to a time in milliseconds and plays it on
    // from there (a paused song stays paused): a seek while the demo plays. By default it is
    // stopped, moved and played again.
    virtual bool seekSong(MusicModule* song, int positionMs)
    {
        stopSong(song);
        setSongPosition(song, positionMs);
        return playSong(song);
    }
    // Holds a song where it is (paused) or lets it play on from there; a song stopped and played
    // again keeps its pause. A system that cannot pause returns false and plays on.
    virtual bool setSongPaused(MusicModule* song, bool paused)
    {
        (void)song;
        (void)paused;
        return false;
    }

    // The fixed user-facing text for an error code; "Unknown error" for codes outside the table.
    static const char* errorText(int code);
};
