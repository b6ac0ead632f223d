#pragma once

#include <cstdint>
#include <string>

// A sound card as the music player needs it: the list of output devices, and one device opened
// at a time that pulls 16-bit stereo frames from a mixing function on a thread of its own.
// The platform layer provides the real one; without one the player is only pulled by hand.
class AudioOutput
{
public:
    // Fills `frames` interleaved stereo frames at `out`; called on the device's thread while
    // the device is locked.
    using MixFunction = void (*)(void* user, int16_t* out, int frames);

    virtual ~AudioOutput() = default;

    // Number of output devices, or -1 when the driver cannot list them but has a default one;
    // 0 when there is no sound output at all.
    virtual int deviceCount() = 0;
    // Name of device `index` from deviceCount's list.
    virtual std::string deviceName(int index) = 0;
    // Opens the named device (null: the default one) for 16-bit stereo at `rate` and starts it
    // pulling blocks of about `blockFrames` frames from mix. Returns the block size obtained,
    // or 0 when the device cannot be opened.
    virtual int open(const char* device, int rate, int blockFrames, MixFunction mix, void* user) = 0;
    // Stops and closes the open device; waits for a running mix call to return.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Keeps the mixing function from running while the caller changes what it reads.
    virtual void lock() = 0;
    virtual void unlock() = 0;

    // Drops what was mixed but is not yet heard, so that the next mix is heard next (a song
    // started or moved). Called while the device is locked. A device that queues no more than
    // a block or two may keep it: the change is heard within that.
    virtual void discardQueued() {}
    // While held, the device plays silence, keeps what it has queued and calls no mix; let go,
    // it plays on from there (every playing song paused: the pause is heard at once and
    // nothing of the song is lost). Called while the device is locked; the same short-queue
    // device may ignore it.
    virtual void hold(bool held) { (void)held; }
    // What the system said about the last failure to list or open a device ("" when nothing).
    virtual std::string lastError() const { return ""; }
};
