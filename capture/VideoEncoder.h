#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/FrameQueue.h"
#include "capture/MediaSink.h"
#include "capture/VideoSettings.h"

// Encodes RGBA8 pictures and interleaved stereo sound into a video file on a thread of its
// own, so the caller can draw the next picture while the last one encodes. The file type
// follows the path: ".mp4" (H.264 + AAC), ".mkv" (H.264 + AAC), ".webm" (VP9 + Opus), or a
// name holding "%d" for numbered PNG images with a WAV file beside them. Pictures go through a
// fixed pool of buffers (nothing is allocated per frame); the caller waits only when every
// buffer is queued. Files appear at their paths only when complete.
//
//     VideoEncoder encoder;
//     if (!encoder.open("out.mp4", settings)) report(encoder.error());
//     for each frame: encoder.pushFrame(rgba); encoder.pushAudio(samples, frames);
//     if (!encoder.finish()) report(encoder.error());
class VideoEncoder
{
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // What makes the settings unfit for the file ("cannot write <path>: <why>"): sizes and rates
    // out of range, an unknown file type, a sequence name without one good frame-number field,
    // what the codec cannot take; "" when they fit. open() refuses exactly these.
    static std::string settingsProblem(const std::string& path, const VideoSettings& settings);
    // Why the target (or a sequence's WAV file) cannot take a capture: it exists and is not a
    // regular file, nor a link to one (a device, a pipe, a folder), or a link that leads
    // nowhere (a loop), its folder is missing, or (a sequence) images of its name are there
    // and `replaceImages` is false; "" when it can.
    static std::string targetProblem(const std::string& path, bool replaceImages = false);

    // Checks the settings, opens the encoders and the output and starts the encoding thread.
    bool open(const std::string& path, const VideoSettings& settings);

    // Queues a picture: width * height * 4 bytes, RGBA, rows top first. Waits while every
    // buffer is in use. False once encoding failed or a stop was requested.
    bool pushFrame(const uint8_t* rgba);
    // The zero-copy form: a free buffer to draw into (nullptr on failure), then submitFrame().
    uint8_t* beginFrame();
    void submitFrame();

    // Queues interleaved left/right frames at the capture's sample rate.
    bool pushAudio(const float* interleaved, size_t frames);
    // int16 samples; s becomes s / 32768.
    bool pushAudio(const int16_t* interleaved, size_t frames);

    // Encodes everything queued, flushes the encoders, writes the trailer and puts the file in
    // place. True only when the whole file was written; a capture without pictures writes
    // nothing and is an error.
    bool finish();
    // Stops early: what is queued is encoded, the sound is cut where the last picture ends
    // (sound pushed more than two seconds ahead of the pictures is already encoded and
    // stays), and the file is finished so that it plays up to the last whole frame. True when
    // that file was written.
    bool abort();
    // Safe from a signal handler: later pushes fail at once, so the caller's loop can end and
    // call abort().
    void requestStop() { m_stopRequested.store(true); }
    // Throws the output away: the encoder stops, no file is put in place.
    void cancel();

    bool isOpen() const { return m_sink != nullptr; }
    // Frames taken so far.
    int64_t framesPushed() const { return m_framesPushed; }
    // Frames the encoder has finished with.
    int64_t framesEncoded() const { return m_framesEncoded.load(); }
    // Whether finish() or abort() put a complete file in place.
    bool isComplete() const { return m_complete; }
    const std::string& path() const { return m_path; }
    // The WAV file of a PNG sequence ("" for other files).
    const std::string& audioPath() const { return m_audioPath; }
    // What went wrong; "" when nothing did.
    std::string error() const;

    // Scratch buffers for int16 sound, in samples.
    static constexpr size_t kConvertChunk = 4096;

private:
    bool fail(const std::string& message);
    bool end(bool early);
    void run();
    // Encoder thread: sound waits in m_pending until the pictures it belongs with are
    // encoded, so that a stop can still cut it where the last picture ends.
    bool holdAudio(const float* interleaved, size_t frames);
    bool releaseAudio(int64_t untilFrame);

    std::unique_ptr<MediaSink> m_sink;
    FrameQueue m_queue;
    std::thread m_thread;
    VideoSettings m_settings;
    std::string m_path;
    std::string m_audioPath;
    std::vector<float> m_convert; // int16 to float, sized once
    int64_t m_framesPushed = 0;
    std::atomic<int64_t> m_framesEncoded{0};
    std::atomic<int64_t> m_audioLimit{-1}; // sample frames to encode at most; -1: all
    std::vector<float> m_pending;          // a ring of sound not yet given to the sink
    size_t m_pendingRead = 0;              // values
    size_t m_pendingCount = 0;             // values
    int64_t m_audioWritten = 0;            // sample frames given to the sink
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stopRequested{false};
    bool m_complete = false;
    mutable std::mutex m_errorMutex;
    std::string m_error;
};
