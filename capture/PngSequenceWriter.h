#pragma once

#include <string>
#include <vector>

#include "capture/MediaSink.h"
#include "capture/PngWriter.h"
#include "capture/VideoSettings.h"
#include "capture/WavWriter.h"

// A capture as numbered PNG images (RGB) and a WAV file beside them. The pattern holds one
// "%d" (or "%0Nd", N up to 9) that becomes the frame number, and ends in ".png". Each image
// is whole once written. A sequence starts only in a folder that holds no image of its name
// yet, unless told to replace them (VideoSettings::m_replaceImages): then every image that
// would replace a file is made in a hidden folder beside them and moved into place by finish(), so that the images
// there before are replaced only by a whole sequence. discard() removes the images written so far with the unfinished
// sound, and never an image that was there before the sequence began.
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
    // The name of the first file found in the pattern's folder that the pattern names with
    // some frame number ("" when there is none, or the folder cannot be read).
    static std::string existingImage(const std::string& pattern);
    // Why a sequence cannot start in its folder before any work (a missing folder, images of
    // its name already there and `replaceImages` false), "" when it can.
    static std::string folderProblem(const std::string& pattern, bool replaceImages);

private:
    // Where image `number` is written until finish(): beside the others, or in the hidden folder.
    std::string writePath(int64_t number) const;
    bool isStaged(int64_t number) const;
    bool makeStaging();
    void removeStaging();

    std::string m_pattern;
    std::string m_staging; // the hidden folder the images are made in; "" when written in place
    std::string m_path;    // reused for every image
    VideoSettings m_settings;
    PngWriter m_png;
    WavWriter m_wav;
    int64_t m_nextNumber = 0;
    bool m_hasAudio = false;
    std::string m_error;
};
