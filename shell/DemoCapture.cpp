/*
 * Renders a span of the demo's timeline frame by frame, with its music, into a video encoder.
 * Picture time and sound position are both computed from the frame number and not from a clock, so
 * a slow machine changes how long a capture takes but not what it holds. For each frame the loop
 * draws, hands over the picture, then renders and pushes the sound up to the next frame's start. A
 * shared atomic flag lets a stop request end the loop between frames and selects how the encoder
 * is closed. The memory estimates are separate functions, which the capture itself does not call.
 */
#include "shell/DemoCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "capture/VideoEncoder.h"
#include "demo/DemoAssembly.h"
#include "demo/TimelineSchedule.h"
#include "display/FrameCompositor.h"
#include "display/ImageDisplay.h"
#include "display/SampleAverage.h"
#include "display/View.h"
#include "music/MusicCallbacks.h"
#include "music/OpenMptSoundLibrary.h"
#include "raytracer/FrameRenderer.h"

// Read at the start of each frame, between pieces of the music skip and once more after the loop.
// A capture clears it on starting, so a request made earlier has no effect on it.
std::atomic<bool> DemoCapture::s_stopRequested{false};

namespace
{

constexpr int32_t kAudioBlock = 4096;
constexpr const char* kMusicName = "dezazerudiv.xm";

// The demo's music rendered sample by sample from the embedded module, from the start of the
// song, with the timeline's volume applied by each sample's own time.
class MusicTrack
{
public:
    // On failure m_song is still null, and the destructor relies on that to skip freeSong() while
    // still closing the sound system.
    bool open(std::string& error)
    {
        m_sound.setOutput(SoundLibrary::kOutputNone);
        m_file.attachTo(m_sound);
        if (!m_sound.init(DemoCapture::kSampleRate, 32, 1) || (m_song = m_sound.loadSong(kMusicName)) == nullptr)
        {
            error = SoundLibrary::errorText(m_sound.getError());
            return false;
        }
        // Two floats for each sample frame, left and right, so a full block is 8192 floats.
        m_block.assign(static_cast<size_t>(kAudioBlock) * 2, 0.0f);
        return true;
    }

    // Renders sample frames [m_position, until) into out (interleaved stereo); silence after
    // the song's end. Rendering always runs from the song's start, so any range of the
    // timeline holds exactly the samples of the same span of the whole demo.
    void render(int64_t until, std::vector<float>& out)
    {
        // The buffer holds just the samples of this call. It stays empty when until is not past
        // m_position, because rendering never goes backwards.
        out.clear();
        while (m_position < until)
        {
            const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kAudioBlock, until - m_position));
            int32_t got = m_ended ? 0 : m_sound.renderSong(m_song, DemoCapture::kSampleRate, m_block.data(), frames);
            // A short block marks the end for good: the rest of it is filled with silence and the
            // song is not asked for samples again. Without the fill, the tail would repeat samples
            // left from the previous block.
            if (got < frames)
            {
                m_ended = true;
                std::fill(m_block.begin() + 2 * got, m_block.begin() + 2 * frames, 0.0f);
            }
            for (int32_t i = 0; i < frames; ++i)
            {
                const int64_t k = m_position + i;
                // Whole milliseconds, so 48 consecutive samples share one volume: samples 48000 to
                // 48047 all fall at 1000 ms. The product is 64-bit because k * 1000 would pass the
                // 32-bit range after about 45 seconds of sound.
                const int32_t t = static_cast<int32_t>(k * 1000 / DemoCapture::kSampleRate);
                const int32_t volume = TimelineSchedule::musicVolume(t);
                // A negative volume means no scaling here; others are taken relative to
                // kNormalVolume, so half of it gives a gain of 0.5.
                const float gain = volume < 0 ? 1.0f : static_cast<float>(volume) / TimelineSchedule::kNormalVolume;
                out.push_back(m_block[2 * i] * gain);
                out.push_back(m_block[2 * i + 1] * gain);
            }
            m_position += frames;
        }
    }

    // Skips to sample frame `position` by rendering up to it.
    void skipTo(int64_t position, std::vector<float>& scratch, const std::atomic<bool>& stop)
    {
        while (m_position < position && !stop.load())
        {
            // Goes in steps of one second of sound so that a stop request is noticed during a long
            // skip. A stopped skip leaves m_position short of the target, which does no harm in
            // capture() because its loop checks the same flag before rendering more.
            render(std::min<int64_t>(position, m_position + 48000), scratch);
        }
    }

    ~MusicTrack()
    {
        if (m_song != nullptr)
            m_sound.freeSong(m_song);
        m_sound.close();
    }

private:
    MusicCallbacks m_file; // read by m_sound, so it outlives it
    OpenMptSoundLibrary m_sound;
    MusicModule* m_song = nullptr;
    std::vector<float> m_block;
    int64_t m_position = 0;
    bool m_ended = false;
};

} // namespace

// Adding 999 rounds the division up. At 60 fps, 1000 ms gives 60999 / 1000 = frame 60, while 1001
// ms gives 61059 / 1000 = frame 61, since frame 60 would be too early. Times are expected to be
// non-negative.
int64_t DemoCapture::firstFrame(int32_t fromMs, int32_t fps)
{
    // The first frame whose time n x 1000 / fps is at or after fromMs.
    return (static_cast<int64_t>(fromMs) * fps + 999) / 1000;
}

// Rounds exactly as firstFrame() does and is exclusive, so a range ending at 1001 ms and one
// starting there meet at frame 61 without sharing or losing a frame.
int64_t DemoCapture::endFrame(int32_t toMs, int32_t fps)
{
    return (static_cast<int64_t>(toMs) * fps + 999) / 1000;
}

// Computed from the frame number instead of adding up a length per frame, so rounding never
// accumulates. At 60 fps each frame spans 800 samples; at 7 fps the frames start at 0, 6857, 13714
// and so on, and frame 7 is back at exactly 48000. fps must not be zero.
int64_t DemoCapture::sampleAt(int64_t frame, int32_t fps)
{
    return frame * kSampleRate / fps;
}

// A wall time of zero gets its own wording, which avoids dividing by it. 10 seconds of demo in 4
// seconds reads as 2.50x.
std::string DemoCapture::speedLine(double demoSeconds, double wallSeconds)
{
    char text[96];
    if (wallSeconds > 0.0)
        std::snprintf(text, sizeof text, "%.1f s of demo in %.1f s: %.2fx real time", demoSeconds, wallSeconds,
                      demoSeconds / wallSeconds);
    else
        std::snprintf(text, sizeof text, "%.1f s of demo in no measurable time", demoSeconds);
    return text;
}

void DemoCapture::requestStop()
{
    s_stopRequested.store(true);
}

// The size is that of the finished video, not the supersampled one. Image numbering and
// replacement are left for capture() to set.
VideoSettings DemoCapture::videoSettings(const Options& o)
{
    VideoSettings settings;
    settings.width = o.settings.screen.width;
    settings.height = o.settings.screen.height;
    settings.fps = o.fps;
    settings.sampleRate = kSampleRate;
    settings.crf = o.crf;
    settings.preset = o.preset;
    return settings;
}

uint64_t DemoCapture::memoryNeeded(const Options& o)
{
    // Measured peaks (1 frame, 2 tracing threads) fit these within a few percent from 640x360
    // to 30720x17280 samples: the display's float picture, its sample rows and the RGB copy
    // per sample; the encoder's queue, converted pictures and lookahead per output pixel.
    constexpr uint64_t kBase = 64ull << 20;
    constexpr uint64_t kBytesPerSample = 26;
    constexpr uint64_t kBytesPerOutputPixel = 28;
    // Widened to 64 bits before multiplying, with negative sizes counted as 0. For 1280x720 the
    // sum is about 117 MB without supersampling and 189 MB at 2, as only the per-sample part grows
    // with n x n.
    const uint64_t n = static_cast<uint64_t>(std::max(1, o.settings.renderer.supersample));
    const uint64_t pixels = static_cast<uint64_t>(std::max(0, o.settings.screen.width)) *
                            static_cast<uint64_t>(std::max(0, o.settings.screen.height));
    return kBase + pixels * n * n * kBytesPerSample + pixels * kBytesPerOutputPixel;
}

uint64_t DemoCapture::memoryAvailable()
{
    // If the system's figure cannot be read, this value stays and so sets no limit.
    uint64_t available = UINT64_MAX;
    if (std::FILE* info = std::fopen("/proc/meminfo", "r"))
    {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, info))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
                available = static_cast<uint64_t>(kb) * 1024;
        std::fclose(info);
    }
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    {
        // The address space already taken counts against the limit.
        unsigned long long pages = 0;
        if (std::FILE* status = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(status, "%llu", &pages) != 1)
                pages = 0;
            std::fclose(status);
        }
        const uint64_t used = static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        // An unsigned subtraction would wrap to a huge number if usage were already above the
        // limit, so that case gives 0.
        const uint64_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        available = std::min(available, room);
    }
    return available;
}

// Sizes are compared in bytes but shown in units of 1e9 bytes to one decimal, so a narrow miss can
// print the same figure for needed and available.
std::string DemoCapture::memoryProblem(const Options& o, uint64_t available)
{
    const uint64_t needed = memoryNeeded(o);
    if (needed <= available)
        return "";
    auto gigabytes = [](uint64_t bytes)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
        return std::string(text);
    };
    const int32_t n = std::max(1, o.settings.renderer.supersample);
    std::string text =
        "a " + std::to_string(o.settings.screen.width) + "x" + std::to_string(o.settings.screen.height) + " capture";
    if (n > 1)
        text += " at --supersample " + std::to_string(n) + " (" + std::to_string(o.settings.screen.width * n) + "x" +
                std::to_string(o.settings.screen.height * n) + " samples)";
    text += " needs about " + gigabytes(needed) + " of memory, and " + gigabytes(available) + " is available";
    // The finest supersampling that fits at this size, or else the largest size of this shape.
    Options smaller = o;
    // Tries the finest setting below the present one first. With n = 1 the body never runs, and
    // the loop leaves the value at 0, hence the reset to 1 that follows.
    for (smaller.settings.renderer.supersample = n - 1; smaller.settings.renderer.supersample >= 1;
         --smaller.settings.renderer.supersample)
        if (memoryNeeded(smaller) <= available)
            return text + "; --supersample " + std::to_string(smaller.settings.renderer.supersample) + " fits";
    smaller.settings.renderer.supersample = 1;
    while (smaller.settings.screen.width > 160 && smaller.settings.screen.height > 120 &&
           memoryNeeded(smaller) > available)
    {
        // Each round takes a tenth off and clears the lowest bit to keep the sides even: 1280x720
        // becomes 1152x648, then 1036x582. The sides are rounded separately, so the shape is kept
        // only approximately, and the result is the first step that fits.
        smaller.settings.screen.width = (smaller.settings.screen.width * 9 / 10) & ~1;
        smaller.settings.screen.height = (smaller.settings.screen.height * 9 / 10) & ~1;
    }
    if (memoryNeeded(smaller) <= available)
        return text + "; about " + std::to_string(smaller.settings.screen.width) + "x" +
               std::to_string(smaller.settings.screen.height) + " fits";
    return text + "; no capture fits";
}

int DemoCapture::run(const Options& o, std::FILE* err)
{
    try
    {
        return capture(o, err);
    }
    catch (const std::bad_alloc&)
    {
        // By now the locals of capture() have been destroyed by unwinding. The leading newline
        // moves the message off a progress line that may still be open.
        std::fprintf(err,
                     "\nquorvinal: out of memory for a %dx%d capture at --supersample %d; nothing complete "
                     "was written\n",
                     o.settings.screen.width, o.settings.screen.height, std::max(1, o.settings.renderer.supersample));
        return kExitFailed;
    }
}

int DemoCapture::capture(const Options& o, std::FILE* err)
{
    using Clock = std::chrono::steady_clock;
    s_stopRequested.store(false);

    const int32_t n = std::max(1, o.settings.renderer.supersample);
    ImageDisplay display;
    // The display is n times larger each way than the video, so one output pixel is covered by n x
    // n display pixels.
    display.configure(o.settings.screen.width * n, o.settings.screen.height * n, View::kClassicScale, 32, false);
    // The samples are the display's own pixels, averaged here: the renderer traces one a pixel.
    RendererSettings frames = o.settings.renderer;
    frames.supersample = 1;
    DemoAssembly demo(display, frames, o.soundSystem);
    if (!demo.renderer().fitGrid(display))
    {
        std::fprintf(err, "quorvinal: not enough memory for %dx%d frames\n", o.settings.screen.width * n,
                     o.settings.screen.height * n);
        return kExitFailed;
    }
    display.createWindow();
    if (!demo.createFonts())
    {
        std::fprintf(err, "quorvinal: %s\n", display.error());
        return kExitFailed;
    }
    demo.createWorld();
    demo.showAnatomy(o.show);

    MusicTrack music;
    std::string error;
    if (!music.open(error))
    {
        std::fprintf(err, "quorvinal: the music cannot be played: %s\n", error.c_str());
        return kExitFailed;
    }

    VideoSettings settings = videoSettings(o);
    const int64_t first = firstFrame(o.settings.range.fromMs, o.fps);
    const int64_t end = endFrame(o.settings.range.toMs, o.fps);
    // Images are numbered from 1 whatever part of the timeline they show, as ffmpeg numbers
    // the images it writes and looks for the first one it reads.
    settings.firstFrameNumber = 1;
    settings.replaceImages = o.overwrite;
    VideoEncoder encoder;
    if (!encoder.open(o.path, settings))
    {
        std::fprintf(err, "quorvinal: cannot capture into %s: %s\n", o.path.c_str(), encoder.error().c_str());
        return kExitFailed;
    }

    std::vector<float> audio;
    audio.reserve(static_cast<size_t>(kSampleRate / std::max(1, o.fps) + kAudioBlock) * 2 + 2);
    // The music is brought to the first frame's sample before the clock starts, so the skip is not
    // counted in the reported speed. The samples left in audio are dropped by the next render().
    music.skipTo(sampleAt(first, o.fps), audio, s_stopRequested);
    // One sample per pixel goes straight into the encoder's picture; n x n samples are read
    // and averaged.
    std::vector<uint8_t> rgb(n > 1 ? static_cast<size_t>(o.settings.screen.width) * n * o.settings.screen.height * n * 3
                                   : 0);
    const int64_t total = end - first;
    const Clock::time_point started = Clock::now();
    Clock::time_point lastReport = started;
    bool stopped = false;
    for (int64_t frame = first; frame < end; ++frame)
    {
        if (s_stopRequested.load())
        {
            stopped = true;
            break;
        }
        // Uses the frame's number on the whole timeline, so a partial capture shows the same
        // moments as a full one. At 60 fps the times run 0, 16, 33, 50 ms.
        const int32_t t = static_cast<int32_t>(frame * 1000 / o.fps);
        demo.drawFrame(t);
        uint8_t* picture = encoder.beginFrame();
        if (picture == nullptr)
        {
            // Tells a requested stop from an encoder that gave no picture for another reason. In
            // the latter case stopped stays false and control goes on to finish(), whose result
            // decides whether an error is reported.
            stopped = s_stopRequested.load();
            break;
        }
        if (n > 1)
        {
            display.readRgb(rgb.data());
            SampleAverage::average(rgb.data(), 3, o.settings.screen.width, n, picture, 0, o.settings.screen.height);
        }
        else
        {
            display.readRgba(picture);
        }
        encoder.submitFrame();
        // Renders up to where the next frame begins, so picture and sound advance together. The
        // size is halved for pushAudio() because the buffer is interleaved stereo.
        music.render(sampleAt(frame + 1, o.fps), audio);
        if (!encoder.pushAudio(audio.data(), audio.size() / 2))
        {
            stopped = s_stopRequested.load();
            break;
        }

        const Clock::time_point now = Clock::now();
        const int64_t done = frame + 1 - first;
        // Runs on the capturing thread after both picture and sound were handed over. A
        // requestStop() made from it takes effect before the next frame is drawn.
        if (o.onFrame)
        {
            o.onFrame(done);
        }
        // Reports at most about twice a second, plus once for the last frame so the line ends at
        // 100%. With 120 of 600 frames done in 60 seconds, the rate is 2.0 frames/s and 240
        // seconds remain, shown as 4:00.
        if (!o.quiet && (now - lastReport > std::chrono::milliseconds(500) || done == total))
        {
            lastReport = now;
            const double seconds = std::chrono::duration<double>(now - started).count();
            const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
            const double left = rate > 0.0 ? static_cast<double>(total - done) / rate : 0.0;
            std::fprintf(err, "\rframe %lld of %lld (%.1f%%), %.1f frames/s, %d:%02d left  ",
                         static_cast<long long>(done), static_cast<long long>(total), 100.0 * done / total, rate,
                         static_cast<int>(left) / 60, static_cast<int>(left) % 60);
            std::fflush(err);
        }
    }
    if (!o.quiet)
        std::fprintf(err, "\n");

    // Tested before the general stop case, whose condition also covers this one: with no frame
    // pushed there is nothing to keep, so the encoder is cancelled. The flag is read again because
    // a request can arrive after the loop's last check.
    if ((stopped || s_stopRequested.load()) && encoder.framesPushed() == 0)
    {
        encoder.cancel();
        std::fprintf(err, "quorvinal: capture stopped before its first frame; nothing was written\n");
        return kExitInterrupted;
    }
    if (stopped || s_stopRequested.load())
    {
        // Closes the output with what it has. The message gives the encoder's own count, which
        // need not equal the number of frames the loop drew.
        if (!encoder.abort())
        {
            std::fprintf(err, "quorvinal: capture stopped; %s\n", encoder.error().c_str());
            return kExitFailed;
        }
        std::fprintf(err, "quorvinal: capture stopped; %s holds the first %lld frames and their sound\n",
                     o.path.c_str(), static_cast<long long>(encoder.framesEncoded()));
        return kExitInterrupted;
    }
    if (!encoder.finish())
    {
        std::fprintf(err, "quorvinal: cannot capture into %s: %s\n", o.path.c_str(), encoder.error().c_str());
        return kExitFailed;
    }
    // Taken after finish(), so the speed includes the encoder's closing work. 600 frames at 60 fps
    // count as 10.0 seconds of demo.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(err, "Captured %lld frames (%dx%d, %d fps) into %s%s%s; %s\n", static_cast<long long>(total),
                 o.settings.screen.width, o.settings.screen.height, o.fps, o.path.c_str(),
                 encoder.audioPath().empty() ? "" : ", sound in ", encoder.audioPath().c_str(),
                 speedLine(static_cast<double>(total) / o.fps, seconds).c_str());
    return kExitDone;
}
