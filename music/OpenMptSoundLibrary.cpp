/*
 * Plays tracker modules through libopenmpt and mixes the playing songs into 16-bit stereo. Loading
 * reads an asset through the caller's file callbacks, wrapped as a libopenmpt stream, and keeps
 * the song in a fixed table. init must come before loading, playing and seeking. After it, the
 * device's thread or a call to mix pulls frames from mixUnlocked, which renders each playing song
 * and adds it to the sum. The caller and the device's thread share the table and the songs' state,
 * so the setters change them under the device lock.
 */
#include "music/OpenMptSoundLibrary.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <climits>
#include <cmath>

// A loaded module and how it is being played.
struct MusicModule
{
    openmpt_module* module = nullptr;
    int volume = OpenMptSoundLibrary::kNormalVolume; // what the caller asked for, 0..256
    float appliedGain = 1.0f;                        // gain reached at the end of the last block
    double startSeconds = 0.0;                       // where the next playSong starts
    bool playing = false;
    bool paused = false; // held by setSongPaused: not mixed, not advanced
    // The position: where the song was put in its own time, plus the time of what it has
    // played since (libopenmpt's own clock moves in whole rows).
    double placedSeconds = 0.0;
    double playedSeconds = 0.0;
};

namespace
{

// Both the size of the mixing buffers and the block asked of the device, though the mixer doesn't
// rely on the device keeping to it.
constexpr int kBlockFrames = 1024;
constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 192000;
constexpr const char* kNoSoundName = "No sound";
constexpr const char* kDefaultDeviceName = "Default audio output";

// The file callbacks and the handle of the file being loaded, as libopenmpt's stream.
struct CallbackStream
{
    MusicReadCallback read;
    MusicSeekCallback seek;
    MusicTellCallback tell;
    void* user;
    unsigned int handle;
};

// Gathers the bytes in chunks, because the read callback counts in int while libopenmpt asks in
// size_t. A chunk that comes back short or empty ends the read, and the bytes gathered so far are
// returned.
size_t streamRead(void* stream, void* destination, size_t bytes)
{
    CallbackStream* s = static_cast<CallbackStream*>(stream);
    size_t total = 0;
    while (bytes > 0)
    {
        const int chunk = static_cast<int>(std::min<size_t>(bytes, INT_MAX / 2));
        const int got = s->read(s->user, static_cast<char*>(destination) + total, chunk, s->handle);
        if (got <= 0)
        {
            break;
        }
        // A callback that reports more than it was asked for is counted as one full chunk;
        // otherwise the unsigned bytes would wrap below zero and the loop would go on.
        const size_t counted = std::min<size_t>(static_cast<size_t>(got), static_cast<size_t>(chunk));
        total += counted;
        bytes -= counted;
        if (got < chunk)
        {
            break;
        }
    }
    return total;
}

int streamSeek(void* stream, int64_t offset, int whence)
{
    CallbackStream* s = static_cast<CallbackStream*>(stream);
    // The seek callback takes an int, so an offset outside that range is refused instead of being
    // cut to a different position.
    if (offset < INT_MIN || offset > INT_MAX)
    {
        return -1;
    }
    signed char mode = 0;
    switch (whence)
    {
    case OPENMPT_STREAM_SEEK_SET:
        mode = 0;
        break;
    case OPENMPT_STREAM_SEEK_CUR:
        mode = 1;
        break;
    case OPENMPT_STREAM_SEEK_END:
        mode = 2;
        break;
    default:
        return -1;
    }
    return s->seek(s->user, s->handle, static_cast<int>(offset), mode) == 0 ? 0 : -1;
}

int64_t streamTell(void* stream)
{
    CallbackStream* s = static_cast<CallbackStream*>(stream);
    return s->tell(s->user, s->handle);
}

} // namespace

OpenMptSoundLibrary::OpenMptSoundLibrary(AudioOutput* device) : m_device(device) {}

OpenMptSoundLibrary::~OpenMptSoundLibrary()
{
    close();
}

bool OpenMptSoundLibrary::fail(int code)
{
    m_error = code;
    return false;
}

bool OpenMptSoundLibrary::succeed()
{
    m_error = kErrorNone;
    return true;
}

// Compares addresses without reading through the pointer, so callers can check a song handle
// before touching it. Null, or a song that isn't in the table, gives -1.
int OpenMptSoundLibrary::slotOf(const MusicModule* song) const
{
    if (!song)
    {
        return -1;
    }
    for (int i = 0; i < kMaxSongs; ++i)
    {
        if (m_songs[i] == song)
        {
            return i;
        }
    }
    return -1;
}

// Without an open device there is no mixing thread to keep out, so nothing is locked; mixing then
// happens only inside mix, on its caller's thread.
void OpenMptSoundLibrary::lockDevice()
{
    if (deviceOpen())
    {
        m_device->lock();
    }
}

void OpenMptSoundLibrary::unlockDevice()
{
    if (deviceOpen())
    {
        m_device->unlock();
    }
}

// Call with the device locked. Dropping the queued sound lets the started song be heard without
// waiting for older blocks, and the hold is then worked out again, since the song may be the only
// one sounding.
void OpenMptSoundLibrary::songStarted()
{
    if (deviceOpen())
    {
        m_device->discardQueued();
    }
    updateHold();
}

// Holds the device only when at least one playing song is paused and none is sounding. One paused
// song beside a sounding one leaves the device running, and so does a table with nothing playing.
// Call it with the device locked after a change to playing, paused or the table.
void OpenMptSoundLibrary::updateHold()
{
    if (!deviceOpen())
    {
        return;
    }
    bool paused = false;
    bool sounding = false;
    for (const MusicModule* song : m_songs)
    {
        if (song && song->playing)
        {
            (song->paused ? paused : sounding) = true;
        }
    }
    m_device->hold(paused && !sounding);
}

// The major version is in the top byte and the minor in the next, so 0x00070000 gives 0.7; the
// lower 16 bits are ignored.
float OpenMptSoundLibrary::getVersion()
{
    const uint32_t version = openmpt_get_library_version();
    const uint32_t major = version >> 24;
    const uint32_t minor = (version >> 16) & 0xFF;
    return static_cast<float>(major) + static_cast<float>(minor) / 10.0f;
}

bool OpenMptSoundLibrary::setOutput(int outputType)
{
    if (m_initialised)
    {
        return fail(kErrorBusy);
    }
    if (outputType != kOutputNone && outputType != kOutputSystem)
    {
        return fail(kErrorInvalidParam);
    }
    // The driver list and the chosen index belong to one output type, so a change empties the
    // list, to be filled again on demand, and goes back to the first driver. Setting the same type
    // again keeps the choice.
    if (outputType != m_output)
    {
        m_output = outputType;
        m_driverNames.clear();
        m_driver = 0;
    }
    return succeed();
}

// Stores the callbacks unchecked; loadSong refuses to work without open, read, seek and tell,
// while close may be null. The user pointer is passed first to each of them.
bool OpenMptSoundLibrary::setFileCallbacks(MusicOpenCallback open, MusicCloseCallback close, MusicReadCallback read,
                                           MusicSeekCallback seek, MusicTellCallback tell, void* user)
{
    m_fileUser = user;
    m_open = open;
    m_close = close;
    m_read = read;
    m_seek = seek;
    m_tell = tell;
    return succeed();
}

// Rebuilds the list that getDriverName, setDriver and init index into, so names handed out earlier
// as C strings are no longer valid after this call.
int OpenMptSoundLibrary::getNumDrivers()
{
    m_driverNames.clear();
    m_defaultDeviceOnly = false;
    if (m_output == kOutputNone)
    {
        m_driverNames.emplace_back(kNoSoundName);
        return 1;
    }
    const int count = m_device != nullptr ? m_device->deviceCount() : 0;
    if (count < 0)
    {
        // The driver cannot list its devices; it still has a default one.
        m_defaultDeviceOnly = true;
        m_driverNames.emplace_back(kDefaultDeviceName);
        return 1;
    }
    for (int i = 0; i < count; ++i)
    {
        m_driverNames.push_back(m_device->deviceName(i));
    }
    return static_cast<int>(m_driverNames.size());
}

const char* OpenMptSoundLibrary::getDriverName(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_driverNames.size())
    {
        return "";
    }
    return m_driverNames[index].c_str();
}

bool OpenMptSoundLibrary::setDriver(int index)
{
    if (m_initialised)
    {
        return fail(kErrorBusy);
    }
    if (m_driverNames.empty())
    {
        getNumDrivers();
    }
    if (index < 0 || static_cast<size_t>(index) >= m_driverNames.size())
    {
        m_driver = -1; // init will find no device to open
        return fail(kErrorInvalidParam);
    }
    m_driver = index;
    return succeed();
}

// Uses the first driver if none was chosen. maxChannels is only checked to be at least 1, and the
// flags are ignored.
bool OpenMptSoundLibrary::init(int mixRate, int maxChannels, unsigned int /*flags*/)
{
    if (m_initialised)
    {
        return fail(kErrorBusy);
    }
    if (mixRate < kMinMixRate || mixRate > kMaxMixRate || maxChannels < 1)
    {
        return fail(kErrorInvalidParam);
    }
    if (m_driverNames.empty())
    {
        getNumDrivers();
    }
    if (m_driver < 0 || static_cast<size_t>(m_driver) >= m_driverNames.size())
    {
        return fail(kErrorInit);
    }

    if (m_output == kOutputSystem && m_device == nullptr)
    {
        return fail(kErrorInit);
    }
    m_mixRate = mixRate;
    m_blockFrames = kBlockFrames;
    // Mixing buffers are sized once here, before a device pulls from the mixer, which works
    // through any request in blocks of this size; it never allocates.
    m_songBuffer.assign(static_cast<size_t>(m_blockFrames) * 2, 0.0f);
    m_mixBuffer.assign(static_cast<size_t>(m_blockFrames) * 2, 0.0f);
    m_initialised = true;
    if (m_output == kOutputSystem)
    {
        // The placeholder name isn't a name the driver knows, so a device list that couldn't be
        // read is opened with null, meaning the default device.
        const char* device = m_defaultDeviceOnly ? nullptr : m_driverNames[m_driver].c_str();
        if (m_device->open(device, mixRate, kBlockFrames, &OpenMptSoundLibrary::deviceMix, this) <= 0)
        {
            // Undone so that init can be called again, for example after choosing another driver.
            m_initialised = false;
            return fail(kErrorInit);
        }
    }
    return succeed();
}

std::string OpenMptSoundLibrary::errorReason()
{
    return m_device != nullptr ? m_device->lastError() : std::string();
}

int OpenMptSoundLibrary::getError()
{
    return m_error;
}

void OpenMptSoundLibrary::close()
{
    if (deviceOpen())
    {
        // Waits for a running mix to finish; the mixer is not called again.
        m_device->close();
    }
    // The device is closed by now, so the songs can be destroyed without the lock. Handles that
    // callers still hold become invalid.
    for (MusicModule*& song : m_songs)
    {
        if (song)
        {
            openmpt_module_destroy(song->module);
            delete song;
            song = nullptr;
        }
    }
    m_initialised = false;
}

MusicModule* OpenMptSoundLibrary::loadSong(const char* name)
{
    if (!m_initialised)
    {
        fail(kErrorUninitialised);
        return nullptr;
    }
    if (!name)
    {
        fail(kErrorInvalidParam);
        return nullptr;
    }
    // The free slot is found before the file is opened, so a full table leaves no file to close.
    int slot = 0;
    while (slot < kMaxSongs && m_songs[slot])
    {
        ++slot;
    }
    if (slot == kMaxSongs)
    {
        fail(kErrorMemory);
        return nullptr;
    }
    if (!m_open || !m_read || !m_seek || !m_tell)
    {
        fail(kErrorFileNotFound);
        return nullptr;
    }
    const unsigned int handle = m_open(m_fileUser, name);
    if (handle == 0)
    {
        fail(kErrorFileNotFound);
        return nullptr;
    }
    CallbackStream stream{m_read, m_seek, m_tell, m_fileUser, handle};
    // An asset that holds no bytes (unknown name, nothing behind it) is a missing file.
    m_seek(m_fileUser, handle, 0, 2);
    // The position after seeking to the end is the size. The seek back to the start must follow,
    // or libopenmpt would begin reading at the end.
    const int size = m_tell(m_fileUser, handle);
    m_seek(m_fileUser, handle, 0, 0);
    if (size <= 0)
    {
        if (m_close)
        {
            m_close(m_fileUser, handle);
        }
        fail(kErrorFileNotFound);
        return nullptr;
    }

    openmpt_stream_callbacks callbacks{};
    callbacks.read = &streamRead;
    callbacks.seek = &streamSeek;
    callbacks.tell = &streamTell;
    int error = OPENMPT_ERROR_OK;
    openmpt_module* module = openmpt_module_create2(callbacks, &stream, &openmpt_log_func_silent, nullptr,
                                                    &openmpt_error_func_store, nullptr, &error, nullptr, nullptr);
    // libopenmpt reads the whole module while creating it, so the file can be closed now, whether
    // or not that worked, and the stream object can live on the stack.
    if (m_close)
    {
        m_close(m_fileUser, handle);
    }
    if (!module)
    {
        fail(error == OPENMPT_ERROR_OUT_OF_MEMORY ? kErrorMemory : kErrorFormat);
        return nullptr;
    }
    // Zero repeats means the song plays once, which lets the mixer take a short render as the end
    // of the song.
    openmpt_module_set_repeat_count(module, 0);

    MusicModule* song = new MusicModule;
    song->module = module;
    // The mixer walks the table, so the song goes in under the lock, fully built and not yet
    // playing.
    lockDevice();
    m_songs[slot] = song;
    unlockDevice();
    succeed();
    return song;
}

bool OpenMptSoundLibrary::setMasterVolume(MusicModule* song, int volume)
{
    if (slotOf(song) < 0 || volume < 0 || volume > kMaxVolume)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    // Only the target changes here; the mixer glides to it over its next block of this song.
    song->volume = volume;
    unlockDevice();
    return succeed();
}

bool OpenMptSoundLibrary::playSong(MusicModule* song)
{
    if (!m_initialised)
    {
        return fail(kErrorUninitialised);
    }
    if (slotOf(song) < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    // libopenmpt returns the position it really took, and that is what songPosition counts from.
    // The start time is used once: unless it is set again, the next playSong begins at 0.
    song->placedSeconds = openmpt_module_set_position_seconds(song->module, song->startSeconds);
    song->playedSeconds = 0.0;
    song->startSeconds = 0.0;
    // Begins at the wanted gain, so the first block doesn't glide from the level of an earlier
    // play. The paused flag is left alone, so a paused song stays silent until it is resumed.
    song->appliedGain = static_cast<float>(song->volume) / kNormalVolume;
    song->playing = true;
    songStarted();
    unlockDevice();
    return succeed();
}

bool OpenMptSoundLibrary::stopSong(MusicModule* song)
{
    if (slotOf(song) < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    song->playing = false;
    updateHold();
    unlockDevice();
    return succeed();
}

bool OpenMptSoundLibrary::freeSong(MusicModule* song)
{
    const int slot = slotOf(song);
    if (slot < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    // Once out of the table the song can't be reached by the mixer, so destroying it doesn't need
    // to hold up the device.
    m_songs[slot] = nullptr;
    updateHold();
    unlockDevice();
    openmpt_module_destroy(song->module);
    delete song;
    return succeed();
}

bool OpenMptSoundLibrary::setSongPosition(MusicModule* song, int positionMs)
{
    if (slotOf(song) < 0 || positionMs < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    // A playing song moves at once; otherwise the time is kept for the next playSong.
    if (song->playing)
    {
        song->placedSeconds = openmpt_module_set_position_seconds(song->module, positionMs / 1000.0);
        song->playedSeconds = 0.0;
    }
    else
    {
        song->startSeconds = positionMs / 1000.0;
    }
    unlockDevice();
    return succeed();
}

// Starts the song at the exact time, not at a row boundary. With rows every 0.12 s and a target of
// 1.30 s, the seek lands on 1.32, steps back to the row at 1.20 and drops 0.10 s, which is 4800
// frames at 48000 Hz.
bool OpenMptSoundLibrary::seekSong(MusicModule* song, int positionMs)
{
    if (!m_initialised)
    {
        return fail(kErrorUninitialised);
    }
    if (slotOf(song) < 0 || positionMs < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    // libopenmpt's seek by time leaves the module at the start of the row after the time; the
    // row that holds it starts a row earlier, and the part of it before the time is rendered
    // and dropped.
    const double target = positionMs / 1000.0;
    openmpt_module_set_position_seconds(song->module, target);
    int32_t order = openmpt_module_get_current_order(song->module);
    int32_t row = openmpt_module_get_current_row(song->module);
    // Placing the module on the row it already stands on gives the time at which that row starts.
    double reached = openmpt_module_set_position_order_row(song->module, order, row);
    if (reached > target && (row > 0 || order > 0))
    {
        if (row > 0)
        {
            --row;
        }
        else
        {
            --order;
            // From the first row of a pattern, the row before is the last one of the previous
            // order's pattern; rows count from 0, so 64 rows give row 63.
            const int32_t pattern = openmpt_module_get_order_pattern(song->module, order);
            row = openmpt_module_get_pattern_num_rows(song->module, pattern) - 1;
        }
        reached = openmpt_module_set_position_order_row(song->module, order, row);
    }
    // Zero or negative when the row starts at or after the target, as can happen at the very start
    // of the song; nothing is dropped then.
    int64_t skip = std::llround((target - reached) * m_mixRate);
    while (skip > 0)
    {
        const size_t count = static_cast<size_t>(std::min<int64_t>(skip, m_blockFrames));
        const size_t rendered =
            openmpt_module_read_interleaved_float_stereo(song->module, m_mixRate, count, m_songBuffer.data());
        if (rendered == 0)
        {
            break; // past the song's end
        }
        skip -= static_cast<int64_t>(rendered);
    }
    // The dropped frames aren't counted as played, so the position starts from the target itself.
    song->placedSeconds = target;
    song->playedSeconds = 0.0;
    song->startSeconds = 0.0;
    song->playing = true;
    songStarted();
    unlockDevice();
    return succeed();
}

// Pausing leaves playing set, so isPlaying still answers true and the song later goes on from
// where the mixer left it.
bool OpenMptSoundLibrary::setSongPaused(MusicModule* song, bool paused)
{
    if (slotOf(song) < 0)
    {
        return fail(kErrorInvalidParam);
    }
    lockDevice();
    song->paused = paused;
    updateHold();
    unlockDevice();
    return succeed();
}

// Renders without the lock, which works because a playing song is refused and the mixer skips the
// others. The song's volume isn't applied. The module moves on by what was rendered, and fewer
// frames than asked for means the song ran out.
int OpenMptSoundLibrary::renderSong(MusicModule* song, int rate, float* out, int frames)
{
    if (slotOf(song) < 0 || song->playing || out == nullptr || frames <= 0 || rate < kMinMixRate || rate > kMaxMixRate)
    {
        return 0;
    }
    const size_t rendered =
        openmpt_module_read_interleaved_float_stereo(song->module, rate, static_cast<size_t>(frames), out);
    song->playedSeconds += static_cast<double>(rendered) / rate;
    return static_cast<int>(rendered);
}

bool OpenMptSoundLibrary::isPlaying(MusicModule* song)
{
    if (slotOf(song) < 0)
    {
        return false;
    }
    lockDevice();
    const bool playing = song->playing;
    unlockDevice();
    return playing;
}

// Counts the frames rendered, so with a device it can run ahead of what is heard by the sound
// still queued.
double OpenMptSoundLibrary::songPosition(MusicModule* song)
{
    if (slotOf(song) < 0)
    {
        return 0.0;
    }
    lockDevice();
    const double position = song->placedSeconds + song->playedSeconds;
    unlockDevice();
    return position;
}

double OpenMptSoundLibrary::songDuration(MusicModule* song)
{
    if (slotOf(song) < 0)
    {
        return 0.0;
    }
    return openmpt_module_get_duration_seconds(song->module);
}

// Pulls sound by hand; out needs room for 2 * frames samples.
bool OpenMptSoundLibrary::mix(int16_t* out, int frames)
{
    if (!m_initialised || !out || frames < 0)
    {
        return false;
    }
    lockDevice();
    mixUnlocked(out, frames);
    unlockDevice();
    return true;
}

void OpenMptSoundLibrary::deviceMix(void* user, int16_t* out, int frames)
{
    // The device holds its lock while it runs this.
    static_cast<OpenMptSoundLibrary*>(user)->mixUnlocked(out, frames);
}

// Run this with the device locked if one is open. Requests larger than the buffers are split: 2500
// frames are mixed as 1024, 1024 and 452.
void OpenMptSoundLibrary::mixUnlocked(int16_t* out, int frames)
{
    while (frames > 0)
    {
        const int count = std::min(frames, m_blockFrames);
        std::fill(m_mixBuffer.begin(), m_mixBuffer.begin() + 2 * count, 0.0f);
        for (MusicModule* song : m_songs)
        {
            if (!song || !song->playing || song->paused)
            {
                continue;
            }
            const size_t rendered =
                openmpt_module_read_interleaved_float_stereo(song->module, m_mixRate, count, m_songBuffer.data());
            song->playedSeconds += static_cast<double>(rendered) / m_mixRate;
            // The frames that were rendered are still added below, and the rest of the block stays
            // silent for this song.
            if (rendered < static_cast<size_t>(count))
            {
                song->playing = false; // the song has ended
            }
            // Volume changes glide across the block, so a fade has no steps to click on.
            const float from = song->appliedGain;
            const float to = static_cast<float>(song->volume) / kNormalVolume;
            const float step = (to - from) / static_cast<float>(count);
            for (size_t i = 0; i < rendered; ++i)
            {
                // Using i + 1 makes the last frame of a full block reach the new gain, where the
                // next block begins. From 1.0 to 0.5 over 1024 frames, frame 511 has 0.75 and
                // frame 1023 has 0.5.
                const float gain = from + step * static_cast<float>(i + 1);
                m_mixBuffer[2 * i] += m_songBuffer[2 * i] * gain;
                m_mixBuffer[2 * i + 1] += m_songBuffer[2 * i + 1] * gain;
            }
            song->appliedGain = to;
        }
        for (int i = 0; i < 2 * count; ++i)
        {
            // Several songs can add up to more than full scale: a sum of 1.5 would be 49150,
            // beyond 16 bits, and is held at 32767.
            const float v = std::clamp(m_mixBuffer[i] * 32767.0f, -32768.0f, 32767.0f);
            out[i] = static_cast<int16_t>(std::lrint(v));
        }
        out += 2 * count;
        frames -= count;
    }
}
