/*
 * Moves pictures and sound from the caller's thread through m_queue to run(), which feeds them to
 * a MediaSink, either a PNG sequence or a muxer. open() builds the sink and starts the thread;
 * end() or cancel() joins it before finishing or discarding the sink, so the two threads do not
 * use the sink at once. Sound takes a detour through the ring m_pending, which lets it out only as
 * far as the encoded pictures reach. Failures from either thread meet in fail(), which later
 * pushes and end() see through m_failed.
 */
#include "capture/VideoEncoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

#include "capture/MediaMuxer.h"
#include "capture/PngSequenceWriter.h"

namespace
{

constexpr int32_t kMaxSide = 16384;
constexpr int32_t kMaxFps = 1000;
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 192000;
constexpr int32_t kMaxQueueFrames = 64;

} // namespace

// An unfinished capture is thrown away here. The join inside cancel() is also needed because
// destroying a std::thread that is still joinable terminates the program.
VideoEncoder::~VideoEncoder()
{
    cancel();
}

// Returns a copy made under the lock, since the encoder thread may be storing a message at the
// same moment.
std::string VideoEncoder::error() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

// Keeps the first message, as later failures are usually consequences of it. The text is stored
// before m_failed is set, and the constant false lets callers write "return fail(...)".
bool VideoEncoder::fail(const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    if (m_error.empty())
        m_error = message;
    m_failed.store(true);
    return false;
}

std::string VideoEncoder::settingsProblem(const std::string& path, const VideoSettings& settings)
{
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSide || settings.height > kMaxSide)
        return "cannot write " + path + ": the size " + std::to_string(settings.width) + "x" +
               std::to_string(settings.height) + " is outside 1x1 to " + std::to_string(kMaxSide) + "x" +
               std::to_string(kMaxSide);
    if (settings.fps <= 0 || settings.fps > kMaxFps)
        return "cannot write " + path + ": the frame rate " + std::to_string(settings.fps) + " is outside 1 to " +
               std::to_string(kMaxFps);
    if (settings.sampleRate != 0 && (settings.sampleRate < kMinSampleRate || settings.sampleRate > kMaxSampleRate))
        return "cannot write " + path + ": the sample rate " + std::to_string(settings.sampleRate) + " Hz is outside " +
               std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate);
    // -1 passes because it selects the codec's default quality.
    if (settings.crf < -1)
        return "cannot write " + path + ": the quality (crf) " + std::to_string(settings.crf) + " is negative";
    if (settings.threads < 0)
        return "cannot write " + path + ": a negative thread count";
    if (PngSequenceWriter::isPattern(path))
        return PngSequenceWriter::patternProblem(path);
    return MediaMuxer::settingsProblem(path, settings);
}

std::string VideoEncoder::targetProblem(const std::string& path, bool replaceImages)
{
    struct stat info;
    const bool sequence = PngSequenceWriter::isPattern(path);
    const std::string target = sequence ? PngSequenceWriter::audioPath(path) : path;
    // An invalid pattern has no WAV path; settingsProblem() is the one that reports it.
    if (target.empty())
        return "";
    if (sequence)
    {
        const std::string problem = PngSequenceWriter::folderProblem(path, replaceImages);
        if (!problem.empty())
            return problem;
    }
    if (stat(target.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
            return "cannot write " + target + ": " + std::strerror(errno);
        // "out.mp4" gives ".", "/out.mp4" gives "/" and "a/b.mp4" gives "a". Without the middle
        // case the root would become an empty name.
        const size_t slash = target.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
        if (stat(folder.c_str(), &info) != 0)
            return "cannot write " + target + ": the folder " + folder +
                   (errno == ENOENT ? " does not exist" : std::string(": ") + std::strerror(errno));
        if (!S_ISDIR(info.st_mode))
            return "cannot write " + target + ": " + folder + " is not a folder";
        return "";
    }
    if (!S_ISREG(info.st_mode))
        return "cannot write " + target + ": it is not a regular file (" +
               (S_ISDIR(info.st_mode)                              ? "a folder"
                : S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? "a pipe or a socket"
                                                                   : "a device") +
               ")";
    return "";
}

bool VideoEncoder::open(const std::string& path, const VideoSettings& settings)
{
    // An earlier capture must be stopped first, because its thread still uses the members reset
    // below.
    cancel();
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_error.clear();
    }
    m_failed.store(false);
    m_stopRequested.store(false);
    m_complete = false;
    m_framesPushed = 0;
    m_framesEncoded.store(0);
    m_audioLimit.store(-1);
    m_path = path;
    m_audioPath.clear();
    m_settings = settings;

    const std::string problem = settingsProblem(path, settings);
    if (!problem.empty())
        return fail(problem);

    // Held locally until everything is set up, so a failed open leaves m_sink null and isOpen()
    // false.
    std::unique_ptr<MediaSink> sink;
    if (PngSequenceWriter::isPattern(path))
    {
        auto sequence = std::make_unique<PngSequenceWriter>();
        if (!sequence->open(path, settings))
            return fail(sequence->error());
        if (settings.sampleRate > 0)
            m_audioPath = PngSequenceWriter::audioPath(path);
        sink = std::move(sequence);
    }
    else
    {
        auto muxer = std::make_unique<MediaMuxer>();
        if (!muxer->open(path, settings))
            return fail(muxer->error());
        sink = std::move(muxer);
    }

    // 1280x720 gives 3686400 bytes a picture. At 48000 Hz the sound room is 192000 values (two
    // channels, two seconds); without sound it is 1, so the ring never has size zero.
    const size_t frameBytes = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height) * 4;
    const int32_t slots = std::clamp(settings.queueFrames, 1, kMaxQueueFrames);
    // Room for two seconds of sound, so a caller may push its sound in large pieces.
    const size_t audioSamples = settings.sampleRate > 0 ? static_cast<size_t>(settings.sampleRate) * 2 * 2 : 1;
    m_queue.configure(frameBytes, slots, audioSamples);
    m_convert.assign(kConvertChunk * 2, 0.0f);
    m_pending.assign(audioSamples, 0.0f);
    m_pendingRead = 0;
    m_pendingCount = 0;
    m_audioWritten = 0;
    m_sink = std::move(sink);
    // Started last: run() reads the sink, the settings, the queue and the ring from its first
    // step.
    m_thread = std::thread(&VideoEncoder::run, this);
    return true;
}

// Gives the sink waiting sound up to the absolute sample frame untilFrame, counted from the start
// of the capture. A target already passed writes nothing, so sound once written is not taken back.
bool VideoEncoder::releaseAudio(int64_t untilFrame)
{
    const size_t capacity = m_pending.size();
    while (m_pendingCount > 0 && m_audioWritten < untilFrame)
    {
        const size_t wanted = static_cast<size_t>(untilFrame - m_audioWritten) * 2;
        // Stops at the ring's end, because the sink needs contiguous values; the next turn
        // continues from index 0. Sizes are even throughout, so a left/right pair is never split.
        const size_t part = std::min({wanted, m_pendingCount, capacity - m_pendingRead});
        if (!m_sink->writeAudio(&m_pending[m_pendingRead], part / 2))
            return false;
        m_pendingRead = (m_pendingRead + part) % capacity;
        m_pendingCount -= part;
        m_audioWritten += static_cast<int64_t>(part / 2);
    }
    return true;
}

// Copies sound into the ring, since the queue's buffer is released after this call. When the ring
// is full it makes room by writing the oldest part early: 960 new frames push out 960 old ones,
// even if their pictures are not encoded yet.
bool VideoEncoder::holdAudio(const float* interleaved, size_t frames)
{
    const size_t capacity = m_pending.size();
    size_t values = frames * 2;
    while (values > 0)
    {
        if (m_pendingCount == capacity)
        {
            // Far ahead of the pictures: the oldest sound goes out now.
            const int64_t oldest = m_audioWritten + static_cast<int64_t>(std::min<size_t>(values, capacity) / 2);
            if (!releaseAudio(oldest))
                return false;
        }
        const size_t write = (m_pendingRead + m_pendingCount) % capacity;
        const size_t part = std::min({values, capacity - m_pendingCount, capacity - write});
        std::copy(interleaved, interleaved + part, &m_pending[write]);
        m_pendingCount += part;
        interleaved += part;
        values -= part;
    }
    return true;
}

// The encoder thread's body. It ends when the queue reports End or the sink fails.
void VideoEncoder::run()
{
    const int64_t rate = m_settings.sampleRate;
    const int64_t fps = m_settings.fps;
    int64_t frames = 0;
    bool ok = true;
    while (ok)
    {
        const uint8_t* frame = nullptr;
        const float* audio = nullptr;
        size_t count = 0;
        const FrameQueue::Item item = m_queue.next(frame, audio, count);
        if (item == FrameQueue::Item::End)
            break;
        if (item == FrameQueue::Item::Video)
        {
            ok = m_sink->writeVideo(frame);
            if (ok)
            {
                // The target is computed from the total, so rounding does not add up: at 44100 Hz
                // and 24 fps it is 1837 after one picture and 3675 after two.
                m_framesEncoded.fetch_add(1);
                ++frames;
                // The sound of the pictures encoded so far (sample k belongs to time k / rate).
                ok = releaseAudio(frames * rate / fps);
            }
        }
        else
        {
            ok = holdAudio(audio, count / 2);
        }
        m_queue.release();
    }
    // Writes the sound still waiting, up to the limit end() set, or all of it when the limit is
    // -1. A cancelled capture skips this, as its output is discarded anyway.
    if (ok && !m_queue.isCancelled())
    {
        const int64_t limit = m_audioLimit.load();
        ok = releaseAudio(limit >= 0 ? limit : INT64_MAX);
    }
    // Nobody takes items from the queue after this point, so it is cancelled as well as the error
    // recorded.
    if (!ok)
    {
        fail(m_sink->error());
        m_queue.cancel();
    }
}

uint8_t* VideoEncoder::beginFrame()
{
    if (!m_sink || m_failed.load() || m_stopRequested.load())
        return nullptr;
    return m_queue.beginFrame();
}

// Must follow a beginFrame() that returned a buffer. m_framesPushed counts pictures queued, not
// encoded; end() derives the sound limit from it.
void VideoEncoder::submitFrame()
{
    if (!m_sink)
        return;
    m_queue.endFrame();
    ++m_framesPushed;
}

bool VideoEncoder::pushFrame(const uint8_t* rgba)
{
    uint8_t* buffer = beginFrame();
    if (!buffer)
        return false;
    std::copy(rgba, rgba + m_queue.frameBytes(), buffer);
    submitFrame();
    // The picture may have been queued and the result still be false, if the encoder failed
    // meanwhile.
    return !m_failed.load();
}

bool VideoEncoder::pushAudio(const float* interleaved, size_t frames)
{
    if (!m_sink || m_failed.load() || m_stopRequested.load())
        return false;
    if (m_settings.sampleRate <= 0)
        return fail("cannot add sound to " + m_path + ": it was opened without a sample rate");
    if (!m_queue.pushAudio(interleaved, frames * 2))
        return false;
    return !m_failed.load();
}

// Converts in pieces that fit m_convert: 10000 frames go as 4096, 4096 and 1808. -32768 becomes
// -1.0 and 16384 becomes 0.5. After a failure, earlier pieces stay queued.
bool VideoEncoder::pushAudio(const int16_t* interleaved, size_t frames)
{
    while (frames > 0)
    {
        const size_t part = std::min(frames, kConvertChunk);
        for (size_t i = 0; i < part * 2; ++i)
            m_convert[i] = static_cast<float>(interleaved[i]) * (1.0f / 32768.0f);
        if (!pushAudio(m_convert.data(), part))
            return false;
        interleaved += part * 2;
        frames -= part;
    }
    return true;
}

bool VideoEncoder::end(bool early)
{
    if (!m_sink)
    {
        // A message left by a failed open() is kept, as it explains more than "not open".
        if (error().empty())
            fail("cannot finish " + m_path + ": it is not open");
        return false;
    }
    // Set before the queue closes, so that run() finds the limit once it has drained the queue. 90
    // pictures at 60 fps and 48000 Hz end the sound at frame 72000.
    if (early)
    {
        // The sound stops where the last queued picture ends.
        m_audioLimit.store(m_framesPushed * m_settings.sampleRate / m_settings.fps);
    }
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
    // Final only after the join, since the thread can still fail on its last items.
    bool ok = !m_failed.load();
    if (ok && m_framesPushed == 0)
        ok = fail("nothing written to " + m_path + ": no pictures were captured");
    if (ok && !m_sink->finish())
        ok = fail(m_sink->error());
    if (!ok)
        m_sink->discard();
    m_sink.reset();
    m_complete = ok;
    return ok;
}

bool VideoEncoder::finish()
{
    // After requestStop() the sound is cut just as abort() does.
    return end(m_stopRequested.load());
}

bool VideoEncoder::abort()
{
    return end(true);
}

void VideoEncoder::cancel()
{
    if (!m_sink)
        return;
    // Cancelled before the join, so the thread is told to stop rather than waited on until the
    // queue runs dry.
    m_queue.cancel();
    if (m_thread.joinable())
        m_thread.join();
    m_sink->discard();
    m_sink.reset();
    m_complete = false;
}
