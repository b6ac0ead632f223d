/*
 * Checks the stream behind the music callbacks by driving open, read, seek, tell and close
 * directly and comparing what comes back with a separately obtained copy of the module. The
 * fixture loads that copy and opens the module before a test body runs, so the tests start at byte
 * 0 on handle 1. Position is the state under test: reads and seeks move it, other handles and
 * close must not, and a failed open must leave an empty stream. The last test repeats the check
 * across two objects to show that the position belongs to the object.
 */
#include "music/MusicCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/SoundTestSupport.h"

namespace
{

class MusicCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may index m_file
        // freely near its start and end.
        m_file = soundtest::moduleFileBytes();
        ASSERT_GT(m_file.size(), 1000u) << "the committed module is missing";
        ASSERT_EQ(music.open("dezazerudiv.xm"), 1u);
    }

    std::vector<unsigned char> m_file;
    MusicCallbacks music;
};

TEST_F(MusicCallbacksTest, ReadsTheEmbeddedModuleByteForByte)
{
    // The buffer is 64 bytes longer than the module, so the returned count shows where the stream
    // ends rather than how much was asked for. The spare tail is cut off before the comparison.
    std::vector<unsigned char> read(m_file.size() + 64, 0xEE);
    const int got = music.read(read.data(), static_cast<int>(read.size()), 1);
    ASSERT_EQ(got, static_cast<int>(m_file.size()));
    read.resize(m_file.size());
    EXPECT_EQ(read, m_file);
}

TEST_F(MusicCallbacksTest, ReadPastTheEndReturnsWhatIsLeftThenNothing)
{
    const int size = static_cast<int>(m_file.size());
    // Mode 2 counts from the end, so -10 leaves ten bytes. The request for 20 then returns 10, and
    // the next one returns 0.
    EXPECT_EQ(music.seek(1, -10, 2), 0);
    unsigned char buffer[20];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(music.read(buffer, 20, 1), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(buffer[i], m_file[size - 10 + i]) << "byte " << i;
    }
    EXPECT_EQ(buffer[10], 0xEE) << "nothing is written beyond the bytes that were left";
    EXPECT_EQ(music.read(buffer, 20, 1), 0);
}

TEST_F(MusicCallbacksTest, SeekModesMoveThePosition)
{
    const int size = static_cast<int>(m_file.size());
    struct Step
    {
        int offset;
        signed char mode;
        int expectedTell;
    };
    // The rows build on each other, so their order matters: 100, then +5 gives 105, then -25 gives
    // 80.
    const Step steps[] = {
        {100, 0, 100},                          // from the start
        {5, 1, 105},                            // from the current position
        {-25, 1, 80},        {0, 2, size},      // from the end: the module's size
        {-18, 2, size - 18}, {5, 7, size - 18}, // unknown mode: nothing moves
        {0, 0, 0},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(music.seek(1, s.offset, s.mode), 0);
        EXPECT_EQ(music.tell(1), s.expectedTell) << "seek(" << s.offset << ", " << int(s.mode) << ")";
    }
    // A read after a seek starts at the new position.
    ASSERT_EQ(music.seek(1, 38, 0), 0);
    unsigned char tracker[20];
    ASSERT_EQ(music.read(tracker, 20, 1), 20);
    EXPECT_TRUE(std::equal(tracker, tracker + 20, m_file.begin() + 38));
}

TEST_F(MusicCallbacksTest, OtherHandlesGetZeroAndLeaveTheStreamAlone)
{
    ASSERT_EQ(music.seek(1, 40, 0), 0);
    unsigned char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    for (unsigned int handle : {0u, 2u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(music.read(buffer, 16, handle), 0) << "handle " << handle;
        // An ignored seek returns 0 just as a successful one does. Only the later tell(1), still
        // at 40, proves that the stream did not move.
        EXPECT_EQ(music.seek(handle, 10, 0), 0) << "handle " << handle;
        EXPECT_EQ(music.seek(handle, 0, 2), 0) << "handle " << handle;
        EXPECT_EQ(music.tell(handle), 0) << "handle " << handle;
        music.close(handle);
    }
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(music.tell(1), 40);
    // Closing does not give up the asset.
    music.close(1);
    EXPECT_EQ(music.tell(1), 40);
    EXPECT_EQ(music.read(buffer, 16, 1), 16);
}

TEST_F(MusicCallbacksTest, UnknownNameIsReportedAndServesNoBytes)
{
    // Set up before the failing open so that its message is collected.
    soundtest::ShownMessages messages;
    // The stream still has the module from SetUp; a failed open must not hand it out again.
    EXPECT_EQ(music.open("missing.xm"), 1u);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].first, "Error");
    EXPECT_EQ(messages.shown()[0].second, "UNKNOWN RESOURCE");
    // open returned 1 even for the unknown name, so the failure shows in the stream: seeking to
    // the end leaves tell at 0, meaning a length of zero.
    EXPECT_EQ(music.seek(1, 0, 0), 0);
    unsigned char buffer[17];
    EXPECT_EQ(music.read(buffer, 17, 1), 0);
    EXPECT_EQ(music.seek(1, 0, 2), 0);
    EXPECT_EQ(music.tell(1), 0);
    // The right name works again afterwards.
    EXPECT_EQ(music.open("DEZAZERUDIV.XM"), 1u);
    // The upper-case name finds the same asset, and a new open starts at byte 0 without a seek.
    // The XM signature is 17 characters long, counting its trailing space.
    EXPECT_EQ(music.read(buffer, 17, 1), 17);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 17), "Extended Module: ");
}

// Each owner's file is its own: a second one opened and moved leaves the first where it was.
TEST_F(MusicCallbacksTest, EachObjectKeepsItsOwnStream)
{
    ASSERT_EQ(music.seek(1, 100, 0), 0);
    MusicCallbacks other;
    unsigned char buffer[4];
    EXPECT_EQ(other.read(buffer, 4, 1), 0) << "not opened yet";
    ASSERT_EQ(other.open("dezazerudiv.xm"), 1u);
    ASSERT_EQ(other.seek(1, 0, 2), 0);
    EXPECT_EQ(other.tell(1), static_cast<int>(m_file.size()));
    EXPECT_EQ(music.tell(1), 100);
    ASSERT_EQ(music.read(buffer, 4, 1), 4);
    EXPECT_TRUE(std::equal(buffer, buffer + 4, m_file.begin() + 100));
}

} // namespace
