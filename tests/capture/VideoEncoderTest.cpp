#include "capture/PngSequenceWriter.h"
#include "capture/VideoEncoder.h"
#include "tests/support/DecodedMedia.h"
#include "tests/support/PngFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include <png.h>

namespace
{

using testfiles::readBytes;

// At 30 pictures a second, one picture's sound is 1600 sample frames at 48000 Hz and 1470 at 44100
// Hz. Width and height are even, as the encoder demands.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
constexpr int32_t kFps = 30;

VideoSettings smallSettings(int32_t sampleRate = 48000)
{
    VideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.sampleRate = sampleRate;
    return settings;
}

// Pushes `frames` pictures, each with its share of a rising tone (sample k belongs to time
// k / rate), as a capture of the timeline does. Returns the sample frames pushed.
int64_t pushCapture(VideoEncoder& encoder, int32_t frames, int32_t sampleRate, int32_t firstFrame = 0)
{
    int64_t samples = 0;
    for (int32_t n = firstFrame; n < firstFrame + frames; ++n)
    {
        const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, n);
        EXPECT_TRUE(encoder.pushFrame(frame.data())) << encoder.error();
        if (sampleRate > 0)
        {
            // Both ends are worked out from the picture number, so a share starts where the last
            // one ended and rounding cannot add up: at 44100 Hz picture 1 covers samples 1470 to
            // 2939. Widening before the multiplication keeps high picture numbers from
            // overflowing.
            const int64_t from = static_cast<int64_t>(n) * sampleRate / kFps;
            const int64_t to = static_cast<int64_t>(n + 1) * sampleRate / kFps;
            const std::vector<float> sound = testfiles::sweep(sampleRate, from, static_cast<size_t>(to - from));
            EXPECT_TRUE(encoder.pushAudio(sound.data(), static_cast<size_t>(to - from))) << encoder.error();
            samples += to - from;
        }
    }
    return samples;
}

// Mean absolute difference of the colour bytes, from 0 to 255. Buffers that are empty or of
// unequal size give 1e9, so a missing picture fails an upper limit instead of dividing by zero.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (i % 4 == 3)
            continue; // alpha
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        ++count;
    }
    return sum / static_cast<double>(count);
}

// Where the decoded sound lines up best with `source`: the number of decoded samples before
// source sample 0, searched up to `maxLag`.
int64_t bestLag(const std::vector<float>& decoded, const std::vector<float>& source, int64_t maxLag)
{
    int64_t best = -1;
    double bestError = 1e30;
    // The squared error is summed over source samples 4800 to 9599, which is 0.1 s to 0.2 s at 48
    // kHz, clear of the start. Just `decoded` is checked for its length, so `source` needs at
    // least 9600 stereo frames.
    const int64_t window = 4800;
    for (int64_t lag = 0; lag <= maxLag; ++lag)
    {
        double error = 0.0;
        for (int64_t j = 4800; j < 4800 + window && 2 * (lag + j) + 1 < static_cast<int64_t>(decoded.size()); ++j)
        {
            const double left = decoded[2 * (lag + j)] - source[2 * j];
            const double right = decoded[2 * (lag + j) + 1] - source[2 * j + 1];
            error += left * left + right * right;
        }
        if (error < bestError)
        {
            bestError = error;
            best = lag;
        }
    }
    return best;
}

// What one kind of file is expected to decode to. The name is also the file extension that selects
// the container.
struct Container
{
    const char* name;
    const char* videoCodec;
    const char* audioCodec;
    int32_t inputRate;
    // How the encoders' priming (the leading delay: AAC 1024 samples, Opus 312 at 48 kHz)
    // comes back. MP4 states it in an edit list and WebM in the track's CodecDelay, so decoders
    // drop it; Matroska has no such field for AAC, so the priming stays in the sound, which
    // starts that much before the first picture instead.
    int64_t primingKept; // decoded samples before source sample 0
    int64_t audioLead;   // how long before the first picture the first audio packet is stamped
    int32_t codecFrame;  // the last packet is whole: up to a codec frame of padding at the end
};

TEST(VideoEncoder, ContainersDecodeToTheFramesRateSizeAndSoundGiven)
{
    const Container containers[] = {
        {"mp4", "h264", "aac", 48000, 0, 0, 1024},
        {"mkv", "h264", "aac", 48000, 1024, 1024, 1024},
        {"webm", "vp9", "opus", 48000, 0, 312, 960},
        {"webm", "vp9", "opus", 44100, 0, 312, 960}, // Opus resamples to 48000 Hz
    };
    // 0.8 s: 24 pictures carry 38400 sample frames at 48000 Hz, or 35280 at 44100 Hz.
    const int32_t frames = 24;
    for (const Container& c : containers)
    {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.inputRate) + " Hz");
        TempDir dir;
        const std::string path = dir / (std::string("clip.") + c.name);
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(path, smallSettings(c.inputRate))) << encoder.error();
        const int64_t pushed = pushCapture(encoder, frames, c.inputRate);
        ASSERT_TRUE(encoder.finish()) << encoder.error();
        EXPECT_TRUE(encoder.isComplete());
        EXPECT_EQ(encoder.framesEncoded(), frames);
        EXPECT_EQ(dir.names(), std::vector<std::string>{std::string("clip.") + c.name});

        DecodedMedia media;
        ASSERT_TRUE(media.load(path, 12)) << media.m_error;
        ASSERT_TRUE(media.m_hasVideo);
        EXPECT_EQ(media.m_videoCodec, c.videoCodec);
        EXPECT_EQ(media.m_videoFrames, frames);
        EXPECT_EQ(media.m_width, kWidth);
        EXPECT_EQ(media.m_height, kHeight);
        EXPECT_EQ(media.m_pixelFormat, "yuv420p");
        EXPECT_EQ(media.m_colorPrimaries, 1); // BT.709
        EXPECT_EQ(media.m_colorTransfer, 1);
        EXPECT_EQ(media.m_colorSpace, 1);
        EXPECT_EQ(media.m_colorRange, 1); // limited ("tv") range
        ASSERT_GT(media.m_frameRateDen, 0);
        EXPECT_DOUBLE_EQ(static_cast<double>(media.m_frameRateNum) / media.m_frameRateDen, kFps);
        ASSERT_EQ(media.m_frameTimes.size(), static_cast<size_t>(frames));
        // Times are measured from the first picture, because it need not be at zero: in Matroska
        // the sound's priming comes before it. The tolerance is for a 1 ms clock, which stores
        // 33.33 ms as 33.
        const double start = media.m_frameTimes[0];
        for (int32_t n = 0; n < frames; ++n)
            EXPECT_NEAR(media.m_frameTimes[n] - start, static_cast<double>(n) / kFps, 0.001) << "picture " << n;

        // Picture 12 came back close to its source, and closer than to another picture.
        const double own = meanDifference(media.m_keptFrame, testfiles::testFrame(kWidth, kHeight, 12));
        // Picture 6 is the control: a small difference alone would also fit source pictures that
        // hardly differ from one another.
        const double other = meanDifference(media.m_keptFrame, testfiles::testFrame(kWidth, kHeight, 6));
        EXPECT_LT(own, 4.0);
        EXPECT_GT(other, 2.0 * own);

        ASSERT_TRUE(media.m_hasAudio);
        EXPECT_EQ(media.m_audioCodec, c.audioCodec);
        EXPECT_EQ(media.m_sampleRate, 48000);
        EXPECT_EQ(media.m_channels, 2);
        // 35280 * 48000 / 44100 = 38400, so both input rates give the same length. The decoded
        // count must then lie from 38400 to 39423 for mp4 and from 39424 to 40447 for mkv.
        const int64_t expected = pushed * 48000 / c.inputRate;
        EXPECT_GE(media.audioFrames(), expected + c.primingKept);
        EXPECT_LT(media.audioFrames(), expected + c.primingKept + c.codecFrame);
        // In time with the pictures: the first audio packet is stamped `audioLead` samples
        // before the first picture (within the container's 1 ms clock)...
        EXPECT_NEAR((start - media.m_audioStart) * 48000.0, static_cast<double>(c.audioLead), 48.0);
        if (c.inputRate != 48000)
            continue; // (resampled sound is checked by its length only)
        // ...and source sample j is decoded sample primingKept + j, so it plays at j / rate
        // after the first picture.
        const std::vector<float> source = testfiles::sweep(48000, 0, static_cast<size_t>(expected));
        // A rising tone fits itself at one lag, where a steady one would fit again a period later.
        // The search reaches twice the AAC priming.
        EXPECT_EQ(bestLag(media.m_audio, source, 2048), c.primingKept);
        double squares = 0.0;
        double worst = 0.0;
        int64_t count = 0;
        // Leaves out 2048 frames at both ends, where coded blocks can overlap silence or padding.
        // The root mean square judges the general loss; the limit on the worst sample catches a
        // single click that the average would hide.
        for (int64_t j = 2048; j < expected - 2048; ++j, ++count)
        {
            const double d = media.m_audio[2 * (c.primingKept + j)] - source[2 * j];
            squares += d * d;
            worst = std::max(worst, std::fabs(d));
        }
        EXPECT_LT(std::sqrt(squares / static_cast<double>(count)), 0.02);
        EXPECT_LT(worst, 0.1);
    }
}

TEST(VideoEncoder, PicturesAreCodedWithTheBt709MatrixInLimitedRangeAsTagged)
{
    // Quadrants of pure red, green, blue and white. Their BT.709 values in limited range
    // (Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), Cb = 128 + 224 (B - Y') / 1.8556,
    // Cr = 128 + 224 (R - Y') / 1.5748): BT.601 would give red a Y of 81, full range a white of 255.
    struct Quadrant
    {
        uint8_t r, g, b;
        double y, cb, cr;
    };
    // Red by hand: Y = 16 + 219 * 0.2126 = 62.56, and Cr = 128 + 224 * 0.7874 / 1.5748 = 240, the
    // top of the limited range. White has no colour, so both its chroma values rest at 128.
    const Quadrant quadrants[4] = {
        {255, 0, 0, 62.56, 102.33, 240.0},
        {0, 255, 0, 172.63, 41.67, 26.27},
        {0, 0, 255, 31.81, 240.0, 117.73},
        {255, 255, 255, 235.0, 128.0, 128.0},
    };
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            // The lower half adds 2 and the right half adds 1, so the table runs top left, top
            // right, bottom left, bottom right.
            const Quadrant& q = quadrants[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
            uint8_t* p = &picture[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = q.r;
            p[1] = q.g;
            p[2] = q.b;
            p[3] = 255;
        }
    for (const char* extension : {"mp4", "webm"})
    {
        SCOPED_TRACE(extension);
        TempDir dir;
        const std::string path = dir / (std::string("colours.") + extension);
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(path, smallSettings(0))) << encoder.error();
        for (int32_t n = 0; n < 3; ++n)
            ASSERT_TRUE(encoder.pushFrame(picture.data()));
        ASSERT_TRUE(encoder.finish()) << encoder.error();
        DecodedMedia media;
        ASSERT_TRUE(media.load(path, 1)) << media.m_error;
        ASSERT_FALSE(media.m_keptPlanes[0].empty());
        for (int32_t i = 0; i < 4; ++i)
        {
            // The middle of the quadrant: x is 24 or 72, y is 16 or 48. Near the edges,
            // half-resolution chroma and compression would blend neighbouring colours.
            const int32_t x = (i % 2) * kWidth / 2 + kWidth / 4;
            const int32_t y = (i / 2) * kHeight / 2 + kHeight / 4;
            // Two steps leave room for compression loss but not for the wrong matrix: with BT.601,
            // red's Y would miss by about 18.
            EXPECT_NEAR(media.planeValue(0, x, y), quadrants[i].y, 2.0) << "quadrant " << i;
            EXPECT_NEAR(media.planeValue(1, x, y), quadrants[i].cb, 2.0) << "quadrant " << i;
            EXPECT_NEAR(media.planeValue(2, x, y), quadrants[i].cr, 2.0) << "quadrant " << i;
        }
        EXPECT_FALSE(media.m_hasAudio);
    }
}

std::vector<uint8_t> rgbOf(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    return rgb;
}

TEST(VideoEncoder, APngSequenceHoldsEveryFrameExactlyAndTheSoundBesideIt)
{
    TempDir dir;
    VideoSettings settings = smallSettings(44100);
    settings.firstFrameNumber = 58;
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(dir / "shot_%04d.png", settings)) << encoder.error();
    EXPECT_EQ(encoder.audioPath(), dir / "shot.wav");
    std::vector<int16_t> sound;
    for (int32_t n = 0; n < 5; ++n)
    {
        const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, n);
        ASSERT_TRUE(encoder.pushFrame(frame.data()));
        std::vector<int16_t> part(1470 * 2);
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = static_cast<int16_t>((n * 1470 * 2 + static_cast<int32_t>(i)) * 37 % 65536 - 32768);
        ASSERT_TRUE(encoder.pushAudio(part.data(), 1470));
        sound.insert(sound.end(), part.begin(), part.end());
    }
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"shot.wav", "shot_0058.png", "shot_0059.png", "shot_0060.png",
                                                     "shot_0061.png", "shot_0062.png"}));
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(decodePngRgb(dir / ("shot_00" + std::to_string(58 + n) + ".png")),
                  rgbOf(testfiles::testFrame(kWidth, kHeight, n)))
            << "frame " << n;
    const std::vector<uint8_t> wav = readBytes(dir / "shot.wav");
    ASSERT_EQ(wav.size(), 44 + sound.size() * 2);
    EXPECT_EQ(wav[40] | (wav[41] << 8) | (wav[42] << 16), static_cast<int>(sound.size() * 2));
    for (size_t i = 0; i < sound.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8)), sound[i]) << i;
}

TEST(VideoEncoder, SequencePatternsNameTheirImagesAndSound)
{
    struct Case
    {
        const char* pattern;
        int64_t number;
        const char* image; // "" when the pattern is refused
        const char* sound;
    };
    // The sound's name is the pattern without its number field. An underscore before the field
    // goes too, hyphens stay, and if nothing is left the name is audio.wav. In a pattern, %%
    // stands for one percent sign.
    const Case cases[] = {
        {"out/f%d.png", 7, "out/f7.png", "out/f.wav"},
        {"out/f_%05d.png", 42, "out/f_00042.png", "out/f.wav"},
        {"%d.png", 3, "3.png", "audio.wav"},
        {"a/take-%03d-final.PNG", 12, "a/take-012-final.PNG", "a/take--final.wav"},
        {"100%%_%d.png", 1, "100%_1.png", "100%.wav"},
        {"no-field.png", 1, "", ""},
        {"two%d%d.png", 1, "", ""},
        {"bad%s.png", 1, "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PngSequenceWriter::imagePath(c.pattern, c.number), c.image) << c.pattern;
        EXPECT_EQ(PngSequenceWriter::audioPath(c.pattern), c.sound) << c.pattern;
        // This holds in one direction: an accepted pattern must be recognised, while for a refused
        // one isPattern() may answer either way.
        EXPECT_TRUE(PngSequenceWriter::isPattern(c.pattern) || std::strlen(c.image) == 0) << c.pattern;
        EXPECT_EQ(PngSequenceWriter::patternProblem(c.pattern).empty(), std::strlen(c.image) > 0) << c.pattern;
    }
}

// A sequence that cannot be completed (its sound outgrows the room on the disk after a few
// images) leaves none of its images: what is left is whole or nothing.
TEST(VideoEncoder, AFailedSequenceLeavesNoPartOfItself)
{
    TempDir dir;
    const std::string result = testfiles::runInChild(
        [&]
        {
            VideoEncoder encoder;
            if (!encoder.open(dir / "f_%03d.png", smallSettings()))
                return "open: " + encoder.error();
            const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, 0);
            // An image's raw pixels are 24576 bytes, within the 64 KiB limit below, but the sound
            // gathers in one file. In 16-bit stereo it grows by 6400 bytes a picture and passes
            // 65536 with the eleventh.
            const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 48000 / kFps);
            // The failure may show at a push or not until finish(), so a refused push just ends
            // the loop and finish() gives the verdict.
            for (int32_t n = 0; n < 60; ++n)
                if (!encoder.pushFrame(frame.data()) || !encoder.pushAudio(sound.data(), 48000 / kFps))
                    break;
            if (encoder.finish())
                return std::string("finished a sequence that did not fit");
            return encoder.error();
        },
        false, 64 * 1024);
    EXPECT_NE(result.find(std::strerror(EFBIG)), std::string::npos) << result;
    EXPECT_TRUE(dir.names().empty()) << dir.names().front();
}

// Images of the sequence's name already in the folder: without leave to replace them the
// sequence does not start; with it, a sequence that fails midway (its sound outgrows the room
// on the disk) leaves every one of them as it was and nothing else, and one that completes
// replaces those it numbers, keeps the others and leaves no folder of its own.
TEST(VideoEncoder, ImagesThereBeforeAreReplacedOnlyByAWholeSequence)
{
    TempDir dir;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const char* name : {"f_001.png", "f_002.png", "f_003.png", "f_200.png"})
        ASSERT_TRUE(testfiles::writeBytes(dir / name, old));
    const std::vector<std::string> before = dir.names();
    const std::string pattern = dir / "f_%03d.png";
    VideoSettings settings = smallSettings();
    settings.firstFrameNumber = 1;

    VideoEncoder refused;
    EXPECT_FALSE(refused.open(pattern, settings));
    EXPECT_NE(refused.error().find("f_0"), std::string::npos) << refused.error();
    EXPECT_EQ(VideoEncoder::targetProblem(pattern), refused.error());
    EXPECT_EQ(VideoEncoder::targetProblem(pattern, true), "");

    settings.replaceImages = true;
    const std::string result = testfiles::runInChild(
        [&]
        {
            VideoEncoder encoder;
            if (!encoder.open(pattern, settings))
                return "open: " + encoder.error();
            const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, 0);
            const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 48000 / kFps);
            for (int32_t n = 0; n < 60; ++n)
                if (!encoder.pushFrame(frame.data()) || !encoder.pushAudio(sound.data(), 48000 / kFps))
                    break;
            if (encoder.finish())
                return std::string("finished a sequence that did not fit");
            return encoder.error();
        },
        false, 64 * 1024);
    EXPECT_NE(result.find(std::strerror(EFBIG)), std::string::npos) << result;
    EXPECT_EQ(dir.names(), before);
    for (const std::string& name : before)
        EXPECT_EQ(testfiles::readBytes(dir / name), old) << name;

    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(pattern, settings)) << encoder.error();
    pushCapture(encoder, 5, 48000);
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"f.wav", "f_001.png", "f_002.png", "f_003.png", "f_004.png",
                                                     "f_005.png", "f_200.png"}));
    EXPECT_EQ(decodePngRgb(dir / "f_002.png"), rgbOf(testfiles::testFrame(kWidth, kHeight, 1)));
    EXPECT_EQ(testfiles::readBytes(dir / "f_200.png"), old);
}

// A sequence whose folder is missing is refused before anything is made, with the folder named.
TEST(VideoEncoder, AMissingFolderIsRefusedBeforeAnyWork)
{
    TempDir dir;
    for (const char* name : {"none/f_%d.png", "none/out.mp4"})
    {
        const std::string problem = VideoEncoder::targetProblem(dir / name);
        EXPECT_NE(problem.find("the folder " + dir.path() + "/none does not exist"), std::string::npos) << problem;
    }
    EXPECT_TRUE(dir.names().empty());
}

TEST(VideoEncoder, StoppedEarlyItFinishesAFileThatPlaysToTheLastFrame)
{
    for (const char* extension : {"mp4", "webm"})
    {
        SCOPED_TRACE(extension);
        TempDir dir;
        const std::string path = dir / (std::string("early.") + extension);
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
        pushCapture(encoder, 10, 48000);
        // The sound runs ahead of the pictures by half a second when the stop comes.
        const std::vector<float> ahead = testfiles::sweep(48000, 16000, 24000);
        // The tone carries on at sample 16000, where the tenth picture's share ended. The stop
        // comes after this push, so this sound is accepted and the pushes that follow are refused.
        ASSERT_TRUE(encoder.pushAudio(ahead.data(), 24000));
        encoder.requestStop();
        const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, 10);
        EXPECT_FALSE(encoder.pushFrame(frame.data()));
        EXPECT_FALSE(encoder.pushAudio(ahead.data(), 100));
        // After a stop, abort() still completes the file and returns true, provided there was a
        // picture; the test below covers the case without one.
        ASSERT_TRUE(encoder.abort()) << encoder.error();
        EXPECT_TRUE(encoder.isComplete());

        DecodedMedia media;
        ASSERT_TRUE(media.load(path, 9)) << media.m_error;
        EXPECT_EQ(media.m_videoFrames, 10);
        EXPECT_LT(meanDifference(media.m_keptFrame, testfiles::testFrame(kWidth, kHeight, 9)), 4.0);
        // The sound ends with the tenth picture (within the last codec frame).
        EXPECT_GE(media.audioFrames(), 16000);
        // Of the 24000 frames pushed ahead at most 1024 may remain, so sound already accepted has
        // to be cut at the last picture.
        EXPECT_LE(media.audioFrames(), 16000 + 1024);
    }
}

TEST(VideoEncoder, BadRequestsAreRefusedWithAReasonAndNoFile)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        VideoSettings settings;
        std::string reason;
    };
    VideoSettings odd = smallSettings();
    odd.width = 95;
    VideoSettings noFrames = smallSettings();
    noFrames.fps = 0;
    VideoSettings empty = smallSettings();
    empty.height = 0;
    VideoSettings slowSound = smallSettings();
    slowSound.sampleRate = 100;
    VideoSettings badPreset = smallSettings();
    badPreset.preset = "warp";
    VideoSettings badCrf = smallSettings();
    badCrf.crf = 52;
    const Case cases[] = {
        {dir / "clip.avi", smallSettings(), "unknown video file type"},
        {dir / "clip", smallSettings(), "the name has no extension"},
        {dir / "clip.MP4", odd, "even width and height"},
        {dir / "two%d_%d.png", smallSettings(), "more than one frame-number field"},
        {dir / "wide%010d.png", smallSettings(), "a width other than %0Nd"},
        {dir / "clip.mp4", odd, "even width and height"},
        {dir / "clip.mp4", noFrames, "frame rate"},
        {dir / "clip.mkv", empty, "size"},
        {dir / "clip.webm", slowSound, "sample rate"},
        {dir / "clip.mp4", badPreset, "preset"},
        {dir / "clip.mp4", badCrf, "crf"},
        {dir / "missing/clip.mp4", smallSettings(), std::strerror(ENOENT)},
        {dir / "missing/f%d.png", smallSettings(), "the folder " + dir.path() + "/missing does not exist"},
        {dir / "f%d.jpg", smallSettings(), ".png"},
    };
    for (const Case& c : cases)
    {
        VideoEncoder encoder;
        EXPECT_FALSE(encoder.open(c.path, c.settings)) << c.path;
        EXPECT_NE(encoder.error().find(c.reason), std::string::npos) << c.path << ": " << encoder.error();
        EXPECT_FALSE(encoder.isOpen());
        const std::vector<uint8_t> frame(kWidth * kHeight * 4);
        EXPECT_FALSE(encoder.pushFrame(frame.data()));
        EXPECT_FALSE(encoder.finish());
        EXPECT_FALSE(encoder.isComplete());
    }
    // Opened well but stopped before the first picture: no file, and an error that says so.
    for (const char* name : {"empty.mp4", "empty.webm", "empty%d.png"})
    {
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(dir / name, smallSettings())) << name;
        const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 1000);
        ASSERT_TRUE(encoder.pushAudio(sound.data(), 1000));
        EXPECT_FALSE(encoder.abort()) << name;
        EXPECT_NE(encoder.error().find("no pictures"), std::string::npos) << name << ": " << encoder.error();
        EXPECT_FALSE(encoder.isComplete());
    }
    EXPECT_TRUE(dir.names().empty());
}

TEST(VideoEncoder, FramesGoThroughTheSameFewBuffersAndAnEncoderNotFinishedLeavesNoFile)
{
    TempDir dir;
    VideoSettings settings = smallSettings(0);
    settings.queueFrames = 2;
    std::set<const uint8_t*> buffers;
    {
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(dir / "buffers.mkv", settings)) << encoder.error();
        for (int32_t n = 0; n < 12; ++n)
        {
            uint8_t* buffer = encoder.beginFrame();
            ASSERT_NE(buffer, nullptr);
            buffers.insert(buffer);
            const std::vector<uint8_t> frame = testfiles::testFrame(kWidth, kHeight, n);
            std::memcpy(buffer, frame.data(), frame.size());
            encoder.submitFrame();
        }
        EXPECT_EQ(encoder.framesPushed(), 12);
    } // destroyed without finish()
    EXPECT_LE(buffers.size(), 2u);
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
