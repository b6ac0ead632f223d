#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/OutputFile.h"

// Writes 16-bit stereo PCM WAV files through OutputFile. The header is completed by
// finish() with the length actually written, so a file is never longer in its header than
// in its data; a failed write leaves the target as it was.
class WavWriter
{
public:
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kBytesPerFrame = kChannels * 2;
    static constexpr uint32_t kHeaderBytes = 44;

    bool open(const std::string& path, int32_t sampleRate);
    // Interleaved left/right frames.
    bool write(const int16_t* interleaved, size_t frames);
    // Interleaved left/right frames in [-1, 1] (beyond is clipped); s / 32768 comes back as s.
    bool write(const float* interleaved, size_t frames);
    // Completes the header and puts the file in place.
    bool finish();
    // Abandons the file; the target stays as it was.
    void discard();

    bool isOpen() const { return m_output.isOpen(); }
    uint64_t framesWritten() const { return m_frames; }
    const std::string& error() const { return m_error; }

    static int16_t toSample(float value);
    static int16_t toSample(int16_t value);

private:
    template <typename Sample>
    bool writeSamples(const Sample* interleaved, size_t frames);
    bool writeHeader(uint32_t dataBytes);
    bool fail(const std::string& message);

    OutputFile m_output;
    std::vector<uint8_t> m_bytes; // conversion buffer, sized once by open()
    uint64_t m_frames = 0;
    int32_t m_sampleRate = 0;
    std::string m_error;
};
