#include "music/MusicCallbacks.h"

ResourceStream musicStream;

namespace
{

constexpr unsigned int kMusicHandle = 1;

// Whether the last musicOpen found its asset. A failed open leaves musicStream on whatever
// asset it had before; without this the sound system would be handed the old module's bytes
// under the new name.
bool musicStreamReady = false;

} // namespace

unsigned int musicOpen(const char* name)
{
    musicStreamReady = musicStream.open(name, "rb");
    return kMusicHandle;
}

void musicClose(unsigned int /*handle*/) {}

int musicRead(void* buffer, int size, unsigned int handle)
{
    if (handle != kMusicHandle || !musicStreamReady)
    {
        return 0;
    }
    return musicStream.read(buffer, 1, size);
}

int musicSeek(unsigned int handle, int offset, signed char mode)
{
    if (handle != kMusicHandle || !musicStreamReady)
    {
        return 0;
    }
    return musicStream.seek(offset, static_cast<int>(mode));
}

int musicTell(unsigned int handle)
{
    if (handle != kMusicHandle || !musicStreamReady)
    {
        return 0;
    }
    return musicStream.tell();
}
