#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A video file decoded whole with FFmpeg's libraries, for the tests to look at.
class DecodedMedia
{
public:
    // Decodes `path`; keeps picture `keepFrame` as RGBA (converted with the stream's tags).
    bool load(const std::string& path, int32_t keepFrame = 0);

    std::string m_error;
    std::string m_format; // the demuxer's names, "mov,mp4,m4a,3gp,3g2,mj2" etc.

    bool m_hasVideo = false;
    std::string m_videoCodec;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_pixelFormat;
    int32_t m_colorPrimaries = 0;
    int32_t m_colorTransfer = 0;
    int32_t m_colorSpace = 0;
    int32_t m_colorRange = 0;
    int32_t m_frameRateNum = 0; // the stream's average frame rate
    int32_t m_frameRateDen = 0;
    int64_t m_videoFrames = 0;        // decoded
    std::vector<double> m_frameTimes; // presentation times of the decoded pictures, seconds
    std::vector<uint8_t> m_keptFrame; // RGBA
    // The kept picture's planes as decoded when it is yuv420p (Y full size, U and V halved).
    std::vector<uint8_t> m_keptPlanes[3];
    // The decoded Y, U and V values at pixel (x, y) of the kept picture.
    int32_t planeValue(int32_t plane, int32_t x, int32_t y) const
    {
        const int32_t shift = plane == 0 ? 0 : 1;
        const int32_t width = (m_width + shift) >> shift;
        return m_keptPlanes[plane][static_cast<size_t>(y >> shift) * width + (x >> shift)];
    }

    bool m_hasAudio = false;
    std::string m_audioCodec;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    std::vector<float> m_audio; // interleaved stereo, as decoded
    double m_audioStart = 0.0;  // presentation time of the first decoded sample, seconds
    int64_t audioFrames() const { return static_cast<int64_t>(m_audio.size() / 2); }
};
