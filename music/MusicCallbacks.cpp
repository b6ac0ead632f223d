/*
 * Joins the sound system's plain function callbacks to one MusicCallbacks object and its stream.
 * The object's address travels as the user pointer, and callbacksOf turns it back into the object
 * on each call.
 */
#include "music/MusicCallbacks.h"

#include "music/SoundLibrary.h"

namespace
{

constexpr unsigned int kMusicHandle = 1;

MusicCallbacks& callbacksOf(void* user)
{
    return *static_cast<MusicCallbacks*>(user);
}

} // namespace

bool MusicCallbacks::attachTo(SoundLibrary& sound)
{
    // Lambdas without captures convert to function pointers, so the object can reach them only
    // through user. It must therefore stay at this address while modules load.
    return sound.setFileCallbacks([](void* user, const char* name) { return callbacksOf(user).open(name); },
                                  [](void* user, unsigned int handle) { callbacksOf(user).close(handle); },
                                  [](void* user, void* buffer, int size, unsigned int handle)
                                  { return callbacksOf(user).read(buffer, size, handle); },
                                  [](void* user, unsigned int handle, int offset, signed char mode)
                                  { return callbacksOf(user).seek(handle, offset, mode); },
                                  [](void* user, unsigned int handle) { return callbacksOf(user).tell(handle); }, this);
}

bool MusicCallbacks::serves(unsigned int handle) const
{
    return handle == kMusicHandle && m_ready;
}

unsigned int MusicCallbacks::open(const char* name)
{
    // A failed open still returns the handle; m_ready then makes read, seek and tell answer 0, so
    // the file looks empty to loadSong.
    m_ready = m_stream.open(name, "rb");
    return kMusicHandle;
}

void MusicCallbacks::close(unsigned int /*handle*/) {}

int MusicCallbacks::read(void* buffer, int size, unsigned int handle)
{
    return serves(handle) ? m_stream.read(buffer, 1, size) : 0;
}

int MusicCallbacks::seek(unsigned int handle, int offset, signed char mode)
{
    return serves(handle) ? m_stream.seek(offset, static_cast<int>(mode)) : 0;
}

int MusicCallbacks::tell(unsigned int handle)
{
    return serves(handle) ? m_stream.tell() : 0;
}
