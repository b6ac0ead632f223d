#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a capture is encoded as. Sizes and rates are checked by VideoEncoder::open().
struct VideoSettings
{
    int32_t width = 1280;
    int32_t height = 720;
    int32_t fps = 60;
    int32_t sampleRate = 48000; // of the audio given; 0: no sound
    int32_t crf = -1;           // quality (lower is better); -1: the codec's default here (H.264 20, VP9 32)
    // x264's speed preset, one of kPresets. Measured on the demo's 1280x720 frames at crf 20,
    // ultrafast takes a quarter less processor time per frame than veryfast, whose files are
    // four times smaller; superfast takes as long as veryfast for twice its size.
    std::string preset = "ultrafast";
    int32_t threads = 0;          // encoder threads; 0: as many as the codec likes
    int32_t queueFrames = 3;      // frame buffers between the caller and the encoder
    int64_t firstFrameNumber = 0; // the number of the first image of a PNG sequence
    bool replaceImages = false;   // a PNG sequence may replace images of its name already there

    // x264's speed presets, fastest first: the faster, the larger the file at one quality.
    static constexpr std::string_view kPresets[] = {"ultrafast", "superfast", "veryfast", "faster",   "fast",
                                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};
    static bool isPreset(const std::string& name)
    {
        for (std::string_view preset : kPresets)
            if (name == preset)
                return true;
        return false;
    }
    // "ultrafast, superfast, ..., placebo".
    static std::string presetList()
    {
        std::string list;
        for (std::string_view preset : kPresets)
        {
            if (!list.empty())
                list += ", ";
            list += preset;
        }
        return list;
    }
};
