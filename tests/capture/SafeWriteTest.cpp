// Every writer of the capture library, on every way a write can fail: the error names the
// system's reason, and whatever stood at the path before is still there, unchanged.
#include "capture/PngWriter.h"
#include "capture/VideoEncoder.h"
#include "capture/WavWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using testfiles::readBytes;
using testfiles::writeBytes;

struct Writer
{
    const char* name;
    const char* pathName;                                      // what the writer is given
    const char* targetName;                                    // the file it would put in place
    std::function<std::string(const std::string& path)> write; // "" on success, else the error
};

// Encodes eight pictures, with sound when sampleRate is above 0, and returns "" or the error. The
// results of the pushes are ignored, so a failure in the middle has to be kept by the encoder and
// reported by finish().
std::string encode(const std::string& path, int32_t sampleRate)
{
    VideoSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.fps = 25;
    settings.sampleRate = sampleRate;
    settings.replaceImages = true; // a sequence over an image of its name, as with a video's target
    VideoEncoder encoder;
    if (!encoder.open(path, settings))
        return encoder.error();
    for (int32_t i = 0; i < 8; ++i)
    {
        const std::vector<uint8_t> frame = testfiles::noiseFrame(64, 48, static_cast<uint32_t>(i));
        encoder.pushFrame(frame.data());
        if (sampleRate > 0)
        {
            // At 48000 Hz and 25 pictures a second each picture has 48000 / 25 = 1920 sample
            // frames. Picture 3 starts at 3 * 1920 = 5760, so the tone runs on without a break.
            const std::vector<float> sound = testfiles::sine(sampleRate, 440.0, i * 1920, 1920);
            encoder.pushAudio(sound.data(), 1920);
        }
    }
    if (encoder.finish())
        return "";
    // An empty string means success to the callers, so a failure without a text is given one here.
    return encoder.error().empty() ? "failed without a reason" : encoder.error();
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A writer added here goes through all three tests below; its output must be larger than
// the 600 bytes the last of them allows.
const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all = {
        {"PngWriter", "image.png", "image.png",
         [](const std::string& path)
         {
             const std::vector<uint8_t> pixels = testfiles::noiseFrame(128, 128, 3);
             PngWriter writer;
             return writer.write(path, pixels.data(), 128, 128, PngWriter::Format::Rgba8) ? std::string()
                                                                                          : writer.error();
         }},
        {"WavWriter", "sound.wav", "sound.wav",
         [](const std::string& path)
         {
             const std::vector<float> sound = testfiles::sine(48000, 440.0, 0, 48000);
             WavWriter writer;
             // finish() belongs to the chain because an error may show only when the file is
             // completed; the first failing call leaves its reason in error().
             if (writer.open(path, 48000) && writer.write(sound.data(), 48000) && writer.finish())
                 return std::string();
             return writer.error();
         }},
        {"VideoEncoder mp4", "video.mp4", "video.mp4",
         [](const std::string& path)
         {
             return encode(path, 48000);
         }},
        {"VideoEncoder mkv", "video.mkv", "video.mkv",
         [](const std::string& path)
         {
             return encode(path, 48000);
         }},
        {"VideoEncoder webm", "video.webm", "video.webm",
         [](const std::string& path)
         {
             return encode(path, 48000);
         }},
        {"VideoEncoder PNG sequence", "frame%d.png", "frame0.png",
         [](const std::string& path)
         {
             // Without sound the sequence makes no WAV file beside its images, so the tests can
             // expect a single name in the folder.
             return encode(path, 0);
         }},
    };
    return all;
}

// Content that none of the writers produces, so finding it afterwards shows that the target was
// not touched.
const std::vector<uint8_t> kOld = {'k', 'e', 'e', 'p'};

TEST(SafeWrite, AFullDeviceBehindASymlinkIsAnErrorAndTheLinkAndDeviceStay)
{
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    for (const Writer& writer : writers())
    {
        // Adds the writer's name to failure messages, as the checks are the same for each one.
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string target = dir / writer.targetName;
        // For the sequence the link takes the place of the first image, frame0.png, which is why
        // encode() sets replaceImages: an image already there would otherwise stop the sequence
        // before it writes.
        ASSERT_EQ(symlink("/dev/full", target.c_str()), 0);
        // A writer that wrongly succeeds returns "", in which the reason below is not found, so
        // the check fails for it too.
        const std::string error = testfiles::runInChild([&] { return writer.write(dir / writer.pathName); }, false);
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(target));
        EXPECT_EQ(std::filesystem::read_symlink(target), "/dev/full");
        struct stat after;
        ASSERT_EQ(stat("/dev/full", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, device.st_rdev);
        EXPECT_EQ(dir.names(), std::vector<std::string>{writer.targetName});
    }
}

TEST(SafeWrite, AReadOnlyDirectoryIsAnErrorAndTheTargetStays)
{
    for (const Writer& writer : writers())
    {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        const std::string locked = dir / "locked";
        ASSERT_TRUE(std::filesystem::create_directory(locked));
        const std::string target = locked + "/" + writer.targetName;
        ASSERT_TRUE(writeBytes(target, kOld));
        // The target stays writable while its folder is locked, so a writer that opened it
        // directly would overwrite it unnoticed by the system; the EACCES has to come from making
        // a new file in the folder.
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        const std::string error =
            testfiles::runInChild([&] { return writer.write(locked + "/" + writer.pathName); }, true);
        EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
        EXPECT_EQ(readBytes(target), kOld);
        EXPECT_EQ(TempDir::namesIn(locked), std::vector<std::string>{writer.targetName});
    }
}

TEST(SafeWrite, AFullDiskPartWayLeavesTheTargetAndNoTemporaryFile)
{
    for (const Writer& writer : writers())
    {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string target = dir / writer.targetName;
        ASSERT_TRUE(writeBytes(target, kOld));
        // Files may not grow past 600 bytes: every writer's output is larger.
        const std::string error =
            testfiles::runInChild([&] { return writer.write(dir / writer.pathName); }, false, 600);
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        EXPECT_EQ(readBytes(target), kOld);
        // The failed writer must also remove what it made itself, be it a temporary file or a
        // folder for the images of a sequence.
        EXPECT_EQ(dir.names(), std::vector<std::string>{writer.targetName});
    }
}

} // namespace
