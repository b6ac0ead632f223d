#pragma once

#include <string>
#include <vector>

#include "capture/MediaSink.h"
#include "capture/PngWriter.h"
#include "capture/VideoSettings.h"
#include "capture/WavWriter.h"

// A capture as numbered PNG images (RGB) and a WAV file beside them. The pattern holds one
// "%d" (or "%0Nd", N up to 9) that becomes the frame number, and ends in ".png". Each image
// is whole once written; discard() removes the images written so far with the unfinished
// sound, so that a failed capture leaves no part of a sequence.
class PngSequenceWriter : public MediaSink
{
public:
    bool open(const std::string& pattern, const VideoSettings& settings);

    bool writeVideo(const uint8_t* rgba) override;
    bool writeAudio(const float* interleaved, size_t frames) override;
    bool finish() override;
    void discard() override;
    const std::string& error() const override { return m_error; }

    // Whether `path` is meant as a PNG sequence: it holds a '%' that is not "%%" (a valid
    // pattern or not; patternProblem tells).
    static bool isPattern(const std::string& path);
    // What is wrong with a pattern ("cannot write <pattern>: <why>"), "" for a good one.
    static std::string patternProblem(const std::string& pattern);
    // The pattern with its field replaced by `number`; "" when the pattern is not valid.
    static std::string imagePath(const std::string& pattern, int64_t number);
    // The WAV file beside a sequence: the pattern without its field (and the separators
    // before it), ending in ".wav"; "dir/frame_%05d.png" has "dir/frame.wav", "dir/%d.png"
    // has "dir/audio.wav".
    static std::string audioPath(const std::string& pattern);

private:
    std::string m_pattern;
    std::string m_path; // reused for every image
    VideoSettings m_settings;
    PngWriter m_png;
    WavWriter m_wav;
    int64_t m_nextNumber = 0;
    bool m_hasAudio = false;
    std::string m_error;
};
