#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "capture/PngWriter.h"
#include "demo/DemoAssembly.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "shell/DemoCapture.h"
#include "tests/support/DecodedMedia.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace
{

// The demo's frame at timeline time t, as the timeline renderer draws it (8-bit RGB).
std::vector<uint8_t> liveFrame(int32_t width, int32_t height, int32_t detail, int32_t t)
{
    ImageDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    display.createWindow();
    RendererSettings settings{.finestBlockPixels = detail};
    DemoAssembly demo(display, settings);
    EXPECT_TRUE(demo.createFonts());
    demo.createWorld();
    demo.drawFrame(t);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    display.readRgb(rgb.data());
    return rgb;
}

DemoCapture::Options small(const std::string& path, int32_t fromMs, int32_t toMs, int32_t fps)
{
    DemoCapture::Options o;
    o.path = path;
    o.settings.screen.width = 160;
    o.settings.screen.height = 120;
    o.fps = fps;
    o.settings.renderer.finestBlockPixels = 2;
    o.settings.range.fromMs = fromMs;
    o.settings.range.toMs = toMs;
    o.quiet = true;
    return o;
}

// 16-bit stereo samples of a WAV file written by the capture.
std::vector<int16_t> wavSamples(const std::string& path)
{
    const std::vector<uint8_t> bytes = testfiles::readBytes(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44)
        return samples;
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

int capture(const DemoCapture::Options& o)
{
    std::FILE* sink = std::tmpfile();
    const int code = DemoCapture::run(o, sink);
    std::fclose(sink);
    return code;
}

TEST(DemoCapture, FramesAndSamplesOfARange)
{
    EXPECT_EQ(DemoCapture::firstFrame(0, 60), 0);
    EXPECT_EQ(DemoCapture::firstFrame(50900, 10), 509);
    EXPECT_EQ(DemoCapture::firstFrame(1, 60), 1); // the frame at 16.67 ms is the first at or after 1 ms
    EXPECT_EQ(DemoCapture::endFrame(311000, 60), 18660);
    EXPECT_EQ(DemoCapture::endFrame(311000, 30), 9330);
    EXPECT_EQ(DemoCapture::sampleAt(509, 10), 509 * 4800);
    EXPECT_EQ(DemoCapture::sampleAt(18660, 60), 311 * 48000);
}

// A lossless capture around the first scene cut: every image equals the live frame at its time,
// byte for byte, and its sound is the same span of a longer capture, sample for sample.
TEST(DemoCapture, PngSequenceEqualsTheLiveFramesAndRangesJoin)
{
    TempDir dir;
    ASSERT_EQ(capture(small(dir / "cut_%05d.png", 50900, 51200, 10)), DemoCapture::kExitDone);
    PngWriter png;
    for (int32_t n : {509, 510, 511})
    {
        const std::vector<uint8_t> live = liveFrame(160, 120, 2, n * 100);
        ASSERT_TRUE(png.write(dir / "live.png", live.data(), 160, 120, PngWriter::Format::Rgb8)) << png.error();
        // The images are numbered from 1, whatever time the range starts at.
        char name[32];
        std::snprintf(name, sizeof name, "cut_%05d.png", n - 508);
        EXPECT_EQ(testfiles::readBytes(dir / name), testfiles::readBytes(dir / "live.png")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "cut_00004.png"));

    ASSERT_EQ(capture(small(dir / "wide_%05d.png", 50000, 52000, 10)), DemoCapture::kExitDone);
    const std::vector<int16_t> range = wavSamples(dir / "cut.wav");
    const std::vector<int16_t> wide = wavSamples(dir / "wide.wav");
    ASSERT_EQ(range.size(), static_cast<size_t>(0.3 * 48000) * 2);
    ASSERT_EQ(wide.size(), static_cast<size_t>(2 * 48000) * 2);
    const size_t offset = static_cast<size_t>(0.9 * 48000) * 2;
    EXPECT_TRUE(std::equal(range.begin(), range.end(), wide.begin() + offset));
    // There is music there, not silence.
    int32_t loudest = 0;
    for (int16_t s : range)
        loudest = std::max<int32_t>(loudest, std::abs(s));
    EXPECT_GT(loudest, 1000);
}

TEST(DemoCapture, SpeedIsTheDemoTimeOverTheWallTime)
{
    struct Case
    {
        double demoSeconds;
        double wallSeconds;
        const char* line;
    };
    const Case cases[] = {
        {311.0, 402.1, "311.0 s of demo in 402.1 s: 0.77x real time"},
        {10.0, 4.0, "10.0 s of demo in 4.0 s: 2.50x real time"},
        {0.5, 2.0, "0.5 s of demo in 2.0 s: 0.25x real time"},
        {1.0, 0.0, "1.0 s of demo in no measurable time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoCapture::speedLine(c.demoSeconds, c.wallSeconds), c.line);
}

TEST(DemoCapture, AnMp4DecodesWithItsFramesRateSizeAndSound)
{
    TempDir dir;
    std::FILE* report = std::tmpfile();
    ASSERT_EQ(DemoCapture::run(small(dir / "cut.mp4", 50500, 51500, 20), report), DemoCapture::kExitDone);
    std::rewind(report);
    std::string printed;
    for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report))
        printed += static_cast<char>(c);
    std::fclose(report);
    // The last line tells the speed of the capture of its 20 frames at 20 fps.
    EXPECT_NE(printed.find("Captured 20 frames (160x120, 20 fps) into " + (dir / "cut.mp4") + "; 1.0 s of demo in "),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("x real time\n"), std::string::npos) << printed;
    DecodedMedia media;
    ASSERT_TRUE(media.load(dir / "cut.mp4", 10)) << media.m_error;
    EXPECT_EQ(media.m_videoFrames, 20);
    EXPECT_EQ(media.m_frameRateNum * 1, media.m_frameRateDen * 20);
    EXPECT_EQ(media.m_width, 160);
    EXPECT_EQ(media.m_height, 120);
    ASSERT_TRUE(media.m_hasAudio);
    EXPECT_EQ(media.m_sampleRate, 48000);
    // One second of sound; the AAC stream ends on a whole block of 1024 samples.
    EXPECT_GE(media.audioFrames(), 48000);
    EXPECT_LT(media.audioFrames(), 48000 + 1024);

    // Frame 10 is timeline time 51000 ms: the live frame there, within the codec's loss.
    const std::vector<uint8_t> live = liveFrame(160, 120, 2, 51000);
    ASSERT_EQ(media.m_keptFrame.size(), static_cast<size_t>(160 * 120 * 4));
    double error = 0.0;
    for (size_t i = 0, j = 0; i < live.size(); i += 3, j += 4)
        for (int k = 0; k < 3; ++k)
            error += std::abs(int(live[i + k]) - int(media.m_keptFrame[j + k]));
    EXPECT_LT(error / live.size(), 6.0);
}

TEST(DemoCapture, AStoppedCaptureLeavesAFileThatPlays)
{
    TempDir dir;
    DemoCapture::Options o = small(dir / "long.mkv", 14000, 200000, 60);
    // The stop comes from another thread once a few frames are on their way, as Ctrl-C would
    // (a fixed delay could fall before the first frame on a loaded machine).
    std::thread stopper;
    o.onFrame = [&stopper](int64_t framesDone)
    {
        if (framesDone == 3)
            stopper = std::thread([] { DemoCapture::requestStop(); });
    };
    const int code = capture(o);
    stopper.join();
    ASSERT_EQ(code, DemoCapture::kExitInterrupted);
    DecodedMedia media;
    ASSERT_TRUE(media.load(dir / "long.mkv")) << media.m_error;
    EXPECT_GT(media.m_videoFrames, 0);
    EXPECT_LT(media.m_videoFrames, (200000 - 14000) * 60 / 1000);
    EXPECT_TRUE(media.m_hasAudio);
}

// A capture that cannot fit in memory is refused before it starts, with the figures and what
// would fit: fewer samples per pixel, or else a smaller picture.
TEST(DemoCapture, ACaptureLargerThanTheMemoryIsRefusedWithWhatFits)
{
    constexpr uint64_t kGB = 1000000000ull;
    struct Case
    {
        int32_t width, height, supersample;
        uint64_t available;
        const char* message; // "" when it fits
    };
    const Case cases[] = {
        {1280, 720, 1, 1 * kGB, ""},
        {7680, 4320, 1, 24 * kGB, ""},
        {7680, 4320, 4, 6 * kGB,
         "a 7680x4320 capture at --supersample 4 (30720x17280 samples) needs about 14.8 GB of memory, and 6.0 GB "
         "is available; --supersample 2 fits"},
        {7680, 4320, 2, 1 * kGB, "; about 5038x2832 fits"},
        {1280, 720, 1, 10000000, "; no capture fits"},
    };
    for (const Case& c : cases)
    {
        DemoCapture::Options o = small("x.mp4", 0, 1000, 1);
        o.settings.screen.width = c.width;
        o.settings.screen.height = c.height;
        o.settings.renderer.supersample = c.supersample;
        const std::string problem = DemoCapture::memoryProblem(o, c.available);
        if (*c.message == '\0')
        {
            EXPECT_EQ(problem, "") << c.width << "x" << c.height;
        }
        else
        {
            EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        }
        // What the message offers fits.
        const size_t fits = problem.find("; --supersample ");
        if (fits != std::string::npos)
        {
            o.settings.renderer.supersample = std::atoi(problem.c_str() + fits + 16);
            EXPECT_LE(DemoCapture::memoryNeeded(o), c.available) << problem;
        }
    }
    EXPECT_GT(DemoCapture::memoryAvailable(), 0u);
}

// An allocation that fails all the same ends the capture with a message and exit code 1, not
// an abort; nothing is written.
TEST(DemoCapture, RunningOutOfMemoryIsAClearFailure)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    TempDir dir;
    const std::string result = testfiles::runInChild(
        [&]
        {
            // Room for what the process has now and 512 MB more.
            std::FILE* status = std::fopen("/proc/self/statm", "r");
            unsigned long long pages = 0;
            if (status == nullptr || std::fscanf(status, "%llu", &pages) != 1)
                return std::string("no statm");
            std::fclose(status);
            const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512ull << 20);
            const rlimit limit{room, room};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return std::string("no limit");
            DemoCapture::Options o = small(dir / "big.mp4", 0, 1000, 1);
            o.settings.screen.width = 4096;
            o.settings.screen.height = 2160;
            o.settings.renderer.supersample = 4;
            std::FILE* err = std::tmpfile();
            const int code = DemoCapture::run(o, err);
            std::rewind(err);
            char text[512] = "";
            const size_t got = std::fread(text, 1, sizeof text - 1, err);
            text[got] = '\0';
            return std::to_string(code) + ": " + text;
        },
        false);
    EXPECT_EQ(result.rfind("1: ", 0), 0u) << result;
    EXPECT_NE(result.find("out of memory for a 4096x2160 capture at --supersample 4"), std::string::npos) << result;
    EXPECT_TRUE(dir.names().empty());
#endif
}

TEST(DemoCapture, AnUnwritableTargetFailsAndLeavesItAlone)
{
    TempDir dir;
    // A full disk behind a link: the link stays and nothing is reported as complete.
    ASSERT_EQ(symlink("/dev/full", (dir / "full.mp4").c_str()), 0);
    EXPECT_EQ(capture(small(dir / "full.mp4", 0, 500, 10)), DemoCapture::kExitFailed);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "full.mp4"));
    // A folder that is not there.
    EXPECT_EQ(capture(small(dir / "missing/out.mp4", 0, 500, 10)), DemoCapture::kExitFailed);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"full.mp4"});
}

} // namespace
