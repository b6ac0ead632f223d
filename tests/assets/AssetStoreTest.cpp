/*
 * Checks the assets linked into the program against a hand-written table and against the files
 * under resources. One test compares the store's identifiers with the table. The parameterised one
 * runs once per row: it opens the asset by name through ResourceStream, compares its bytes with
 * the source file and then checks a few format facts chosen by kind. Both draw on the same table,
 * so an asset added to the store needs a row here or the count check fails.
 */
#include "assets/AssetStore.h"
#include "assets/ResourceStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

enum class Kind
{
    Image,
    Path,
    Module
};

struct TableAsset
{
    const char* fileName;
    int32_t identifier;
    Kind kind;
    int32_t width;  // images
    int32_t height; // images
    int32_t bytes;  // paths
};

const TableAsset tableAssets[] = {
    {"comp013.tga", 115, Kind::Image, 200, 200, 0},   {"flare3.tga", 118, Kind::Image, 128, 128, 0},
    {"lightflare.tga", 117, Kind::Image, 64, 64, 0},  {"marb009.tga", 111, Kind::Image, 128, 128, 0},
    {"multi001.tga", 113, Kind::Image, 144, 144, 0},  {"music023.tga", 114, Kind::Image, 309, 73, 0},
    {"dezazerudiv.xm", 125, Kind::Module, 0, 0, 0},   {"red011.tga", 110, Kind::Image, 96, 96, 0},
    {"wood057.tga", 112, Kind::Image, 96, 96, 0},     {"ballsfalls.pth", 119, Kind::Path, 0, 0, 837},
    {"candy1.pth", 120, Kind::Path, 0, 0, 677},       {"music.pth", 121, Kind::Path, 0, 0, 549},
    {"pills.pth", 122, Kind::Path, 0, 0, 741},        {"sheep.pth", 123, Kind::Path, 0, 0, 613},
    {"tictac.pth", 124, Kind::Path, 0, 0, 581},       {"sheep-cut.pth", 126, Kind::Path, 0, 0, 709},
    {"candy-cut.pth", 127, Kind::Path, 0, 0, 709},    {"music-cut.pth", 128, Kind::Path, 0, 0, 709},
    {"tictac-cut.pth", 129, Kind::Path, 0, 0, 709},   {"pills-cut.pth", 130, Kind::Path, 0, 0, 709},
    {"balance-cut.pth", 131, Kind::Path, 0, 0, 1925},
};

// Expects the stream to be at position 0, as it is just after open; from a later position the read
// would come up short and fail the check.
std::vector<unsigned char> readAll(ResourceStream& stream)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(stream.size()));
    EXPECT_EQ(stream.read(bytes.data(), 1, stream.size()), stream.size());
    return bytes;
}

// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// test for that.
std::vector<unsigned char> sourceFile(const char* fileName)
{
    std::ifstream file(std::string(QUORVINAL_SOURCE_DIR) + "/resources/" + fileName, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(AssetStore, HoldsExactlyTheTabledAssets)
{
    // Comparing the count as well as the sets catches a duplicate, which a set alone would
    // swallow.
    ASSERT_EQ(AssetStore::entryCount(), static_cast<int32_t>(std::size(tableAssets)));
    std::set<int32_t> identifiers;
    for (int32_t i = 0; i < AssetStore::entryCount(); ++i)
        identifiers.insert(AssetStore::entry(i).identifier);
    std::set<int32_t> expected;
    for (const TableAsset& asset : tableAssets)
        expected.insert(asset.identifier);
    EXPECT_EQ(identifiers, expected);

    const unsigned char* data = nullptr;
    int32_t size = 0;
    // 116 is the one gap between the lowest tabled identifier, 110, and the highest, 131. A failed
    // find must also leave the data pointer as it was.
    EXPECT_FALSE(AssetStore::find(116, data, size));
    EXPECT_FALSE(AssetStore::find(0, data, size));
    EXPECT_EQ(data, nullptr);
}

class TableAssets : public testing::TestWithParam<TableAsset>
{
};

TEST_P(TableAssets, OpenByNameWithTheLinkedBytesOfTheResourceFile)
{
    const TableAsset& asset = GetParam();
    ResourceStream stream;
    ASSERT_TRUE(stream.open(asset.fileName, "rb"));
    EXPECT_EQ(stream.resource(), asset.identifier);
    const std::vector<unsigned char> bytes = readAll(stream);
    const std::vector<unsigned char> file = sourceFile(asset.fileName);
    // Without this, a missing source file and an empty asset would compare as equal.
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(bytes == file) << asset.fileName << " differs from resources/" << asset.fileName;

    switch (asset.kind)
    {
    case Kind::Image:
    {
        ASSERT_GE(bytes.size(), 18u);
        const unsigned char expectedStart[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(bytes.data(), expectedStart, 12), 0);
        // Sizes are stored low byte first: a width of 309 is the bytes 53 and 1, and 53 + 256 * 1
        // = 309.
        EXPECT_EQ(bytes[12] + 256 * bytes[13], asset.width);
        EXPECT_EQ(bytes[14] + 256 * bytes[15], asset.height);
        EXPECT_EQ(bytes[16], 24);
        // An 18-byte header and three bytes per texel, so 64 x 64 needs at least 12306 bytes. More
        // is accepted, as a file may carry trailing data.
        EXPECT_GE(bytes.size(), 18u + 3u * asset.width * asset.height);
        break;
    }
    case Kind::Path:
        EXPECT_EQ(static_cast<int32_t>(bytes.size()), asset.bytes);
        // Fatal, because the next check reads from the bytes.
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_EQ(bytes[0], 1) << "the demo's paths loop";
        break;
    case Kind::Module:
        ASSERT_GE(bytes.size(), 60u);
        EXPECT_EQ(std::memcmp(bytes.data(), "Extended Module: ", 17), 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TableAssets, testing::ValuesIn(tableAssets));

} // namespace
