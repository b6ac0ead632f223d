/*
 * Turns stereo float or int16 sound into 16-bit samples and streams them behind a 44-byte header.
 * open() writes that header with a length of zero, the write() calls append and count frames in
 * m_frames, and finish() goes back to fill in the real length before committing. A failure along
 * the way goes through fail(), which keeps the message and discards the output.
 */
#include "capture/WavWriter.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr size_t kChunkFrames = 4096;
// The RIFF and data sizes are 32-bit fields.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - WavWriter::kHeaderBytes;

void put16(uint8_t* at, uint16_t value)
{
    // WAV fields are little-endian, so the low byte goes first whatever the machine's own order:
    // 0x1234 is stored as 34 12.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    put16(at, static_cast<uint16_t>(value));
    put16(at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace

int16_t WavWriter::toSample(float value)
{
    if (!(value == value))
        return 0; // NaN
    // The range is checked before the cast, since converting a float that does not fit is
    // undefined. 0.5 gives 16384, while 1.0 scales to 32768 and is clipped to 32767.
    const float scaled = std::nearbyint(value * 32768.0f);
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled);
}

bool WavWriter::fail(const std::string& message)
{
    m_error = message;
    m_output.discard();
    return false;
}

bool WavWriter::open(const std::string& path, int32_t sampleRate)
{
    m_error.clear();
    m_frames = 0;
    if (sampleRate <= 0 || sampleRate > 768000)
        return fail("cannot write " + path + ": the sample rate " + std::to_string(sampleRate) + " Hz is out of range");
    m_sampleRate = sampleRate;
    if (!m_output.open(path))
        return fail(m_output.error());
    if (!m_output.isSeekable())
        return fail("cannot write " + path + ": a WAV file needs an output that can seek to complete its header");
    m_bytes.resize(kChunkFrames * kBytesPerFrame);
    // Reserves the header's place, so that samples start at byte 44.
    return writeHeader(0);
}

bool WavWriter::writeHeader(uint32_t dataBytes)
{
    uint8_t header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus the data. One
    // second at 48000 Hz has 192000 data bytes and stores 192036.
    put32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1); // PCM
    put16(header + 22, kChannels);
    put32(header + 24, static_cast<uint32_t>(m_sampleRate));
    put32(header + 28, static_cast<uint32_t>(m_sampleRate) * kBytesPerFrame);
    put16(header + 32, kBytesPerFrame);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataBytes);
    if (!m_output.write(header, sizeof header))
        return fail(m_output.error());
    return true;
}

// Leaves the value alone; it exists so that writeSamples() can serve both sample types.
int16_t WavWriter::toSample(int16_t value)
{
    return value;
}

template <typename Sample>
bool WavWriter::writeSamples(const Sample* interleaved, size_t frames)
{
    if (!m_output.isOpen())
        return false;
    // Checked before any of this call's sound is written. Going over the limit abandons the whole
    // file, not just the excess.
    if ((m_frames + frames) * kBytesPerFrame > kMaxDataBytes)
        return fail("cannot write " + m_output.path() + ": the sound is longer than a WAV file can hold");
    while (frames > 0)
    {
        const size_t count = frames < kChunkFrames ? frames : kChunkFrames;
        for (size_t i = 0; i < count * kChannels; ++i)
            put16(&m_bytes[2 * i], static_cast<uint16_t>(toSample(interleaved[i])));
        if (!m_output.write(m_bytes.data(), count * kBytesPerFrame))
            return fail(m_output.error());
        m_frames += count;
        interleaved += count * kChannels;
        frames -= count;
    }
    return true;
}

bool WavWriter::write(const int16_t* interleaved, size_t frames)
{
    return writeSamples(interleaved, frames);
}

bool WavWriter::write(const float* interleaved, size_t frames)
{
    return writeSamples(interleaved, frames);
}

bool WavWriter::finish()
{
    if (!m_output.isOpen())
    {
        // An error from an earlier step is kept, as it explains why the file is closed.
        if (m_error.empty())
            m_error = "cannot finish a WAV file that is not open";
        return false;
    }
    // The limit in writeSamples() keeps this within 32 bits. The header is rewritten before
    // commit(), so the file put in place has its true length.
    const uint32_t dataBytes = static_cast<uint32_t>(m_frames * kBytesPerFrame);
    if (!m_output.seek(0, SEEK_SET))
        return fail(m_output.error());
    if (!writeHeader(dataBytes))
        return false;
    if (!m_output.commit())
        return fail(m_output.error());
    return true;
}

void WavWriter::discard()
{
    m_output.discard();
}
