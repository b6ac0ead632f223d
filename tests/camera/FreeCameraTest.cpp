#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/FreeCamera.h"
#include "geometry/Matrix3.h"
#include "geometry/Transform.h"

namespace
{

constexpr float kTolerance = 1e-4f;

void expectNear(const Vector3& a, const Vector3& b, float tolerance = kTolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Matrix3 matrixOf(Quaternion q)
{
    Matrix3 m;
    q.toMatrix(m);
    return m;
}

void expectSameTurn(const Quaternion& a, const Quaternion& b)
{
    const Matrix3 ma = matrixOf(a), mb = matrixOf(b);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(ma.m[i], mb.m[i], 1e-4f) << "element " << i;
}

Transform pose(const Vector3& position, const Quaternion& orientation)
{
    Transform t;
    t.setPosition(position);
    t.setOrientation(orientation);
    return t;
}

// A camera that has taken off from the path's pose at (1, 2, 3), looking along +Z, and flies
// at 2 units a second inside a large box.
FreeCamera flyingFrom(const Vector3& start)
{
    FreeCamera camera;
    camera.setBounds(0, FreeCamera::Bounds{Vector3(-50, -50, -50), Vector3(50, 50, 50)}, 2.0f);
    camera.toggle(0);
    Transform path = pose(start, Quaternion());
    camera.place(path, 0);
    return camera;
}

// Each move from the same start, as the viewer would make it: keys held for some time, the
// pointer moved, the wheel turned; world up is -Y.
TEST(FreeCameraFlight, MovesAsTheViewerSteers)
{
    using I = FlightInput;
    struct Case
    {
        const char* what;
        FlightInput input;
        float seconds;
        Vector3 position;
        float yaw, pitch, zoom;
    };
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    const float r = std::sqrt(2.0f);
    const Case cases[] = {
        {"W forward", {I::kForward, 0, 0, 0}, 1.0f, {1, 2, 5}, 0, 0, 1},
        {"S back", {I::kBack, 0, 0, 0}, 0.5f, {1, 2, 2}, 0, 0, 1},
        {"D right", {I::kRight, 0, 0, 0}, 1.0f, {3, 2, 3}, 0, 0, 1},
        {"A left", {I::kLeft, 0, 0, 0}, 1.0f, {-1, 2, 3}, 0, 0, 1},
        {"E up", {I::kUp, 0, 0, 0}, 1.0f, {1, 0, 3}, 0, 0, 1},
        {"Q down", {I::kDown, 0, 0, 0}, 1.0f, {1, 4, 3}, 0, 0, 1},
        {"W and D at the same speed", {I::kForward | I::kRight, 0, 0, 0}, 1.0f, {1 + r, 2, 3 + r}, 0, 0, 1},
        {"W and S cancel", {I::kForward | I::kBack, 0, 0, 0}, 1.0f, {1, 2, 3}, 0, 0, 1},
        {"Shift W, faster", {I::kForward | I::kFast, 0, 0, 0}, 1.0f, {1, 2, 11}, 0, 0, 1},
        {"pointer right, then W", {I::kForward, 200, 0, 0}, 1.0f, {1 + 2 * s, 2, 3 + 2 * c}, 0.5f, 0, 1},
        {"pointer up looks up, W climbs", {I::kForward, 0, -200, 0}, 1.0f, {1, 2 - 2 * s, 3 + 2 * c}, 0, 0.5f, 1},
        {"pointer far down stops short of straight down",
         {0, 0, 10000, 0},
         1.0f,
         {1, 2, 3},
         0,
         -FreeCamera::kMaxPitch,
         1},
        {"wheel away narrows the view", {0, 0, 0, 2}, 1.0f, {1, 2, 3}, 0, 0, 0.81f},
        {"wheel far back stops at the widest", {0, 0, 0, -40}, 1.0f, {1, 2, 3}, 0, 0, FreeCamera::kMaxZoom},
        {"W for long stops at the box", {I::kForward, 0, 0, 0}, 100.0f, {1, 2, 50}, 0, 0, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        FreeCamera camera = flyingFrom(Vector3(1, 2, 3));
        camera.fly(k.input, k.seconds, 100);
        expectNear(camera.position(), k.position);
        EXPECT_NEAR(camera.yaw(), k.yaw, kTolerance);
        EXPECT_NEAR(camera.pitch(), k.pitch, kTolerance);
        EXPECT_NEAR(camera.viewZoom(), k.zoom, kTolerance);
        // The pose it gives a frame is where it is, looking where it looks.
        Transform frame = pose(Vector3(9, 9, 9), Quaternion());
        camera.place(frame, 0);
        expectNear(frame.getPosition(), camera.position());
        const Matrix3 m = matrixOf(frame.getOrientation());
        expectNear(Vector3(m.m[2], m.m[5], m.m[8]), camera.forward());
    }
}

// Taking off keeps the path's pose; landing eases back onto the path's pose of the time it is
// then, reaching it after kLandingMs, after which the path's poses pass untouched.
TEST(FreeCameraFlight, TakesOffWhereThePathIsAndLandsBackOnIt)
{
    FreeCamera camera;
    camera.setBounds(0, FreeCamera::Bounds(), 1.0f);
    const Quaternion turned = FreeCamera::fromAxes(Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0));
    Transform path = pose(Vector3(4, -1, 2), turned);
    camera.place(path, 0);
    expectNear(path.getPosition(), Vector3(4, -1, 2)); // off: untouched
    EXPECT_EQ(camera.state(), FreeCamera::State::Off);

    camera.toggle(1000);
    EXPECT_EQ(camera.state(), FreeCamera::State::TakingOff);
    camera.place(path, 0);
    EXPECT_EQ(camera.state(), FreeCamera::State::Flying);
    expectNear(path.getPosition(), Vector3(4, -1, 2));
    expectSameTurn(path.getOrientation(), turned);
    EXPECT_NEAR(camera.yaw(), 1.5707964f, kTolerance);

    camera.fly(FlightInput{FlightInput::kForward, 0, 0, 0}, 3.0f, 2000); // 3 units along +X
    expectNear(camera.position(), Vector3(7, -1, 2));

    camera.toggle(5000);
    EXPECT_EQ(camera.state(), FreeCamera::State::Landing);
    // The path has moved on meanwhile; half way (eased: half the way at half the time).
    const Transform later = pose(Vector3(-3, -1, 2), Quaternion());
    camera.fly(FlightInput{FlightInput::kForward, 0, 0, 0}, 1.0f, 5000 + FreeCamera::kLandingMs / 2);
    Transform frame = later;
    camera.place(frame, 0);
    expectNear(frame.getPosition(), Vector3(2, -1, 2));
    camera.fly(FlightInput(), 1.0f, 5000 + FreeCamera::kLandingMs);
    EXPECT_EQ(camera.state(), FreeCamera::State::Off);
    frame = later;
    camera.place(frame, 0);
    expectNear(frame.getPosition(), later.getPosition());
    EXPECT_FLOAT_EQ(camera.viewZoom(), 1.0f);
}

// After a cut the free camera starts again from the new world's path, and the box it stays in
// grows around the scene's own flight, less downwards.
TEST(FreeCameraFlight, StartsAgainAfterACutAndKeepsToItsBox)
{
    FreeCamera camera = flyingFrom(Vector3(0, 0, 0));
    camera.fly(FlightInput{FlightInput::kForward, 0, 0, 0}, 1.0f, 0);
    Transform other = pose(Vector3(20, -5, 1), Quaternion());
    camera.place(other, 1);
    expectNear(other.getPosition(), Vector3(20, -5, 1));
    expectNear(camera.position(), Vector3(20, -5, 1));

    float speed = 0.0f;
    const FreeCamera::Bounds b = FreeCamera::around(Vector3(-2, -4, 0), Vector3(2, -2, 8), speed);
    expectNear(b.min, Vector3(-6, -8, -4));
    expectNear(b.max, Vector3(6, -1.6f, 12));
    EXPECT_FLOAT_EQ(speed, 16.0f / FreeCamera::kCrossingSeconds);
    const FreeCamera::Bounds still = FreeCamera::around(Vector3(1, 1, 1), Vector3(1, 1, 1), speed);
    expectNear(still.min, Vector3(0, 0, 0));
    expectNear(still.max, Vector3(2, 1.1f, 2));
}

// The orientation made from yaw and pitch has the axes asked for, at every quarter turn too,
// and reads back as the same yaw and pitch; slerp ends on its ends and takes the short way.
TEST(FreeCameraFlight, OrientationsRoundTrip)
{
    for (float yaw : {0.0f, 0.7f, 1.5707964f, 3.1415927f, -2.4f})
        for (float pitch : {0.0f, 0.6f, -1.2f})
        {
            SCOPED_TRACE("yaw " + std::to_string(yaw) + " pitch " + std::to_string(pitch));
            const Vector3 f(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
            const Vector3 r(std::cos(yaw), 0, -std::sin(yaw));
            const Vector3 d(f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x);
            const Quaternion q = FreeCamera::fromAxes(r, d, f);
            const Matrix3 m = matrixOf(q);
            expectNear(Vector3(m.m[0], m.m[3], m.m[6]), r);
            expectNear(Vector3(m.m[1], m.m[4], m.m[7]), d);
            expectNear(Vector3(m.m[2], m.m[5], m.m[8]), f);
            float y = 0, p = 0;
            FreeCamera::aim(q, y, p);
            EXPECT_NEAR(std::cos(y), std::cos(yaw), kTolerance);
            EXPECT_NEAR(std::sin(y), std::sin(yaw), kTolerance);
            EXPECT_NEAR(p, pitch, kTolerance);
        }
    const Quaternion a = FreeCamera::fromAxes(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
    const Quaternion b = FreeCamera::fromAxes(Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0));
    expectSameTurn(FreeCamera::slerp(a, b, 0.0f), a);
    expectSameTurn(FreeCamera::slerp(a, b, 1.0f), b);
    const Quaternion negated(-b.w, -b.x, -b.y, -b.z);
    expectSameTurn(FreeCamera::slerp(a, negated, 0.5f), FreeCamera::slerp(a, b, 0.5f));
}

} // namespace
