// The scenes' camera paths, the classic look's and the remastered look's own: the assets' keys,
// and the flights they give when played back by the scenes: outside every primitive, above every
// floor, the subject in view, upright, smooth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "assets/ResourceStream.h"
#include "camera/CameraPath.h"
#include "tests/scenes/SceneProbe.h"

namespace
{

struct Flight
{
    const char* scene;
    const char* asset;
    int keys;
    Vector3 first; // prescribed first and last positions (classic flights only)
    Vector3 last;
    int windowEnd;                // ms: the scene is drawn from 0 to here
    std::vector<Vector3> subject; // points that must stay in the picture
    // Limits for the first segment (0 to 2000 ms): speed (units/s), acceleration (units/s^2)
    // and change of the rate of turn (rad/s^2). Elsewhere every flight keeps to 4, 4 and 0.6.
    float startSpeed = 4.0f;
    float startAcceleration = 4.0f;
    float startTurnChange = 0.6f;
    RendererSettings::Look look = RendererSettings::Look::Classic;
    bool prescribed = true; // the first and last positions are the scene's own
};

// Failure messages name the flight rather than dumping its bytes.
void PrintTo(const Flight& f, std::ostream* os)
{
    *os << f.scene << (f.look == RendererSettings::Look::Remastered ? " remastered" : "");
}

// Playback leaves key 0 with the tangent the looping path gives it, (key 1 - last key) / 2 per
// 2000 ms, and the prescribed last keys of candy, music and tictac lie 10 to 19 units from their
// first: the camera starts fast, away from the last key. Candy's is 18.6 units away: the camera
// leaves backwards at over 4 units/s and sweeps out to the side, braking hard but never
// stopping. Tictac's, high on the far side, sends the camera
// towards the front while the flight heads round to the back, where the light shines in the
// first seconds: the camera turns back within the first half second, under the fade-in. Music's last key is on screen
// at the end, so it looks at the disc, from the far side: key 0's quaternion tangent, half the way from it to key 1,
// turns the view ahead of the camera for a moment.
std::vector<Flight> flights()
{
    Flight candy{"candy", "candy1.pth",           21, {0, 0, -10.5f}, {-4.824f, -5.738f, 6.539f},
                 31000,   {{0, -1, 0}, {0, 0, 0}}}; // ball, stick
    candy.startAcceleration = 10.0f;
    // Candy leaves key 0 backwards at the speed its last key gives and sweeps round without
    // stopping: a little over 4 units/s for the first tenths of a second.
    candy.startSpeed = 4.8f;
    Flight music{"music",
                 "music.pth",
                 17,
                 {-4.716f, -2.266f, -6.376f},
                 {1.105f, -1.319f, 2.233f},
                 31000,
                 {{-0.25f, 0.5f, 0}, {0.25f, 0.4f, 0}, {0, 0.8f, 0}}}; // note heads, disc
    music.startTurnChange = 1.0f;
    // The same tangent sends music's camera outwards at 2 units/s; it turns in towards the
    // notes within the first half second.
    music.startAcceleration = 5.0f;
    // Sheep's first key is 12 units out; the close pass needs the camera within 3 of the globe
    // by the end of the first segment, under the fade-in: a swoop in at up to 5 units/s.
    Flight sheep{"sheep",
                 "sheep.pth",
                 19,
                 {0, -2.5f, -12},
                 {-1.617f, -2.021f, -11.465f},
                 31000,
                 {{0, 0, 0}, {0, -1.1f, 0}, {1, -1, 0}}}; // globe, sheep, crown
    sheep.startSpeed = 5.0f;
    sheep.startAcceleration = 6.0f;
    Flight tictac{"tictac",
                  "tictac.pth",
                  18,
                  {-6.246f, -0.663f, 3.712f},
                  {-10.337f, -6.608f, 14.878f},
                  31000,
                  {{-0.75f, 0, 5}, {-0.25f, 0, 5}, {0.25f, 0, 5}, {0.75f, 0, 5}, {0, -1.43f, 5}}};
    tictac.startAcceleration = 9.0f;
    tictac.startTurnChange = 0.85f;
    // Pills' last key lies close by the pills, 11 units from the first: the camera leaves key 0
    // outwards at 1.5 units/s and turns in within the first half second, under the fade-in,
    // to be close to the pills by 4 s.
    Flight pills{"pills",
                 "pills.pth",
                 23,
                 {-1.499f, -4.712f, -9.738f},
                 {2.173f, -1.171f, -0.137f},
                 31000,
                 {{-0.2f, 0.2f, 0}, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, -0.2f}}}; // the pills' centres
    pills.startAcceleration = 7.5f;
    return {
        sheep,
        candy,
        music,
        tictac,
        pills,
        {"balance",
         "ballsfalls.pth",
         26,
         {-2.475f, -1.25f, -4.06f},
         {-5.003f, -2.07f, -4.244f},
         106000,
         {{0, -1.67f, 0}, {0, -1.5f, 0}, {0.15f, -0.75f, -0.95f}}}, // ball, axle, wheel
    };
}

// The remastered look's flights choose every key themselves: they start at rest and keep to the
// limits everywhere, and Balance's never loops within its 106 s.
std::vector<Flight> remasteredFlights()
{
    std::vector<Flight> all;
    const std::pair<const char*, int> keys[] = {{"sheep-cut.pth", 22},  {"candy-cut.pth", 22}, {"music-cut.pth", 22},
                                                {"tictac-cut.pth", 22}, {"pills-cut.pth", 22}, {"balance-cut.pth", 60}};
    int k = 0;
    for (Flight f : flights())
    {
        f.asset = keys[k].first;
        f.keys = keys[k].second;
        ++k;
        f.look = RendererSettings::Look::Remastered;
        f.prescribed = false;
        f.startSpeed = 4.0f;
        f.startAcceleration = 4.0f;
        f.startTurnChange = 0.6f;
        all.push_back(f);
    }
    return all;
}

std::vector<Flight> allFlights()
{
    std::vector<Flight> all = flights();
    for (const Flight& f : remasteredFlights())
        all.push_back(f);
    return all;
}

float dot4(const Quaternion& a, const Quaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// The camera's local-to-world matrix, from a normalised copy of its orientation.
Matrix3 cameraMatrix(const Scene& scene)
{
    Quaternion q = scene.camera().getOrientation();
    Matrix3 m;
    q.toMatrix(m);
    return m;
}

// Camera-space coordinates of a world point: the transposed rotation of the offset.
Vector3 toCamera(const Matrix3& m, const Vector3& eye, const Vector3& p)
{
    const Vector3 d = p.minus(eye);
    return Vector3(probe::column(m, 0).dot(d), probe::column(m, 1).dot(d), probe::column(m, 2).dot(d));
}

class CameraFlight : public ::testing::TestWithParam<Flight>
{
};

TEST_P(CameraFlight, PathAssetHasTheScenesKeys)
{
    const Flight& f = GetParam();
    ResourceStream stream;
    ASSERT_TRUE(stream.open(f.asset, "rb"));
    stream.seek(0, 2);
    EXPECT_EQ(stream.tell(), 5 + 32 * f.keys);

    CameraPath path;
    ASSERT_TRUE(path.load("", f.asset));
    ASSERT_EQ(path.keyCount(), f.keys);
    EXPECT_TRUE(path.isLooping());
    for (int i = 0; i < f.keys; ++i)
    {
        SCOPED_TRACE("key " + std::to_string(i));
        const PathKey& k = path.key(i);
        EXPECT_EQ(k.time, 2000 * (i + 1));
        EXPECT_NEAR(dot4(k.orientation, k.orientation), 1.0f, 1e-5f);
        // Each key in the hemisphere of the one before it (and the last next to the first, as
        // the looping path joins them): the tangents are then blends of nearby orientations.
        const PathKey& next = path.key((i + 1) % f.keys);
        EXPECT_GT(dot4(k.orientation, next.orientation), 0.0f);
    }
    if (f.prescribed)
    {
        EXPECT_VEC_NEAR(path.key(0).position, f.first.x, f.first.y, f.first.z, 1e-5f);
        const Vector3 last = path.key(f.keys - 1).position;
        EXPECT_VEC_NEAR(last, f.last.x, f.last.y, f.last.z, 0.01f);
    }
    // The scene plays the flight of its look.
    auto scene = probe::makeScene(f.scene, f.look);
    scene->update(0);
    const Vector3 eye = scene->camera().getPosition();
    EXPECT_VEC_NEAR(eye, path.key(0).position.x, path.key(0).position.y, path.key(0).position.z, 1e-6f);
    // Within the scene's window a remastered flight never starts over (the classic Balance does).
    if (!f.prescribed)
    {
        EXPECT_GT(path.key(f.keys - 1).time, f.windowEnd) << f.scene;
    }
}

TEST_P(CameraFlight, CameraStaysOutsideEveryPrimitiveAndAboveEveryFloor)
{
    const Flight& f = GetParam();
    auto scene = probe::makeScene(f.scene, f.look);
    const float margin = 0.05f;
    for (int t = 0; t <= f.windowEnd; t += 100)
    {
        scene->update(t);
        const Vector3 eye = scene->camera().getPosition();
        for (int i = 0; i < scene->world().sphereCount(); ++i)
        {
            const Sphere* s = static_cast<const Sphere*>(scene->world().sphere(i));
            ASSERT_GT(probe::distance(eye, probe::sphereCentre(s)), s->radius() + margin)
                << f.scene << ": inside sphere " << i << " at t = " << t;
        }
        for (int i = 0; i < scene->world().cylinderCount(); ++i)
        {
            const Cylinder* c = static_cast<const Cylinder*>(scene->world().cylinder(i));
            Vector3 local;
            c->toLocalPoint(eye, local);
            const float reach = c->radius() + margin;
            const bool inside = local.x * local.x + local.y * local.y < reach * reach && local.z > c->zMin() - margin &&
                                local.z < c->zMax() + margin;
            ASSERT_FALSE(inside) << f.scene << ": inside cylinder " << i << " at t = " << t;
        }
        for (int i = 0; i < scene->world().planeCount(); ++i)
        {
            Vector3 local;
            scene->world().plane(i)->toLocalPoint(eye, local);
            // Up is local -y: the camera must be on the side the floor's normal faces.
            ASSERT_LT(local.y, -0.2f) << f.scene << ": at or below floor " << i << " at t = " << t;
        }
    }
}

TEST_P(CameraFlight, SubjectStaysInViewAndThePictureUpright)
{
    const Flight& f = GetParam();
    auto scene = probe::makeScene(f.scene, f.look);
    for (int t = 0; t <= f.windowEnd; t += 100)
    {
        scene->update(t);
        const Matrix3 m = cameraMatrix(*scene);
        const Vector3 eye = scene->camera().getPosition();
        // The view: half-extents 0.5 across and 0.4 down at distance 1.
        for (const Vector3& p : f.subject)
        {
            const Vector3 c = toCamera(m, eye, p);
            ASSERT_GT(c.z, 0.0f) << f.scene << " t = " << t;
            ASSERT_LT(std::fabs(c.x / c.z), 0.5f)
                << f.scene << " t = " << t << " point " << p.x << "," << p.y << "," << p.z;
            ASSERT_LT(std::fabs(c.y / c.z), 0.4f)
                << f.scene << " t = " << t << " point " << p.x << "," << p.y << "," << p.z;
        }
        // Down the picture is down the world, with no roll: the right axis stays level.
        ASSERT_GT(probe::column(m, 1).y, 0.6f) << f.scene << " t = " << t;
        ASSERT_LT(std::fabs(probe::column(m, 0).y), 0.05f) << f.scene << " t = " << t;
    }
}

TEST_P(CameraFlight, MotionIsSmoothWithoutSuddenTurns)
{
    const Flight& f = GetParam();
    auto scene = probe::makeScene(f.scene, f.look);
    const int step = 50;
    const float perSecond = 1000.0f / step;
    std::vector<Vector3> eyes;
    std::vector<Vector3> views;
    for (int t = 0; t <= f.windowEnd; t += step)
    {
        scene->update(t);
        eyes.push_back(scene->camera().getPosition());
        views.push_back(probe::column(cameraMatrix(*scene), 2));
    }
    // Worst values in the first segment (0 to 2000 ms) and after it.
    float speed[2] = {0, 0}, acceleration[2] = {0, 0}, turn[2] = {0, 0}, turnChange[2] = {0, 0};
    for (size_t i = 2; i < eyes.size(); ++i)
    {
        const int part = i * step <= 2000 ? 0 : 1;
        const Vector3 v0 = eyes[i - 1].minus(eyes[i - 2]);
        const Vector3 v1 = eyes[i].minus(eyes[i - 1]);
        const Vector3 dv = v1.minus(v0);
        const float turn0 = std::acos(std::min(1.0f, views[i - 1].dot(views[i - 2])));
        const float turn1 = std::acos(std::min(1.0f, views[i].dot(views[i - 1])));
        speed[part] = std::max(speed[part], std::sqrt(v1.dot(v1)) * perSecond);
        acceleration[part] = std::max(acceleration[part], std::sqrt(dv.dot(dv)) * perSecond * perSecond);
        turn[part] = std::max(turn[part], turn1 * perSecond);
        turnChange[part] = std::max(turnChange[part], std::fabs(turn1 - turn0) * perSecond * perSecond);
    }
    // A flight, not a jump: bounded speed (units/s), acceleration (units/s^2), rate of turn of
    // the view (rad/s) and its change (rad/s^2) everywhere, the looping joint included.
    EXPECT_LT(speed[0], f.startSpeed) << f.scene;
    EXPECT_LT(speed[1], 4.0f) << f.scene;
    for (int part = 0; part < 2; ++part)
        EXPECT_LT(turn[part], 0.6f) << f.scene;
    EXPECT_LT(acceleration[0], f.startAcceleration) << f.scene;
    EXPECT_LT(turnChange[0], f.startTurnChange) << f.scene;
    EXPECT_LT(acceleration[1], 4.0f) << f.scene;
    EXPECT_LT(turnChange[1], 0.6f) << f.scene;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, CameraFlight, ::testing::ValuesIn(allFlights()),
                         [](const ::testing::TestParamInfo<Flight>& info)
                         {
                             return std::string(info.param.scene) +
                                    (info.param.look == RendererSettings::Look::Remastered ? "Remastered" : "");
                         });

} // namespace
