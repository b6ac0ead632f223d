#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where VideoEncoder's thread puts pictures and sound: a container file or a PNG sequence with
// a WAV file. Calls come from one thread at a time.
class MediaSink
{
public:
    virtual ~MediaSink() = default;

    // One RGBA8 picture, rows top first, width * 4 bytes each.
    virtual bool writeVideo(const uint8_t* rgba) = 0;
    // Interleaved stereo float samples at the capture's rate.
    virtual bool writeAudio(const float* interleaved, size_t frames) = 0;
    // Flushes everything and puts the files in place.
    virtual bool finish() = 0;
    // Abandons the output; the targets stay as they were.
    virtual void discard() = 0;
    virtual const std::string& error() const = 0;
};
