/*
 * Writes WAV files into a temporary directory through the writer and reads them back as raw bytes,
 * so that the header and samples are judged from the file itself. A file takes open, then write as
 * often as needed, then finish, and its samples are stored as interleaved 16-bit stereo. Three
 * small helpers decode the little-endian fields. The later tests leave out or break one of these
 * steps and look at what remains in the directory.
 */
#include "capture/WavWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using testfiles::readBytes;

// Assembles the value byte by byte, lowest first, so the result does not depend on the machine:
// 44100 is stored as 68, 172, 0, 0, and 68 + 172 * 256 gives it back. Nothing checks the range, so
// callers assert the file size first.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened before its shift because a byte of 128 or more, promoted to int,
    // would reach the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The index counts single samples, not frames: frame n has its two samples at 2n and 2n + 1.
int16_t sampleAt(const std::vector<uint8_t>& b, size_t index)
{
    return static_cast<int16_t>(u16(b, WavWriter::kHeaderBytes + 2 * index));
}

TEST(WavWriter, TheHeaderStatesTheLengthWrittenAndTheSamplesFollowIt)
{
    TempDir dir;
    const std::string path = dir / "sound.wav";
    std::vector<int16_t> samples;
    // 7919 is odd, so no value repeats within the 20014 samples, and a lost, swapped or doubled
    // sample shows up. The product stays below 159 million and fits an int32_t.
    for (int32_t i = 0; i < 2 * 10007; ++i)
        samples.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
    WavWriter writer;
    ASSERT_TRUE(writer.open(path, 44100)) << writer.error();
    // In three pieces, one of them longer than the writer's conversion buffer.
    ASSERT_TRUE(writer.write(samples.data(), 3));
    // Offsets count samples and lengths count frames: 3 frames end at sample 6, and 9000 more at
    // 18006. With the last 1004 that makes 10007.
    ASSERT_TRUE(writer.write(samples.data() + 6, 9000));
    ASSERT_TRUE(writer.write(samples.data() + 18006, 1004));
    EXPECT_EQ(writer.framesWritten(), 10007u);
    ASSERT_TRUE(writer.finish()) << writer.error();

    const std::vector<uint8_t> file = readBytes(path);
    const uint32_t dataBytes = 10007 * 4;
    // Stops the test on a short file, before the helpers index into it.
    ASSERT_EQ(file.size(), 44 + dataBytes);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    // The RIFF length leaves out its own first eight bytes, so the 44-byte header adds only 36.
    EXPECT_EQ(u32(file, 4), 36 + dataBytes);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(file, 16), 16u);
    EXPECT_EQ(u16(file, 20), 1);       // PCM
    EXPECT_EQ(u16(file, 22), 2);       // stereo
    EXPECT_EQ(u32(file, 24), 44100u);  // rate
    EXPECT_EQ(u32(file, 28), 176400u); // bytes per second
    EXPECT_EQ(u16(file, 32), 4);       // bytes per frame
    EXPECT_EQ(u16(file, 34), 16);      // bits
    EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(file, 40), dataBytes);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(sampleAt(file, i), samples[i]) << i;
    // The finished file stands alone, with no working file left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"sound.wav"});
}

TEST(WavWriter, FloatSamplesRoundToSixteenBitsAndClip)
{
    struct Case
    {
        float value;
        int16_t sample;
    };
    // The scale is 32768, so -1.0 fits exactly while 1.0 would give 32768, one too many, and clips
    // to 32767. The 0.4 and 0.6 steps tell rounding from truncation, and NaN becomes silence.
    const Case cases[] = {
        {0.0f, 0},
        {1.0f / 32768.0f, 1},
        {-1.0f / 32768.0f, -1},
        {12345.0f / 32768.0f, 12345},
        {-32768.0f / 32768.0f, -32768},
        {32767.0f / 32768.0f, 32767},
        {1.0f, 32767},
        {2.5f, 32767},
        {-3.0f, -32768},
        {0.4f / 32768.0f, 0},
        {0.6f / 32768.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 32767},
    };
    std::vector<float> values;
    for (const Case& c : cases)
    {
        EXPECT_EQ(WavWriter::toSample(c.value), c.sample) << c.value;
        values.push_back(c.value);
    }
    // The 13 cases need one more value to make 7 stereo frames.
    values.push_back(0.0f); // whole frames
    TempDir dir;
    WavWriter writer;
    ASSERT_TRUE(writer.open(dir / "f.wav", 48000));
    ASSERT_TRUE(writer.write(values.data(), values.size() / 2));
    ASSERT_TRUE(writer.finish()) << writer.error();
    const std::vector<uint8_t> file = readBytes(dir / "f.wav");
    ASSERT_EQ(file.size(), 44 + values.size() * 2);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sampleAt(file, i), cases[i].sample) << cases[i].value;
}

TEST(WavWriter, AFailedWriteLeavesNoFileWithALongerHeaderThanItsData)
{
    TempDir dir;
    const std::string path = dir / "sound.wav";
    // Earlier content under the same name shows whether a failed recording touches it.
    ASSERT_TRUE(testfiles::writeBytes(path, {'o', 'l', 'd'}));
    const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 48000);
    // The disk fills after 64 KiB: a writer that wrote its header up front with the full
    // length would leave a file claiming 192000 bytes of sound it does not hold.
    const std::string result = testfiles::runInChild(
        [&]
        {
            // Runs in the child process, so the file size limit does not apply to the test itself;
            // the outcome comes back as one string.
            WavWriter writer;
            if (!writer.open(path, 48000))
                return "open: " + writer.error();
            const bool written = writer.write(sound.data(), 48000);
            // Called even though the write failed: finish must report failure too and not put a
            // partial file in place.
            const bool finished = writer.finish();
            return std::string(written ? "written " : "") + (finished ? "finished " : "") + writer.error();
        },
        false, 65536);
    EXPECT_EQ(result.find("written"), std::string::npos) << result;
    EXPECT_EQ(result.find("finished"), std::string::npos) << result;
    // The system's reason has to survive the failed finish.
    EXPECT_NE(result.find(std::strerror(EFBIG)), std::string::npos) << result;
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"sound.wav"});
}

TEST(WavWriter, AWriterNotFinishedLeavesNoFile)
{
    TempDir dir;
    {
        // The inner scope destroys the writer without finish, which must discard what was written.
        WavWriter writer;
        ASSERT_TRUE(writer.open(dir / "never.wav", 48000));
        const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 100);
        ASSERT_TRUE(writer.write(sound.data(), 100));
    }
    WavWriter bad;
    EXPECT_FALSE(bad.open(dir / "rate.wav", 0));
    EXPECT_NE(bad.error().find("sample rate"), std::string::npos);
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
