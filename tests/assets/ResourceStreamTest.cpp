/*
 * Tests how ResourceStream turns a file name into an asset and how it then reads, seeks and
 * reports failures. The name tests check the reduction of a path to an upper-case key and the
 * single message shown when nothing matches. The reading tests put a known 100-byte asset in place
 * of a real one, so each value read tells its position. They fix rules that differ from ordinary
 * file reading: the position moves by the amount asked for, even past the end, and may be
 * negative.
 */
#include "assets/AssetStore.h"
#include "assets/ResourceStream.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct NameCase
{
    const char* name;
    int32_t identifier; // 0: not an asset
};

// Both kinds of slash end a directory part, letter case is ignored, and a dot counts as an
// underscore, so red011_tga matches. A dash stays a dash, which is why balance_cut.pth and
// red011-tga match nothing. The rest of the name must match in full, trailing space included.
const NameCase nameCases[] = {
    {"lightflare.tga", 117},
    {"flare3.tga", 118},
    {"Textures/Red011.Tga", 110},
    {"c:\\x\\RED011.TGA", 110},
    {"red011_tga", 110},
    {"RED011_TGA", 110},
    {"a\\b/c\\wood057.tga", 112},
    {"comp013.tga", 115},
    {"marb009.tga", 111},
    {"multi001.tga", 113},
    {"music023.tga", 114},
    {"dezazerudiv.xm", 125},
    {"ballsfalls.pth", 119},
    {"candy1.pth", 120},
    {"music.pth", 121},
    {"pills.pth", 122},
    {"sheep.pth", 123},
    {"TicTac.PTH", 124},
    {"sheep-cut.pth", 126},
    {"Balance-Cut.pth", 131},
    {"balance_cut.pth", 0},
    {"red011.bmp", 0},
    {"", 0},
    {"dir/", 0},
    {"red011.tga\\", 0},
    {"red011.tga ", 0},
    {"red011", 0},
    {"ed011.tga", 0},
    {"music.pth.bak", 0},
    {"red011-tga", 0},
};

class ResourceStreamNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(ResourceStreamNames, OpensTheTabledAssetOrReportsAnUnknownResource)
{
    const NameCase& c = GetParam();
    MessageRecorder recorder;
    ResourceStream stream;
    const bool opened = stream.open(c.name, "rb");
    // Looks the name up a second time without opening it; the message count of one below shows
    // that this lookup reports nothing.
    EXPECT_EQ(ResourceStream::identifierOf(c.name), c.identifier);
    if (c.identifier != 0)
    {
        ASSERT_TRUE(opened);
        EXPECT_EQ(stream.resource(), c.identifier);
        EXPECT_EQ(stream.tell(), 0);
        const unsigned char* data = nullptr;
        // Starts at a value no asset size can have, so a find that left it unset would fail the
        // comparison.
        int32_t size = -1;
        ASSERT_TRUE(AssetStore::find(c.identifier, data, size));
        EXPECT_EQ(stream.size(), size);
        EXPECT_TRUE(recorder.messages().empty());
    }
    else
    {
        EXPECT_FALSE(opened);
        EXPECT_EQ(stream.resource(), 0);
        ASSERT_EQ(recorder.messages().size(), 1u);
        EXPECT_EQ(recorder.messages()[0].caption, "Error");
        EXPECT_EQ(recorder.messages()[0].text, "UNKNOWN RESOURCE");
        EXPECT_FALSE(recorder.messages()[0].question);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceStreamNames, testing::ValuesIn(nameCases));

TEST(ResourceStreamNormalise, KeepsOnlyTheLastPathComponentConvertedToAKey)
{
    // One more than the longest name, for the terminator.
    char key[ResourceStream::s_maxNameLength + 1];
    ASSERT_TRUE(ResourceStream::normaliseName("some/Dir.x\\my.file.Name", key));
    EXPECT_STREQ(key, "MY_FILE_NAME");
    // Only a to z change case; other characters pass through.
    ASSERT_TRUE(ResourceStream::normaliseName("\xE9t\xE9-1_z.q", key));
    EXPECT_STREQ(key, "\xE9T\xE9-1_Z_Q");
    // A null name is accepted and treated as an empty one.
    ASSERT_TRUE(ResourceStream::normaliseName(nullptr, key));
    EXPECT_STREQ(key, "");
}

TEST(ResourceStreamNormalise, NamesUpToTheSupportedLengthWorkLongerOnesMatchNothing)
{
    const std::string file = "red011.tga";
    // 488 filler characters, a slash and the 10 of the file name make 499.
    std::string longest(ResourceStream::s_maxNameLength - file.size() - 1, 'd');
    longest += "/" + file;
    ASSERT_EQ(longest.size(), 499u);
    EXPECT_EQ(ResourceStream::identifierOf(longest.c_str()), 110);

    // A bare key of the full length is still handled (no room lost for the terminator).
    std::string fullKey(499, 'x');
    char key[ResourceStream::s_maxNameLength + 1];
    ASSERT_TRUE(ResourceStream::normaliseName(fullKey.c_str(), key));
    EXPECT_EQ(std::string(key), std::string(499, 'X'));

    MessageRecorder recorder;
    // 500 is the first length refused. The limit applies to the whole path: the last component
    // here is a valid name, yet it is not looked up.
    for (size_t length : {500u, 516u, 4096u, 1u << 20})
    {
        std::string name(length - file.size() - 1, 'd');
        name += "/" + file;
        ASSERT_EQ(name.size(), length);
        EXPECT_FALSE(ResourceStream::normaliseName(name.c_str(), key)) << length;
        ResourceStream stream;
        EXPECT_FALSE(stream.open(name.c_str(), "rb")) << length;
    }
    // One message for each of the four opens; the failed normaliseName calls add none.
    ASSERT_EQ(recorder.messages().size(), 4u);
    for (const auto& message : recorder.messages())
        EXPECT_EQ(message.text, "UNKNOWN RESOURCE");
}

TEST(ResourceStreamOpen, AFailedOpenLeavesTheStreamAsItWas)
{
    MessageRecorder recorder;
    ResourceStream stream;
    ASSERT_TRUE(stream.open("sheep.pth", "rb"));
    // Moves off the start, so a failed open that rewound the stream would be noticed.
    stream.seek(10, 0);
    const int32_t size = stream.size();
    EXPECT_FALSE(stream.open("nothing.pth", "rb"));
    EXPECT_EQ(stream.tell(), 10);
    EXPECT_EQ(stream.size(), size);
    EXPECT_EQ(stream.resource(), 123);
    // Reading goes on from where it was.
    unsigned char byte = 0xEE;
    EXPECT_EQ(stream.read(&byte, 1, 1), 1);
}

TEST(ResourceStreamOpen, AnAssetMissingFromTheStoreIsReportedWithTheSystemText)
{
    MessageRecorder recorder;
    // The name still maps to 110 but the store no longer has it, a different failure from an
    // unknown name and one with its own text.
    const AssetOverride gone = AssetOverride::missing(110);
    ResourceStream stream;
    EXPECT_FALSE(stream.open("red011.tga", "rb"));
    EXPECT_EQ(stream.resource(), 0);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].caption, "Error");
    EXPECT_NE(recorder.messages()[0].text, "UNKNOWN RESOURCE");
    EXPECT_FALSE(recorder.messages()[0].text.empty());
}

TEST(ResourceStreamOpen, ReopeningRewinds)
{
    ResourceStream stream;
    ASSERT_TRUE(stream.open("music.pth", "rb"));
    stream.seek(40, 0);
    ASSERT_TRUE(stream.open("MUSIC.PTH", "rb"));
    EXPECT_EQ(stream.tell(), 0);
}

// An asset of 100 bytes whose byte i has the value i + 1.
class HundredByteAsset : public testing::Test
{
protected:
    // 119 is the identifier of ballsfalls.pth, the name SetUp opens.
    HundredByteAsset() : m_override(119, makeBytes()) {}

    // Runs after the constructor, so the override is already in place. If the open fails, the test
    // body is skipped.
    void SetUp() override { ASSERT_TRUE(m_stream.open("ballsfalls.pth", "rb")); }

    static std::vector<unsigned char> makeBytes()
    {
        std::vector<unsigned char> bytes(100);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i + 1);
        return bytes;
    }

    // Declared before the stream, so it is set up first and outlives it.
    AssetOverride m_override;
    ResourceStream m_stream;
    // Not initialised; tests that look for untouched bytes fill it with 0xEE, a value above the
    // asset's highest, 100.
    unsigned char m_buffer[64];
};

TEST_F(HundredByteAsset, ReadsWholeRequestsAndAdvances)
{
    EXPECT_EQ(m_stream.size(), 100);
    EXPECT_EQ(m_stream.tell(), 0);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 12), 12);
    EXPECT_EQ(m_stream.tell(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m_buffer[i], i + 1);
    // Element size times count.
    EXPECT_EQ(m_stream.read(m_buffer, 4, 3), 12);
    // The result above counts bytes, not elements as fread does, and the position moves by 4 * 3 =
    // 12.
    EXPECT_EQ(m_stream.tell(), 24);
    EXPECT_EQ(m_buffer[0], 13);
    EXPECT_EQ(m_buffer[11], 24);
}

TEST_F(HundredByteAsset, AReadAcrossTheEndCopiesWhatIsLeftAndStillAdvancesByTheRequest)
{
    std::memset(m_buffer, 0xEE, sizeof(m_buffer));
    m_stream.seek(90, 0);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 20), 10);
    EXPECT_EQ(m_stream.tell(), 110);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_buffer[i], 91 + i);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(m_buffer[i], 0xEE) << "byte " << i << " written past the asset";

    std::memset(m_buffer, 0xEE, sizeof(m_buffer));
    // Starts at 110, beyond the end: nothing is copied, but the position still moves on by 20.
    EXPECT_EQ(m_stream.read(m_buffer, 1, 20), 0);
    EXPECT_EQ(m_stream.tell(), 130);
    EXPECT_EQ(m_buffer[0], 0xEE);
}

TEST_F(HundredByteAsset, AReadEndingExactlyAtTheEndIsComplete)
{
    // Position 100 - 18 = 82, from which 18 bytes reach the end exactly.
    m_stream.seek(-18, 2);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 18), 18);
    EXPECT_EQ(m_buffer[17], 100);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 1), 0);
}

TEST_F(HundredByteAsset, NothingIsCopiedOrClaimedBeforeTheStart)
{
    std::memset(m_buffer, 0xEE, sizeof(m_buffer));
    // From -5 a read of 10 overlaps bytes 0 to 4 of the asset, yet it copies none of them. The
    // position still advances to 5, where the next read finds the value 6.
    m_stream.seek(-5, 0);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 10), 0);
    EXPECT_EQ(m_buffer[0], 0xEE);
    EXPECT_EQ(m_stream.tell(), 5);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 3), 3);
    EXPECT_EQ(m_buffer[0], 6);
}

TEST_F(HundredByteAsset, EmptyAndNegativeRequestsCopyNothing)
{
    std::memset(m_buffer, 0xEE, sizeof(m_buffer));
    m_stream.seek(50, 0);
    EXPECT_EQ(m_stream.read(m_buffer, 1, 0), 0);
    EXPECT_EQ(m_stream.read(m_buffer, 0, 7), 0);
    EXPECT_EQ(m_stream.read(m_buffer, 1, -4), 0);
    EXPECT_EQ(m_stream.read(m_buffer, -1, 4), 0);
    // A request whose product is zero or negative leaves the position alone, so it cannot move
    // backwards.
    EXPECT_EQ(m_stream.tell(), 50);
    EXPECT_EQ(m_buffer[0], 0xEE);
}

TEST_F(HundredByteAsset, HugeRequestsCopyOnlyTheAsset)
{
    std::vector<unsigned char> big(200, 0xEE);
    m_stream.seek(60, 0);
    // The product is 2^32, which would wrap to 0 in 32 bits. The 40 bytes left after position 60
    // must still arrive.
    EXPECT_EQ(m_stream.read(big.data(), 65536, 65536), 40);
    EXPECT_EQ(big[39], 100);
    EXPECT_EQ(big[40], 0xEE);
    // The exact position after so large a request is left open; it just has to lie past the end so
    // that the next read gives nothing.
    EXPECT_GT(m_stream.tell(), 100);
    EXPECT_EQ(m_stream.read(big.data(), 1, 1), 0);
}

TEST_F(HundredByteAsset, SeekModes)
{
    struct SeekCase
    {
        int32_t offset;
        int32_t mode;
        int32_t expected;
    };
    // Applied one after the other.
    const SeekCase cases[] = {
        {0, 2, 100},     {-18, 2, 82}, {5, 1, 87},  {5, 7, 87},    {9, -1, 87},
        {-200, 1, -113}, {30, 0, 30},  {-3, 0, -3}, {250, 2, 350}, {0, 1, 350},
    };
    for (const SeekCase& c : cases)
    {
        // Reports success even for an unknown mode or a position outside the asset.
        EXPECT_EQ(m_stream.seek(c.offset, c.mode), 0);
        EXPECT_EQ(m_stream.tell(), c.expected) << "seek(" << c.offset << ", " << c.mode << ")";
    }
}

TEST(ResourceStreamEmptyAsset, ReadsNothing)
{
    // An asset of no bytes is still present, so unlike a missing one it opens.
    const AssetOverride empty(121, nullptr, 0);
    ResourceStream stream;
    ASSERT_TRUE(stream.open("music.pth", "rb"));
    EXPECT_EQ(stream.size(), 0);
    unsigned char byte = 0xEE;
    EXPECT_EQ(stream.read(&byte, 1, 1), 0);
    EXPECT_EQ(byte, 0xEE);
}

TEST(ResourceStreamUnopened, ReadsNothing)
{
    ResourceStream stream;
    unsigned char byte = 0xEE;
    EXPECT_EQ(stream.read(&byte, 1, 1), 0);
    EXPECT_EQ(byte, 0xEE);
    // The position moves by the requested byte even with no asset behind the stream.
    EXPECT_EQ(stream.tell(), 1);
}

} // namespace
