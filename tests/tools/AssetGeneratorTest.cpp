// quorvinal-assetgen: the committed assets are exactly what the generator writes, and the
// pieces it designs them with (quaternions from camera axes, repeating noise, TGA bytes) hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "geometry/Matrix3.h"
#include "geometry/Quaternion.h"
#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/CameraFlights.h"
#include "tools/assetgen/FlightPlan.h"
#include "tools/assetgen/Image.h"
#include "tools/assetgen/TileNoise.h"

namespace
{

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AssetGenerator, RegeneratesTheCommittedAssetsByteForByte)
{
    const std::vector<AssetGenerator::Asset> assets = AssetGenerator::generate();
    ASSERT_EQ(assets.size(), 20u);
    for (const AssetGenerator::Asset& asset : assets)
    {
        SCOPED_TRACE(asset.name);
        const std::vector<uint8_t> committed = readFile(std::string(QUORVINAL_SOURCE_DIR) + "/resources/" + asset.name);
        ASSERT_EQ(committed.size(), asset.bytes.size());
        size_t firstDifference = committed.size();
        for (size_t i = 0; i < committed.size(); ++i)
        {
            if (committed[i] != asset.bytes[i])
            {
                firstDifference = i;
                break;
            }
        }
        EXPECT_EQ(firstDifference, committed.size())
            << "resources/" << asset.name << " differs from the generator's output; "
            << "run quorvinal-assetgen resources";
    }
}

TEST(AssetGenerator, WritesEveryAssetOfTheTableWithItsSize)
{
    struct Expected
    {
        const char* name;
        size_t bytes;
    };
    const Expected expected[] = {{"marb009.tga", 18 + 128 * 128 * 3},
                                 {"wood057.tga", 18 + 96 * 96 * 3},
                                 {"multi001.tga", 18 + 144 * 144 * 3},
                                 {"music023.tga", 18 + 309 * 73 * 3},
                                 {"comp013.tga", 18 + 200 * 200 * 3},
                                 {"red011.tga", 18 + 96 * 96 * 3},
                                 {"lightflare.tga", 18 + 64 * 64 * 3},
                                 {"flare3.tga", 18 + 128 * 128 * 3},
                                 {"sheep.pth", 613},
                                 {"candy1.pth", 677},
                                 {"music.pth", 549},
                                 {"tictac.pth", 581},
                                 {"pills.pth", 741},
                                 {"ballsfalls.pth", 837},
                                 {"sheep-cut.pth", 709},
                                 {"candy-cut.pth", 709},
                                 {"music-cut.pth", 709},
                                 {"tictac-cut.pth", 709},
                                 {"pills-cut.pth", 709},
                                 {"balance-cut.pth", 1925}};
    const std::vector<AssetGenerator::Asset> assets = AssetGenerator::generate();
    ASSERT_EQ(assets.size(), std::size(expected));
    for (size_t i = 0; i < assets.size(); ++i)
    {
        EXPECT_EQ(assets[i].name, expected[i].name);
        EXPECT_EQ(assets[i].bytes.size(), expected[i].bytes) << expected[i].name;
    }
}

TEST(AssetGenerator, WriteAllFillsAFolderAndNamesAFolderItCannotWrite)
{
    const std::string folder = std::string(QUORVINAL_BINARY_DIR) + "/assetgen-test-output";
    std::remove((folder + "/sheep.pth").c_str());
    std::string mkdir = "mkdir -p '" + folder + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    std::string error;
    ASSERT_TRUE(AssetGenerator::writeAll(folder, error)) << error;
    for (const AssetGenerator::Asset& asset : AssetGenerator::generate())
        EXPECT_EQ(readFile(folder + "/" + asset.name), asset.bytes) << asset.name;

    error.clear();
    EXPECT_FALSE(AssetGenerator::writeAll(folder + "/no/such/folder", error));
    EXPECT_NE(error.find("no/such/folder/marb009.tga"), std::string::npos) << error;
}

TEST(Image, EncodesAnUncompressedTgaWithBgrTexelsInRowOrder)
{
    Image image(3, 2);
    image.at(0, 0) = Vec3d(1.0, 0.5, 0.0);
    image.at(2, 1) = Vec3d(-0.2, 2.0, 0.25);
    const std::vector<uint8_t> bytes = image.encodeTGA(true);
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 3);
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(bytes[i], header[i]) << "header byte " << i;
    // First texel: B, G, R = 0, 128, 255; the last is clamped and rounded.
    EXPECT_EQ(bytes[18], 0);
    EXPECT_EQ(bytes[19], 128);
    EXPECT_EQ(bytes[20], 255);
    EXPECT_EQ(bytes[18 + 15], 64);
    EXPECT_EQ(bytes[18 + 16], 255);
    EXPECT_EQ(bytes[18 + 17], 0);
    EXPECT_EQ(image.encodeTGA(false)[17], 0);
}

TEST(TileNoise, RepeatsOverItsPeriods)
{
    const TileNoise noise(7);
    for (double x : {0.0, 0.37, 2.5, 3.99})
    {
        for (double y : {0.0, 1.25, 2.71})
        {
            const double v = noise.fractal(x, y, 4, 3, 4);
            EXPECT_NEAR(noise.fractal(x + 4.0, y, 4, 3, 4), v, 1e-12);
            EXPECT_NEAR(noise.fractal(x, y + 3.0, 4, 3, 4), v, 1e-12);
            EXPECT_LE(std::fabs(v), 1.5);
        }
    }
    // Not a constant: neighbouring cells differ.
    EXPECT_NE(noise.gradient(0.5, 0.5, 4, 4), noise.gradient(1.5, 0.5, 4, 4));
}

// The axes a camera key is built from must come back from the demo's quaternion-to-matrix.
TEST(FlightPlan, OrientationReproducesTheCameraAxesInEveryBranch)
{
    struct Case
    {
        double yaw;   // about the vertical
        double pitch; // looking down
    };
    // Yaws near 0 and near 180 degrees and pitches up to 80 degrees reach all four branches
    // of the conversion (trace positive, and each diagonal element the largest).
    const Case cases[] = {{0.0, 0.0}, {0.3, 0.2}, {3.1, 0.1}, {-3.0, 1.2}, {1.6, 0.7}, {-1.5, 1.4}, {2.4, -0.3}};
    for (const Case& c : cases)
    {
        const Vec3d forward(std::cos(c.pitch) * std::sin(c.yaw), std::sin(c.pitch),
                            std::cos(c.pitch) * std::cos(c.yaw));
        const Vec3d down = (Vec3d(0, 1, 0) - forward * forward.y).normalised();
        const Vec3d right = down.cross(forward);
        const FlightPlan::Orientation o = FlightPlan::orientationFromAxes(right, down, forward);
        EXPECT_NEAR(o.w * o.w + o.x * o.x + o.y * o.y + o.z * o.z, 1.0, 1e-12);
        Quaternion q(static_cast<float>(o.w), static_cast<float>(o.x), static_cast<float>(o.y),
                     static_cast<float>(o.z));
        Matrix3 m;
        q.toMatrix(m);
        const Vec3d axes[3] = {right, down, forward};
        for (int col = 0; col < 3; ++col)
        {
            EXPECT_NEAR(m.m[col], axes[col].x, 1e-5) << "yaw " << c.yaw << " pitch " << c.pitch;
            EXPECT_NEAR(m.m[3 + col], axes[col].y, 1e-5) << "yaw " << c.yaw << " pitch " << c.pitch;
            EXPECT_NEAR(m.m[6 + col], axes[col].z, 1e-5) << "yaw " << c.yaw << " pitch " << c.pitch;
        }
    }
}

TEST(FlightPlan, KeysLookAtTheirTargetUprightAndInOneHemisphere)
{
    FlightPlan plan;
    const Vec3d target(0.5, -1.0, 2.0);
    // Half a turn and more around the target: the quaternions must not flip sign on the way.
    for (int i = 0; i < 12; ++i)
    {
        const double a = 0.4 * i;
        plan.addLookAt(target + Vec3d(5.0 * std::sin(a), -2.0, -5.0 * std::cos(a)), target);
    }
    const auto& keys = plan.keys();
    ASSERT_EQ(keys.size(), 12u);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const FlightPlan::Key& k = keys[i];
        EXPECT_EQ(k.time, static_cast<int32_t>(2000 * (i + 1)));
        Quaternion q(static_cast<float>(k.orientation.w), static_cast<float>(k.orientation.x),
                     static_cast<float>(k.orientation.y), static_cast<float>(k.orientation.z));
        Matrix3 m;
        q.toMatrix(m);
        const Vec3d toTarget = (target - k.position).normalised();
        EXPECT_NEAR(m.m[2] * toTarget.x + m.m[5] * toTarget.y + m.m[8] * toTarget.z, 1.0, 1e-5);
        EXPECT_GT(m.m[4], 0.0f);         // picture down is world down
        EXPECT_NEAR(m.m[3], 0.0f, 1e-6); // the right axis is level
        if (i > 0)
        {
            const FlightPlan::Orientation& p = keys[i - 1].orientation;
            const FlightPlan::Orientation& o = k.orientation;
            EXPECT_GT(p.w * o.w + p.x * o.x + p.y * o.y + p.z * o.z, 0.0);
        }
    }
}

// Played back, the looping path leaves key 0 with the quaternion tangent (key 1 - last key)/2
// and the position tangent (key 1 - last key)/2. After leadLastKeyIntoFirst the view a moment
// later must be the one looking at the target from where the camera has got to.
TEST(FlightPlan, LastKeyLeadsTheLoopIntoTheFirstKeyLookingAtTheTarget)
{
    const Vec3d target(0.5, -1.0, 2.0);
    FlightPlan plan;
    plan.addLookAt(Vec3d(1.0, -2.0, -8.0), target);
    plan.addLookAt(Vec3d(-1.5, -2.5, -6.0), target);
    plan.addLookAt(Vec3d(-3.0, -2.0, -3.0), target);
    plan.addLookAt(Vec3d(-4.0, -6.0, 9.0), target); // far away, on the other side
    const FlightPlan::Orientation lookingBack = plan.keys().back().orientation;
    plan.leadLastKeyIntoFirst(target);
    const auto& keys = plan.keys();
    ASSERT_EQ(keys.size(), 4u);
    const FlightPlan::Orientation& q0 = keys[0].orientation;
    const FlightPlan::Orientation& q1 = keys[1].orientation;
    const FlightPlan::Orientation& last = keys[3].orientation;
    EXPECT_NEAR(last.w * last.w + last.x * last.x + last.y * last.y + last.z * last.z, 1.0, 1e-12);
    EXPECT_GT(last.w * q0.w + last.x * q0.x + last.y * q0.y + last.z * q0.z, 0.0);
    // Positions and the other keys stay; the last key's orientation is a different one.
    EXPECT_EQ(keys[3].position.z, 9.0);
    EXPECT_GT(std::fabs(last.w - lookingBack.w) + std::fabs(last.y - lookingBack.y), 0.1);

    const Vec3d tangent = (keys[1].position - keys[3].position) * 0.5;
    for (double u : {1e-3, 2e-3})
    {
        // The start of the Hermite blends: h00 ~ 1, h10 ~ u.
        const double h10 = u * u * u - 2.0 * u * u + u;
        const double h00 = 2.0 * u * u * u - 3.0 * u * u + 1.0;
        const double h01 = 1.0 - h00;
        const Vec3d eye = keys[0].position * h00 + tangent * h10 + keys[1].position * h01;
        Quaternion q(static_cast<float>(h00 * q0.w + h10 * (q1.w - last.w) * 0.5 + h01 * q1.w),
                     static_cast<float>(h00 * q0.x + h10 * (q1.x - last.x) * 0.5 + h01 * q1.x),
                     static_cast<float>(h00 * q0.y + h10 * (q1.y - last.y) * 0.5 + h01 * q1.y),
                     static_cast<float>(h00 * q0.z + h10 * (q1.z - last.z) * 0.5 + h01 * q1.z));
        Matrix3 m;
        q.toMatrix(m);
        const Vec3d toTarget = (target - eye).normalised();
        const double across = std::hypot(m.m[0] * toTarget.x + m.m[3] * toTarget.y + m.m[6] * toTarget.z,
                                         m.m[1] * toTarget.x + m.m[4] * toTarget.y + m.m[7] * toTarget.z);
        // The direction to the target has turned; the view has followed it to within a
        // small fraction of that (the last key looking at the target leaves it three times
        // the turn behind).
        const Vec3d atFirst = (target - keys[0].position).normalised();
        const double turned = std::acos(std::min(1.0, toTarget.dot(atFirst)));
        ASSERT_GT(turned, 1e-4);
        EXPECT_LT(across, 0.02 * turned) << "u = " << u;
    }
}

// A turned last key takes the orientation as given, even in the other hemisphere than the key
// before it; the other keys keep theirs.
TEST(FlightPlan, TurnedLastKeyKeepsTheOrientationAsGiven)
{
    FlightPlan plan;
    plan.addLookAt(Vec3d(0.0, -1.0, -5.0), Vec3d(0.0, 0.0, 0.0));
    plan.addLookAt(Vec3d(5.0, -1.0, 0.0), Vec3d(0.0, 0.0, 0.0));
    const FlightPlan::Orientation first = plan.keys().front().orientation;
    const FlightPlan::Orientation given = {-0.5, 0.5, 0.5, 0.5};
    plan.turnLastKey(given);
    const FlightPlan::Orientation last = plan.keys().back().orientation;
    EXPECT_EQ(last.w, given.w);
    EXPECT_EQ(last.x, given.x);
    EXPECT_EQ(last.y, given.y);
    EXPECT_EQ(last.z, given.z);
    EXPECT_EQ(plan.keys().front().orientation.w, first.w);
    EXPECT_EQ(plan.keys().front().orientation.x, first.x);
    EXPECT_EQ(plan.keys().back().time, 4000);
}

TEST(FlightPlan, EncodesTheLoopingPathFormat)
{
    FlightPlan plan;
    plan.addLookAt(Vec3d(1.0, -2.0, 3.0), Vec3d(0.0, 0.0, 0.0));
    plan.addLookAt(Vec3d(-1.0, -2.0, 3.0), Vec3d(0.0, 0.0, 0.0));
    const std::vector<uint8_t> bytes = plan.encodePath();
    ASSERT_EQ(bytes.size(), 5u + 2 * 32);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1] | bytes[2] << 8 | bytes[3] << 16 | bytes[4] << 24, 2);
    float x;
    std::memcpy(&x, &bytes[5 + 32], 4);
    EXPECT_EQ(x, -1.0f);
    const int32_t time = bytes[5 + 32 + 28] | bytes[5 + 32 + 29] << 8;
    EXPECT_EQ(time, 4000);
}

TEST(CameraFlights, EveryFlightStartsAndEndsExactlyAtItsScenesFirstAndLastPositions)
{
    struct Ends
    {
        FlightPlan plan;
        Vec3d first;
        Vec3d last;
    };
    const Ends ends[] = {{CameraFlights::sheep(), {0, -2.5, -12}, {-1.617, -2.021, -11.465}},
                         {CameraFlights::candy(), {0, 0, -10.5}, {-4.824, -5.738, 6.539}},
                         {CameraFlights::music(), {-4.716, -2.266, -6.376}, {1.105, -1.319, 2.233}},
                         {CameraFlights::tictac(), {-6.246, -0.663, 3.712}, {-10.337, -6.608, 14.878}},
                         {CameraFlights::pills(), {-1.499, -4.712, -9.738}, {2.173, -1.171, -0.137}},
                         {CameraFlights::ballsfalls(), {-2.475, -1.25, -4.06}, {-5.003, -2.07, -4.244}}};
    for (const Ends& e : ends)
    {
        const Vec3d p = e.plan.keys().front().position;
        EXPECT_EQ(static_cast<float>(p.x), static_cast<float>(e.first.x));
        EXPECT_EQ(static_cast<float>(p.y), static_cast<float>(e.first.y));
        EXPECT_EQ(static_cast<float>(p.z), static_cast<float>(e.first.z));
        const Vec3d q = e.plan.keys().back().position;
        EXPECT_EQ(static_cast<float>(q.x), static_cast<float>(e.last.x));
        EXPECT_EQ(static_cast<float>(q.y), static_cast<float>(e.last.y));
        EXPECT_EQ(static_cast<float>(q.z), static_cast<float>(e.last.z));
    }
}

// A key that looks past its subject: the subject shows left of the middle by the offset and
// above it by the lift (in view units), whatever side and height the key sees it from (the turn
// is taken about the axes square to the view, so steep keys are off by a few hundredths).
TEST(CameraFlights, LookingPastTheSubjectPutsItThatFarLeftOfAndAboveTheMiddle)
{
    const Vec3d subject(0.05, -1.25, -0.3);
    const CameraFlights::Orbit keys[] = {{-60, 6, 8.0, 0.26},     {120, 30, 3.0, -0.2},
                                         {0, -5, 5.0, 0.4},       {-90, 8, 9.5, 0.32, 0.1},
                                         {45, 20, 4.0, 0.0, 0.2}, {200, 10, 6.0, -0.3, -0.15}};
    for (const CameraFlights::Orbit& k : keys)
    {
        const Vec3d eye = CameraFlights::orbitPosition(subject, k);
        FlightPlan plan;
        plan.addLookAt(eye, CameraFlights::lookTarget(subject, k));
        const FlightPlan::Orientation q = plan.keys().front().orientation;
        // The camera's axes, the columns of the quaternion's matrix: right, down, forward.
        const Vec3d right(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y - q.w * q.z), 2 * (q.x * q.z + q.w * q.y));
        const Vec3d down(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z - q.w * q.x));
        const Vec3d forward(2 * (q.x * q.z - q.w * q.y), 2 * (q.y * q.z + q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y));
        const Vec3d d = subject - eye;
        EXPECT_NEAR(right.dot(d) / forward.dot(d), -k.offset, 0.01) << k.azimuth;
        EXPECT_NEAR(down.dot(d) / forward.dot(d), -k.lift, 0.03) << k.azimuth;
    }
    // Without an offset the key looks straight at the subject.
    EXPECT_EQ(CameraFlights::lookTarget(subject, {30, 10, 4.0}).x, subject.x);
}

} // namespace
