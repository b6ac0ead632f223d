/*
 * Loads camera paths from assets and checks what a CameraPath holds afterwards: keys, loop flag
 * and capacity. Most tests build a file in memory with PathBuilder, put it in place of the test
 * asset with an AssetOverride, and load it by name; the override has to be alive while load runs.
 * The table of linked paths and the directory test read the linked assets themselves. Wherever a
 * test loops over cases, each case gets a new CameraPath, because a path that already holds keys
 * refuses another load. Nothing here calls prepare, so only loaded data is checked, not tangents.
 */
#include "camera/CameraPath.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/MessageRecorder.h"
#include "tests/camera/PathBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Tests feed their paths in as "sheep.pth" (resource 123).
constexpr int32_t testAsset = 123;

struct DemoPath
{
    const char* name;
    int32_t keys;
    float x, y, z; // first key's position
};

TEST(CameraPathLoad, TheLinkedPathsHaveTheirKeyCountsTimesAndFirstKeys)
{
    const DemoPath paths[] = {
        {"ballsfalls.pth", 26, -2.475f, -1.25f, -4.06f}, {"candy1.pth", 21, 0.0f, 0.0f, -10.5f},
        {"music.pth", 17, -4.716f, -2.266f, -6.376f},    {"pills.pth", 23, -1.499f, -4.712f, -9.738f},
        {"sheep.pth", 19, 0.0f, -2.5f, -12.0f},          {"tictac.pth", 18, -6.246f, -0.663f, 3.712f},
    };
    for (const DemoPath& demo : paths)
    {
        CameraPath path;
        ASSERT_TRUE(path.load("", demo.name)) << demo.name;
        // An assertion, not an expectation: a wrong count ends the test before key(0) and the loop
        // below index into the path.
        ASSERT_EQ(path.keyCount(), demo.keys) << demo.name;
        EXPECT_TRUE(path.isLooping()) << demo.name;
        EXPECT_NEAR(path.key(0).position.x, demo.x, 5e-3f) << demo.name;
        EXPECT_NEAR(path.key(0).position.y, demo.y, 5e-3f) << demo.name;
        EXPECT_NEAR(path.key(0).position.z, demo.z, 5e-3f) << demo.name;
        for (int32_t i = 0; i < path.keyCount(); ++i)
        {
            const PathKey& key = path.key(i);
            // The first key sits at 2000 ms, not at 0, so the last of 26 keys is at 52000.
            EXPECT_EQ(key.time, 2000 * (i + 1)) << demo.name << " key " << i;
            const Quaternion& q = key.orientation;
            // Unit length also guards the record layout, since a quaternion read from the wrong
            // offset would hardly have it.
            EXPECT_NEAR(std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z), 1.0f, 1e-3f)
                << demo.name << " key " << i;
        }
    }
}

TEST(CameraPathLoad, ReadsTheRecordFieldsInFileOrder)
{
    // The time stands between the position and the quaternion, whose w comes first. The values
    // within a key all differ, so two swapped fields show up, and the fractions are exact in
    // binary, so EXPECT_EQ is enough.
    PathBuilder file;
    file.add(1.5f, -2.25f, 3.0f, 1234, 0.5f, -0.5f, 0.25f, -0.75f);
    file.add(-7.0f, 8.0f, 9.5f, 98765, -1.0f, 0.0f, 0.0f, 0.0f);
    const AssetOverride asset(testAsset, file.bytes());
    CameraPath path;
    ASSERT_TRUE(path.load("", "sheep.pth"));
    ASSERT_EQ(path.keyCount(), 2);
    const PathKey& k = path.key(0);
    EXPECT_EQ(k.position.x, 1.5f);
    EXPECT_EQ(k.position.y, -2.25f);
    EXPECT_EQ(k.position.z, 3.0f);
    EXPECT_EQ(k.orientation.w, 0.5f);
    EXPECT_EQ(k.orientation.x, -0.5f);
    EXPECT_EQ(k.orientation.y, 0.25f);
    EXPECT_EQ(k.orientation.z, -0.75f);
    EXPECT_EQ(k.time, 1234);
    // The second key shows that reading moves on by exactly one record.
    EXPECT_EQ(path.key(1).position.z, 9.5f);
    EXPECT_EQ(path.key(1).orientation.w, -1.0f);
    EXPECT_EQ(path.key(1).time, 98765);
}

TEST(CameraPathLoad, AnyNonZeroLoopByteLoops)
{
    // 7 fails a comparison with 1, and 255 would fail a "greater than zero" check on a signed
    // byte.
    const struct
    {
        unsigned char flag;
        bool loops;
    } cases[] = {{0, false}, {1, true}, {7, true}, {255, true}};
    for (const auto& c : cases)
    {
        const AssetOverride asset(testAsset, PathBuilder::evenlyKeyed(3, c.flag).bytes());
        CameraPath path;
        ASSERT_TRUE(path.load("", "sheep.pth"));
        EXPECT_EQ(path.isLooping(), c.loops) << int(c.flag);
    }
}

TEST(CameraPathLoad, CapacityGrowsInStepsOfFifty)
{
    // The cases sit on both sides of each step: 50 keys still fit the initial capacity, the 51st
    // takes it to 100, the 101st to 150.
    const struct
    {
        int keys;
        int32_t capacity;
    } cases[] = {{0, 50}, {1, 50}, {50, 50}, {51, 100}, {100, 100}, {101, 150}, {250, 250}, {251, 300}};
    for (const auto& c : cases)
    {
        const AssetOverride asset(testAsset, PathBuilder::evenlyKeyed(c.keys).bytes());
        CameraPath path;
        EXPECT_EQ(path.capacity(), 50);
        ASSERT_TRUE(path.load("", "sheep.pth")) << c.keys;
        EXPECT_EQ(path.keyCount(), c.keys);
        EXPECT_EQ(path.capacity(), c.capacity) << c.keys << " keys";
        // Every key survived the reallocations in order.
        for (int32_t i = 0; i < path.keyCount(); ++i)
            ASSERT_EQ(path.key(i).position.x, float(i)) << c.keys << " keys, key " << i;
    }
}

TEST(CameraPathLoad, NoKeysIsAnEmptyButSuccessfulLoad)
{
    const AssetOverride asset(testAsset, PathBuilder::evenlyKeyed(0, 1).bytes());
    CameraPath path;
    EXPECT_TRUE(path.load("", "sheep.pth"));
    EXPECT_EQ(path.keyCount(), 0);
    EXPECT_TRUE(path.isLooping());
}

TEST(CameraPathLoad, TrailingBytesAreIgnored)
{
    std::vector<unsigned char> bytes = PathBuilder::evenlyKeyed(2).bytes();
    // 40 bytes are more than one 32-byte record. A count worked out from the size would give (64 +
    // 40) / 32 = 3 keys, so the result of 2 has to come from the stored count.
    bytes.resize(bytes.size() + 40, 0xAB);
    const AssetOverride asset(testAsset, bytes);
    CameraPath path;
    ASSERT_TRUE(path.load("", "sheep.pth"));
    EXPECT_EQ(path.keyCount(), 2);
    EXPECT_EQ(path.key(1).time, 4000);
}

// A refused load leaves the path as constructed: no keys, capacity 50, not looping, even where the
// loop byte was read as 1. No MessageRecorder is set up, so the refusal must not raise a message
// box.
TEST(CameraPathLoad, CountsTheAssetCannotHoldAreRefusedAndTheLoopFlagKept)
{
    const PathBuilder three = PathBuilder::evenlyKeyed(3, 1);
    const std::vector<unsigned char> whole = three.bytes();
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty asset", {}});
    cases.push_back({"loop byte only", {1}});
    cases.push_back({"count cut short", {1, 3, 0, 0}});
    cases.push_back({"last key one byte short", std::vector<unsigned char>(whole.begin(), whole.end() - 1)});
    // 5 bytes are the loop byte and the 32-bit count; 48 of the 96 key bytes follow, which is one
    // and a half records.
    cases.push_back({"half the keys", std::vector<unsigned char>(whole.begin(), whole.begin() + 5 + 48)});
    // 4 is one key too many. The large counts overflow a 32-bit size: 0x04000000 * 32 is 2^31, and
    // 0x40000000 * 32 wraps to 0, which would seem to fit.
    for (int32_t count :
         {4, -1, std::numeric_limits<int32_t>::min(), 0x04000000, 0x40000000, std::numeric_limits<int32_t>::max()})
    {
        PathBuilder lying = three;
        lying.overrideCount = true;
        lying.count = count;
        cases.push_back({"oversized count", lying.bytes()});
    }
    for (const Case& c : cases)
    {
        const AssetOverride asset(testAsset, c.bytes);
        CameraPath path;
        EXPECT_FALSE(path.load("", "sheep.pth")) << c.what;
        EXPECT_EQ(path.keyCount(), 0) << c.what;
        EXPECT_FALSE(path.isLooping()) << c.what;
        EXPECT_EQ(path.capacity(), 50) << c.what;
    }
}

TEST(CameraPathLoad, ASecondLoadChangesNothing)
{
    CameraPath path;
    {
        // The inner block ends this override before the next one is made. The second file differs
        // in both key count and loop flag, so any overwriting would be seen.
        const AssetOverride asset(testAsset, PathBuilder::evenlyKeyed(3, 0).bytes());
        ASSERT_TRUE(path.load("", "sheep.pth"));
    }
    const AssetOverride asset(testAsset, PathBuilder::evenlyKeyed(5, 1).bytes());
    EXPECT_FALSE(path.load("", "sheep.pth"));
    EXPECT_EQ(path.keyCount(), 3);
    EXPECT_FALSE(path.isLooping());
}

TEST(CameraPathLoad, TheAssetNameIsTheDirectoryFollowedByTheName)
{
    // The two strings are joined without a separator, as "tic" + "tac.pth" shows, and
    // "paths/tictac.pth" finds the same asset as the bare name.
    const struct
    {
        const char* dir;
        const char* name;
        bool found;
    } cases[] = {
        {"", "tictac.pth", true},
        {"paths/", "tictac.pth", true},
        {"tic", "tac.pth", true},
        {"paths", "tictac.pth", false}, // "pathstictac.pth"
    };
    for (const auto& c : cases)
    {
        // A new recorder for each case starts the count at zero; a name that isn't found reports
        // exactly one message.
        MessageRecorder recorder;
        CameraPath path;
        EXPECT_EQ(path.load(c.dir, c.name), c.found) << c.dir << c.name;
        EXPECT_EQ(path.keyCount(), c.found ? 18 : 0) << c.dir << c.name;
        EXPECT_EQ(recorder.messages().size(), c.found ? 0u : 1u) << c.dir << c.name;
    }
}

TEST(CameraPathLoad, AnAssetMissingFromTheStoreLeavesThePathEmpty)
{
    MessageRecorder recorder;
    const AssetOverride gone = AssetOverride::missing(testAsset);
    CameraPath path;
    EXPECT_FALSE(path.load("", "sheep.pth"));
    EXPECT_EQ(path.keyCount(), 0);
    PathKey pose;
    // Evaluating after the failed load is allowed and gives the origin with the identity
    // orientation.
    path.evaluate(1000, pose);
    EXPECT_EQ(pose.position.x, 0.0f);
    EXPECT_EQ(pose.orientation.w, 1.0f);
}

} // namespace
