#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/MediaSink.h"
#include "capture/OutputFile.h"
#include "capture/VideoSettings.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

// A video file through FFmpeg's libraries, chosen by the file's extension: ".mp4" and ".mkv"
// hold H.264 (libx264, yuv420p, BT.709 tagged) with AAC, ".webm" holds VP9 (libvpx) with Opus.
// The container is written through OutputFile (a custom I/O context), so the file appears at
// its path only when finish() succeeded.
class MediaMuxer : public MediaSink
{
public:
    enum class Container
    {
        None,
        Mp4,
        Matroska,
        WebM,
    };

    MediaMuxer() = default;
    ~MediaMuxer() override;
    MediaMuxer(const MediaMuxer&) = delete;
    MediaMuxer& operator=(const MediaMuxer&) = delete;

    // The container of a file name, by its extension in any case (None for any other).
    static Container containerFor(const std::string& path);
    // What makes the settings unfit for this file ("cannot write <path>: <why>"): an unknown
    // extension, an odd size for H.264, a quality beyond the codec's scale; "" when they fit.
    static std::string settingsProblem(const std::string& path, const VideoSettings& settings);

    bool open(const std::string& path, const VideoSettings& settings);

    bool writeVideo(const uint8_t* rgba) override;
    bool writeAudio(const float* interleaved, size_t frames) override;
    bool finish() override;
    void discard() override;
    const std::string& error() const override { return m_error; }

    // The encoders' names ("libx264", "aac", ...), once open.
    std::string videoCodecName() const;
    std::string audioCodecName() const;
    // The sample rate the sound is encoded at (Opus resamples to 48000 Hz when it must).
    int32_t encodedSampleRate() const;

private:
    bool openVideo(Container container);
    bool openAudio(Container container);
    bool sendVideo(const AVFrame* frame);
    bool sendAudio(const AVFrame* frame);
    bool drain(AVCodecContext* codec, AVStream* stream);
    bool encodeQueuedAudio(bool flush);
    bool failFfmpeg(const std::string& what, int code);
    bool fail(const std::string& message);
    void release();

    static int writePacket(void* opaque, const uint8_t* data, int size);
    static int64_t seekPacket(void* opaque, int64_t offset, int whence);

    VideoSettings m_settings;
    std::string m_path;
    OutputFile m_output;
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVFrame* m_videoFrame = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    std::vector<uint8_t*> m_convertedPlanes; // resampler output, sized once
    std::vector<uint8_t> m_converted;
    int32_t m_convertedCapacity = 0; // samples per channel
    int64_t m_videoPts = 0;
    int64_t m_audioPts = 0;
    bool m_headerWritten = false;
    bool m_failed = false;
    std::string m_error;
};
