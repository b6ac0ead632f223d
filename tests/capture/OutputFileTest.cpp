/*
 * Checks OutputFile on real files, links and devices: a regular target gets its new bytes only
 * through commit(), and a failure or a missing commit leaves the old file alone. The tests mostly
 * build a folder in a TempDir, run the writer, then compare both the target's bytes and the
 * folder's list of names, so a leftover temporary file fails a test just as lost content does.
 * Some cases run the writer through runInChild and judge it by the string that comes back; those
 * about killed or ended processes fork for themselves.
 */
#include "capture/OutputFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <csignal>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testfiles::readBytes;
using testfiles::writeBytes;

const std::vector<uint8_t> kOld = {'o', 'l', 'd', '\n'};

// Byte i is (7 i + 3) mod 256: 3, 10, 17 and so on, with 255 at i = 36 and 6 at i = 37. As 7 is
// odd the values repeat only after 256 bytes, so a block lost or put at a wrong offset shows
// unless the shift is a multiple of 256.
std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(OutputFile, CommitPutsTheBytesInPlaceAndLeavesNothingElse)
{
    TempDir dir;
    const std::string target = dir / "out.bin";
    ASSERT_TRUE(writeBytes(target, kOld));
    const std::vector<uint8_t> bytes = pattern(100000);
    OutputFile file;
    ASSERT_TRUE(file.open(target)) << file.error();
    // The path may be empty, for a temporary file without a name, but it must not be the target:
    // writing there would destroy the old content before the commit.
    EXPECT_NE(file.writePath(), target);
    if (!file.writePath().empty()) // a named temporary file lies beside the target
    {
        EXPECT_EQ(std::filesystem::path(file.writePath()).parent_path(), std::filesystem::path(dir.path()));
    }
    ASSERT_TRUE(file.write(bytes.data(), bytes.size()));
    // Until the commit the target keeps its old content.
    EXPECT_EQ(readBytes(target), kOld);
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(readBytes(target), bytes);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bin"});
}

TEST(OutputFile, WithoutCommitTheTargetStaysAndTheTemporaryGoes)
{
    TempDir dir;
    const std::string existing = dir / "existing.bin";
    ASSERT_TRUE(writeBytes(existing, kOld));
    {
        // Leaving this scope without commit() or discard() puts the clean-up on the destructor.
        OutputFile file;
        ASSERT_TRUE(file.open(existing));
        ASSERT_TRUE(file.write("new", 3));
    } // destroyed
    {
        OutputFile file;
        ASSERT_TRUE(file.open(dir / "fresh.bin"));
        ASSERT_TRUE(file.write("new", 3));
        file.discard();
        // A commit after discard() has to fail; if it went through, fresh.bin would turn up in the
        // listing below.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(readBytes(existing), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"existing.bin"});
}

TEST(OutputFile, SeekingBackRewritesInsideTheFile)
{
    TempDir dir;
    OutputFile file;
    ASSERT_TRUE(file.open(dir / "seek.bin"));
    EXPECT_TRUE(file.isSeekable());
    ASSERT_TRUE(file.write("0123456789", 10));
    // Overwriting two bytes at offset 2 moves the position to 4 but keeps the size at 10, since
    // nothing is written past the old end.
    ASSERT_TRUE(file.seek(2, SEEK_SET));
    EXPECT_EQ(file.position(), 2);
    ASSERT_TRUE(file.write("ab", 2));
    EXPECT_EQ(file.position(), 4);
    EXPECT_EQ(file.size(), 10);
    // The position is still 4 here, so without this seek the '!' would replace the '4' and the
    // size would stay 10.
    ASSERT_TRUE(file.seek(0, SEEK_END));
    ASSERT_TRUE(file.write("!", 1));
    EXPECT_EQ(file.size(), 11);
    ASSERT_TRUE(file.commit()) << file.error();
    const std::vector<uint8_t> expected = {'0', '1', 'a', 'b', '4', '5', '6', '7', '8', '9', '!'};
    EXPECT_EQ(readBytes(dir / "seek.bin"), expected);
}

TEST(OutputFile, ASymlinkStaysAndTheFileItNamesIsReplaced)
{
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / "real"));
    const std::string real = dir / "real/image.bin";
    ASSERT_TRUE(writeBytes(real, kOld));
    // A relative link is resolved from the folder that holds it, so the writer must reach
    // real/image.bin inside dir whatever the working directory is.
    ASSERT_EQ(symlink("real/image.bin", (dir / "link.bin").c_str()), 0);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    OutputFile file;
    ASSERT_TRUE(file.open(dir / "link.bin"));
    if (!file.writePath().empty()) // a named temporary file lies beside the file the link names
    {
        EXPECT_EQ(std::filesystem::path(file.writePath()).parent_path(), std::filesystem::path(dir / "real"));
    }
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bin"));
    EXPECT_EQ(std::filesystem::read_symlink(dir / "link.bin"), "real/image.bin");
    EXPECT_EQ(readBytes(real), (std::vector<uint8_t>{'n', 'e', 'w'}));
    struct stat info;
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replacement keeps the permissions";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.bin", "real"}));
}

// /dev/full can be opened but fails writes with ENOSPC, which stands in for a full disk. The
// device is written in place, so writePath() is the device itself and no temporary file is
// involved.
TEST(OutputFile, AFullDeviceThroughASymlinkIsAnErrorAndBothStay)
{
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    const std::string link = dir / "out.png";
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    const std::vector<uint8_t> bytes = pattern(10000);
    OutputFile file;
    ASSERT_TRUE(file.open(link)) << file.error();
    EXPECT_EQ(file.writePath(), "/dev/full");
    // Either call may be the one that meets the error, as buffered bytes can reach the device as
    // late as commit(). The && keeps commit() from running after a failed write.
    const bool written = file.write(bytes.data(), bytes.size());
    const bool committed = written && file.commit();
    EXPECT_FALSE(committed);
    EXPECT_NE(file.error().find(std::strerror(ENOSPC)), std::string::npos) << file.error();
    // The message has to name the path the caller gave, not only the device behind it.
    EXPECT_NE(file.error().find(link), std::string::npos) << file.error();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, device.st_rdev);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.png"});
}

TEST(OutputFile, AReadOnlyDirectoryIsAnErrorWithTheReasonAndTheTargetStays)
{
    TempDir dir;
    // Other users may pass through the parent folder, so the refusal comes from the locked folder
    // and not from the way to it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string locked = dir / "locked";
    ASSERT_TRUE(std::filesystem::create_directory(locked));
    const std::string target = locked + "/out.bin";
    ASSERT_TRUE(writeBytes(target, kOld));
    // The file is writable by everyone while its folder is not. Opening the target and writing
    // into it would work, so this catches a fallback to writing in place, which would lose the old
    // content.
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const std::string error = testfiles::runInChild(
        [&]
        {
            OutputFile file;
            // The first call that fails ends the chain, and its reason is read from error(). A
            // success returns a text without that reason, which fails the checks below.
            if (file.open(target) && file.write("new", 3) && file.commit())
                return std::string("written");
            return file.error();
        },
        true);
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(TempDir::namesIn(locked), std::vector<std::string>{"out.bin"});
}

TEST(OutputFile, AFullDiskMidwayLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string target = dir / "big.bin";
    ASSERT_TRUE(writeBytes(target, kOld));
    const std::vector<uint8_t> bytes = pattern(200000);
    // The file size limit makes the writes fail the way a full disk does, part way through.
    const std::string error = testfiles::runInChild(
        [&]
        {
            OutputFile file;
            if (!file.open(target))
                return "open: " + file.error();
            // Four writes of 200000 bytes meet a limit of 100000, so the first one already crosses
            // it. The results are ignored, so commit() itself must remember the failure, refuse,
            // and still give the reason.
            for (int i = 0; i < 4; ++i)
                file.write(bytes.data(), bytes.size());
            if (file.commit())
                return std::string("written");
            return file.error();
        },
        false, 100000);
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.bin"});
}

TEST(OutputFile, RefusedTargetsSayWhy)
{
    TempDir dir;
    // A pipe would block the open until something reads it, and a loop of links leads nowhere.
    ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop-b.bin", (dir / "loop-a.bin").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.bin", (dir / "loop-b.bin").c_str()), 0);
    struct Case
    {
        std::string path;
        // The errno value whose strerror text must appear in error().
        int reason;
    };
    const Case cases[] = {
        {dir.path(), EISDIR},       {dir / "missing/out.bin", ENOENT}, {"", ENOENT},
        {dir / "pipe.bin", EINVAL}, {dir / "loop-a.bin", ELOOP},
    };
    for (const Case& c : cases)
    {
        OutputFile file;
        EXPECT_FALSE(file.open(c.path)) << c.path;
        EXPECT_NE(file.error().find(std::strerror(c.reason)), std::string::npos) << c.path << ": " << file.error();
        // After a refused open there is no file to write to, so both later calls must return false
        // and make nothing in the folder.
        EXPECT_FALSE(file.write("x", 1));
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"loop-a.bin", "loop-b.bin", "pipe.bin"}));
    // is_symlink looks at the link itself; following the loop would fail with ELOOP.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop-a.bin"));
}

// A process killed while it writes (SIGKILL, or any signal it does not handle) leaves no
// temporary file behind for good: it has none with a name, or the next write of the same
// target removes it. The temporary files of processes that still run are theirs.
TEST(OutputFile, NoTemporaryFileOutlivesAKilledWriter)
{
    TempDir dir;
    const std::string target = dir / "x.mp4";
    // fork copies the stdio buffers, so they are emptied first to keep pending output from
    // existing twice.
    std::fflush(nullptr);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        OutputFile file;
        const std::vector<uint8_t> bytes = pattern(1 << 20);
        // The kill falls between the write and the commit, and SIGKILL runs no destructor, so the
        // writer has no chance to tidy up.
        if (file.open(target) && file.write(bytes.data(), bytes.size()))
            raise(SIGKILL);
        // Reached only when open() or write() failed. _exit skips destructors, so the child's copy
        // of dir cannot touch the folder the parent still uses.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The name carries the id of the parent process, which is still running: id 4321 gives
    // .x.mp4.tmp-4321-7. Writing the same target must leave this file alone.
    const std::string living = "." + std::string("x.mp4") + ".tmp-" + std::to_string(getppid()) + "-7";
    ASSERT_TRUE(writeBytes(dir / living, kOld));

    OutputFile file;
    ASSERT_TRUE(file.open(target)) << file.error();
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{living, "x.mp4"}));
    EXPECT_EQ(readBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// A temporary file left with a name by a process that ended (as one from a file system without
// unnamed files) goes when its target is next written; other files beside it stay.
// A new file gets no name but its own at any moment, so that a process killed at any point
// leaves either nothing or the whole file: the folder sees one name made and nothing renamed.
TEST(OutputFile, ANewFileIsNeverSeenUnderAnotherName)
{
    TempDir dir;
    // Without IN_NONBLOCK the read loop below would wait forever once the events are used up; with
    // it the last read returns -1 and ends the loop.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    // The watch starts before open(), so a temporary name made at any step would be recorded.
    // IN_CREATE also reports a name given by link().
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM), 0);
    const std::vector<uint8_t> bytes = pattern(5000);
    OutputFile file;
    ASSERT_TRUE(file.open(dir / "new.png")) << file.error();
    ASSERT_TRUE(file.write(bytes.data(), bytes.size()));
    ASSERT_TRUE(file.commit()) << file.error();
    std::vector<std::string> seen;
    // The bytes are read as inotify_event records, so the buffer needs their alignment.
    alignas(inotify_event) char events[4096];
    ssize_t got = 0;
    while ((got = read(watch, events, sizeof events)) > 0)
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen.push_back(std::string(event->mask & IN_CREATE ? "made " : "renamed ") + event->name);
            // A record is a fixed header followed by len bytes of null-padded name. For new.png
            // that is 16 + 16 bytes, so the next record starts 32 further on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    close(watch);
    EXPECT_EQ(seen, std::vector<std::string>{"made new.png"});
    EXPECT_EQ(readBytes(dir / "new.png"), bytes);
}

TEST(OutputFile, TemporaryFilesOfEndedProcessesAreRemoved)
{
    TempDir dir;
    std::fflush(nullptr);
    // This child ends at once and serves only to provide the id of a process that no longer runs.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    // Until it is waited for, an ended child keeps its id as a zombie, and a check by process id
    // would still find it.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string stale = ".x.mp4.tmp-" + std::to_string(ended) + "-0";
    // Has the same ended process but another target, so writing x.mp4 must not remove it. The name
    // ending in -notes has no process id and must stay too.
    const std::string otherTarget = ".y.mp4.tmp-" + std::to_string(ended) + "-0";
    for (const std::string& name : {stale, otherTarget, std::string(".x.mp4.tmp-notes")})
        ASSERT_TRUE(writeBytes(dir / name, kOld));
    OutputFile file;
    ASSERT_TRUE(file.open(dir / "x.mp4")) << file.error();
    // Nothing was written, so this also shows that an empty file can be committed.
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".x.mp4.tmp-notes", otherTarget, "x.mp4"}));
}

// A commit that put a regular file in place of the device would change its type or its st_rdev,
// the device number, so both are compared with the values taken before.
TEST(OutputFile, DevNullTakesTheBytesAndStaysADevice)
{
    struct stat before;
    if (stat("/dev/null", &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << "no /dev/null here";
    OutputFile file;
    ASSERT_TRUE(file.open("/dev/null"));
    ASSERT_TRUE(file.write("abc", 3));
    ASSERT_TRUE(file.commit()) << file.error();
    struct stat after;
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

} // namespace
