#pragma once

#include "assets/ResourceStream.h"

class SoundLibrary;

// The music module's file as the sound system reads it: the five file callbacks and the stream
// over the program's assets they serve. They serve one file, handle 1; any other handle is
// answered with 0 and leaves the stream alone. The object that owns the music owns one and
// hands it to its sound system (attachTo), which calls back into it.
class MusicCallbacks
{
public:
    MusicCallbacks() = default;
    MusicCallbacks(const MusicCallbacks&) = delete;
    MusicCallbacks& operator=(const MusicCallbacks&) = delete;

    // Makes these the sound system's file callbacks; they must outlive its module loads.
    bool attachTo(SoundLibrary& sound);

    // Opens the stream on the named asset (mode "rb") and returns 1 whatever the outcome. After
    // a failed open the stream serves no bytes until the next successful open.
    unsigned int open(const char* name);
    // Does nothing: the stream keeps its asset.
    void close(unsigned int handle);
    // Reads up to size bytes; returns the number of bytes copied.
    int read(void* buffer, int size, unsigned int handle);
    // Mode 0 from the start, 1 from the current position, 2 from the end; returns 0.
    int seek(unsigned int handle, int offset, signed char mode);
    // The current byte position.
    int tell(unsigned int handle);

private:
    bool serves(unsigned int handle) const;

    ResourceStream m_stream;
    // Whether the last open found its asset. A failed open leaves the stream on whatever asset
    // it had before; without this the sound system would be handed the old module's bytes
    // under the new name.
    bool m_ready = false;
};
