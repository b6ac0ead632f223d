#include "camera/CameraPath.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/MessageRecorder.h"
#include "tests/camera/PathBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include <cmath>

namespace
{

constexpr int32_t testAsset = 123; // "sheep.pth"

void loadPath(CameraPath& path, const PathBuilder& file)
{
    const AssetOverride asset(testAsset, file.bytes());
    ASSERT_TRUE(path.load("", "sheep.pth"));
    path.prepare();
}

void expectVector(const Vector3& actual, float x, float y, float z, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance) << what;
    EXPECT_NEAR(actual.y, y, tolerance) << what;
    EXPECT_NEAR(actual.z, z, tolerance) << what;
}

void expectQuaternion(const Quaternion& actual, float w, float x, float y, float z, const char* what,
                      float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.w, w, tolerance) << what;
    EXPECT_NEAR(actual.x, x, tolerance) << what;
    EXPECT_NEAR(actual.y, y, tolerance) << what;
    EXPECT_NEAR(actual.z, z, tolerance) << what;
}

void expectPose(const PathKey& pose, const PathKey& key, const char* what)
{
    EXPECT_EQ(pose.position.x, key.position.x) << what;
    EXPECT_EQ(pose.position.y, key.position.y) << what;
    EXPECT_EQ(pose.position.z, key.position.z) << what;
    EXPECT_EQ(pose.orientation.w, key.orientation.w) << what;
    EXPECT_EQ(pose.orientation.x, key.orientation.x) << what;
    EXPECT_EQ(pose.orientation.y, key.orientation.y) << what;
    EXPECT_EQ(pose.orientation.z, key.orientation.z) << what;
}

// Three keys K0 (0, 0, 0), K1 (4, 2, 0), K2 (6, -2, 8) with orientations that are not unit
// length, so the component-wise tangents are easy to read.
PathBuilder threeKeys(unsigned char loop)
{
    PathBuilder file;
    file.loop = loop;
    file.add(0, 0, 0, 1000, 1.0f, 0.0f, 0.0f, 0.0f);
    file.add(4, 2, 0, 2000, 0.0f, 2.0f, 0.0f, 0.0f);
    file.add(6, -2, 8, 3000, 0.0f, 0.0f, 4.0f, 2.0f);
    return file;
}

TEST(CameraPathNeighbours, WrapOnALoopAndStayOnTheEndKeyOtherwise)
{
    const struct
    {
        unsigned char loop;
        int32_t key, previous, next;
    } cases[] = {
        {1, 0, 2, 1}, {1, 1, 0, 2}, {1, 2, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 1, 2},
    };
    CameraPath open;
    CameraPath looping;
    loadPath(open, threeKeys(0));
    loadPath(looping, threeKeys(1));
    for (const auto& c : cases)
    {
        const CameraPath& path = c.loop ? looping : open;
        const PathKey* previous = nullptr;
        const PathKey* next = nullptr;
        path.neighbours(c.key, previous, next);
        EXPECT_EQ(previous, &path.key(c.previous)) << "loop " << int(c.loop) << " key " << c.key;
        EXPECT_EQ(next, &path.key(c.next)) << "loop " << int(c.loop) << " key " << c.key;
    }
}

TEST(CameraPathPrepare, CatmullRomTangentsOnALoopingPath)
{
    CameraPath path;
    loadPath(path, threeKeys(1));
    // K0: (K1 - K2) / 2, K1: (K2 - K0) / 2, K2: (K0 - K1) / 2.
    expectVector(path.key(0).tangentOut, -1, 2, -4, "K0 out");
    expectVector(path.key(0).tangentIn, -1, 2, -4, "K0 in");
    expectVector(path.key(1).tangentOut, 3, -1, 4, "K1 out");
    expectVector(path.key(1).tangentIn, 3, -1, 4, "K1 in");
    expectVector(path.key(2).tangentOut, -2, -1, 0, "K2 out");
    expectQuaternion(path.key(0).orientationTangentOut, 0.0f, 1.0f, -2.0f, -1.0f, "K0 orientation out");
    expectQuaternion(path.key(0).orientationTangentIn, 0.0f, 1.0f, -2.0f, -1.0f, "K0 orientation in");
    expectQuaternion(path.key(1).orientationTangentIn, -0.5f, 0.0f, 2.0f, 1.0f, "K1 orientation in");
    expectQuaternion(path.key(2).orientationTangentOut, 0.5f, -1.0f, 0.0f, 0.0f, "K2 orientation out");
}

TEST(CameraPathPrepare, OneSidedTangentsAtTheEndsOfAnOpenPath)
{
    CameraPath path;
    loadPath(path, threeKeys(0));
    expectVector(path.key(0).tangentOut, 2, 1, 0, "K0");  // (K1 - K0) / 2
    expectVector(path.key(1).tangentOut, 3, -1, 4, "K1"); // (K2 - K0) / 2
    expectVector(path.key(2).tangentIn, 1, -2, 4, "K2");  // (K2 - K1) / 2
    expectQuaternion(path.key(0).orientationTangentOut, -0.5f, 1.0f, 0.0f, 0.0f, "K0 orientation");
    expectQuaternion(path.key(2).orientationTangentIn, 0.0f, -1.0f, 2.0f, 1.0f, "K2 orientation");
}

// A looping square: K0 (0, 0, 0), K1 (2, 0, 0), K2 (2, 2, 0), K3 (0, 2, 0) at 2000 .. 8000 ms,
// each with its own orientation.
class SquareLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        PathBuilder file;
        file.add(0, 0, 0, 2000, 1.0f, 0.0f, 0.0f, 0.0f);
        file.add(2, 0, 0, 4000, 0.9f, 0.1f, 0.0f, 0.0f);
        file.add(2, 2, 0, 6000, 0.8f, 0.0f, 0.2f, 0.0f);
        file.add(0, 2, 0, 8000, 0.7f, 0.0f, 0.0f, 0.3f);
        loadPath(m_path, file);
    }

    PathKey at(int32_t t) const
    {
        PathKey pose;
        pose.position = Vector3(99.0f, 99.0f, 99.0f);
        m_path.evaluate(t, pose);
        return pose;
    }

    CameraPath m_path;
};

TEST_F(SquareLoop, KeyIIsReachedAtTimeTwoThousandTimesI)
{
    expectPose(at(0), m_path.key(0), "t = 0");
    expectPose(at(2000), m_path.key(1), "t = 2000");
    expectPose(at(4000), m_path.key(2), "t = 4000");
    expectPose(at(6000), m_path.key(3), "t = 6000");
}

TEST_F(SquareLoop, MidpointsFollowTheHermiteSpline)
{
    // u = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125. Segment K0 -> K1 with tangents
    // (K1 - K3) / 2 = (1, -1, 0) and (K2 - K0) / 2 = (1, 1, 0).
    expectVector(at(1000).position, 1.0f, -0.25f, 0.0f, "t = 1000");
    // Segment K3 -> K0 (the closing one) with tangents (K0 - K2) / 2 and (K1 - K3) / 2.
    expectVector(at(7000).position, -0.25f, 1.0f, 0.0f, "t = 7000");
    // Orientation of K0 -> K1 at u = 0.5: 0.5 q0 + 0.5 q1 + 0.125 (q1 - q3) / 2 - 0.125 (q2 - q0) / 2.
    expectQuaternion(at(1000).orientation, 0.95f + 0.0125f + 0.0125f, 0.05f + 0.00625f, -0.0125f, -0.01875f,
                     "t = 1000");
}

TEST_F(SquareLoop, PlaybackStartsOverAfterTheLastKeysTime)
{
    for (int32_t t : {0, 500, 1000, 2000, 3999, 7500})
    {
        const PathKey first = at(t);
        const PathKey again = at(8000 + t);
        const PathKey third = at(3 * 8000 + t);
        expectPose(again, first, "one loop later");
        expectPose(third, first, "three loops later");
    }
}

TEST_F(SquareLoop, NegativeTimesWrapBackFromTheEnd)
{
    for (int32_t t : {-1, -500, -1000, -7999, -8000, -8001, -123456, INT32_MIN})
    {
        const PathKey pose = at(t);
        for (float v : {pose.position.x, pose.position.y, pose.position.z, pose.orientation.w, pose.orientation.x,
                        pose.orientation.y, pose.orientation.z})
            EXPECT_TRUE(std::isfinite(v)) << "t = " << t;
        // One loop earlier is the same place on the path.
        const int64_t wrapped = ((static_cast<int64_t>(t) % 8000) + 8000) % 8000;
        expectPose(pose, at(static_cast<int32_t>(wrapped)), std::to_string(t).c_str());
    }
}

TEST_F(SquareLoop, TheLastKeysTimeEndsTheClosingSegmentAtKeyZero)
{
    expectPose(at(8000), m_path.key(0), "t = 8000");
    // Close to the end the camera is close to key 0 as well: no jump off the path.
    const PathKey late = at(7999);
    EXPECT_LT(std::fabs(late.position.x) + std::fabs(late.position.y), 0.01f);
}

TEST(CameraPathEvaluate, AnOpenPathHoldsItsFirstKeyBeforeAndItsLastKeyAfter)
{
    CameraPath path;
    loadPath(path, threeKeys(0));
    struct
    {
        int32_t t;
        int32_t key;
    } cases[] = {{-5000, 0}, {-1, 0}, {0, 0}, {500, 0}, {999, 0}, {1000, 1}, {3000, 2}, {3001, 2}, {1000000, 2}};
    for (const auto& c : cases)
    {
        PathKey pose;
        path.evaluate(c.t, pose);
        expectPose(pose, path.key(c.key), std::to_string(c.t).c_str());
    }
    // Between the keys the open path blends K1 -> K2 from 1000 to 2000 ms (u = 0.5 at 1500):
    // 0.5 (K1 + K2) + 0.125 (K1 tangent - K2 tangent) = (5, 0, 4) + 0.125 ((3, -1, 4) - (1, -2, 4)).
    PathKey pose;
    path.evaluate(1500, pose);
    expectVector(pose.position, 5.25f, 0.125f, 4.0f, "t = 1500");
}

TEST(CameraPathEvaluate, TheEmptyPathGivesTheOriginAndTheIdentity)
{
    CameraPath path;
    path.prepare();
    for (int32_t t : {0, 1000, -5})
    {
        PathKey pose;
        pose.position = Vector3(5.0f, 6.0f, 7.0f);
        pose.orientation = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
        path.evaluate(t, pose);
        expectVector(pose.position, 0, 0, 0, "empty");
        expectQuaternion(pose.orientation, 1, 0, 0, 0, "empty");
    }
}

TEST(CameraPathEvaluate, ASingleKeyIsAStillCamera)
{
    for (unsigned char loop : {0, 1})
    {
        PathBuilder file;
        file.loop = loop;
        file.add(1, 2, 3, 2000, 0.0f, 1.0f, 0.0f, 0.0f);
        CameraPath path;
        loadPath(path, file);
        for (int32_t t : {0, 1000, 2000, 2001, 9000})
        {
            PathKey pose;
            path.evaluate(t, pose);
            expectPose(pose, path.key(0), "single key");
        }
    }
}

TEST(CameraPathEvaluate, ALoopEndingAtTimeZeroDoesNotDivideByZero)
{
    PathBuilder file;
    file.add(1, 0, 0, 0).add(2, 0, 0, 0);
    CameraPath path;
    loadPath(path, file);
    PathKey pose;
    path.evaluate(500, pose);
    expectPose(pose, path.key(1), "t after a zero end time");
}

TEST(CameraPathEvaluate, QuaternionsInOppositeHemispheresBlendTheShortWay)
{
    // K2's quaternion has a negative dot product with K1's: it is negated, with its tangent,
    // before blending. Open path, segment K1 -> K2 at u = 0.5 (t = 3000):
    //   q1 = (1, 0, 0, 0), K1 tangent (q2 - q0) / 2 = (-0.3, 0, -0.9, 0),
    //   E = -q2 = (0.6, 0, 0.8, 0), G = -(q2 - q1) / 2 = (0.8, 0, 0.4, 0),
    //   w = 0.5 - 0.0375 + 0.3 - 0.1, y = -0.1125 + 0.4 - 0.05.
    PathBuilder file;
    file.loop = 0;
    file.add(0, 0, 0, 2000, 0.0f, 0.0f, 1.0f, 0.0f);
    file.add(0, 0, 0, 4000, 1.0f, 0.0f, 0.0f, 0.0f);
    file.add(0, 0, 0, 6000, -0.6f, 0.0f, -0.8f, 0.0f);
    CameraPath path;
    loadPath(path, file);
    PathKey pose;
    path.evaluate(3000, pose);
    expectQuaternion(pose.orientation, 0.6625f, 0.0f, 0.2375f, 0.0f, "t = 3000");
    // At the keys themselves the stored quaternions come back unchanged.
    path.evaluate(2000, pose);
    expectPose(pose, path.key(1), "t = 2000");
    path.evaluate(4000, pose);
    expectPose(pose, path.key(2), "t = 4000");
}

TEST(CameraPathEvaluate, TwoKeyLoopWithOppositeSignsTurnsHalfway)
{
    // Both tangents vanish on a two-key loop; the midpoint is 0.5 (q0 - q1).
    PathBuilder file;
    file.add(0, 0, 0, 2000, 1.0f, 0.0f, 0.0f, 0.0f);
    file.add(4, 0, 0, 4000, -0.70710678f, 0.0f, -0.70710678f, 0.0f);
    CameraPath path;
    loadPath(path, file);
    PathKey pose;
    path.evaluate(1000, pose);
    expectVector(pose.position, 2, 0, 0, "t = 1000");
    expectQuaternion(pose.orientation, 0.85355339f, 0.0f, 0.35355339f, 0.0f, "t = 1000");
}

} // namespace
