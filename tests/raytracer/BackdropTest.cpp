#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Matrix3.h"
#include "raytracer/Backdrop.h"
#include "raytracer/RayTracer.h"
#include "tests/raytracer/SceneTestSupport.h"

namespace
{

const Backdrop::Palette kDusk{Vector3(0.1f, 0.1f, 0.4f), Vector3(0.4f, 0.2f, 0.4f), Vector3(0.05f, 0.0f, 0.1f),
                              Vector3(0.2f, 0.1f, 0.0f), 0.25f};

Vector3 unit(float x, float y, float z)
{
    const float n = std::sqrt(x * x + y * y + z * z);
    return Vector3(x / n, y / n, z / n);
}

void expectColour(const Vector3& c, const Vector3& e, float tol = 1e-5f)
{
    EXPECT_NEAR(c.x, e.x, tol);
    EXPECT_NEAR(c.y, e.y, tol);
    EXPECT_NEAR(c.z, e.z, tol);
}

// A camera that drifts along +x at 1 unit a second, facing down +z.
class DriftingScene : public OpenScene
{
public:
    void update(int32_t t) override
    {
        camera().setPosition(Vector3(0.001f * static_cast<float>(t), 0.0f, 0.0f));
        camera().setOrientation(Quaternion());
    }
};

} // namespace

TEST(BackdropTest, ColoursFollowTheHeightAboveTheHorizon)
{
    EXPECT_TRUE(Backdrop().isBlack());
    expectColour(Backdrop().colour(0.0f, -1.0f, 0.0f), Vector3(0, 0, 0), 0.0f);

    const Backdrop dusk(kDusk);
    EXPECT_FALSE(dusk.isBlack());
    const float farGlow = std::exp(-1.0f / kDusk.glowHeight);
    struct Case
    {
        const char* what;
        Vector3 direction;
        Vector3 expected;
    };
    const Case cases[] = {
        {"straight up (y points down)", Vector3(0, -1, 0), kDusk.zenith.plus(kDusk.glow.scaled(farGlow))},
        {"straight down", Vector3(0, 1, 0), kDusk.nadir.plus(kDusk.glow.scaled(farGlow))},
        {"along the horizon", Vector3(1, 0, 0), kDusk.horizon.plus(kDusk.glow)},
        {"along the horizon, another way", Vector3(0, 0, -1), kDusk.horizon.plus(kDusk.glow)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectColour(dusk.colour(c.direction), c.expected);
    }
    // Brighter towards the horizon's glow from above, in steps no larger than the table's.
    float last = 0.0f;
    for (int32_t i = 0; i <= 20; ++i)
    {
        const float up = 1.0f - 0.05f * static_cast<float>(i);
        const Vector3 c = dusk.colour(0.0f, -up, std::sqrt(1.0f - up * up));
        EXPECT_GE(c.x, last) << "at height " << up;
        last = c.x;
    }
}

TEST(BackdropTest, MissedRaysAndMirrorsMeetTheBackdrop)
{
    const Backdrop dusk(kDusk);
    OpenScene scene;
    // A mirror wall (black itself, half reflective) seen at 45 degrees: the reflected ray runs
    // along the horizon and meets nothing.
    scene.addPlane(newWall(0.0f, plainMaterial(Vector3(0, 0, 0), 0.0f, 0.5f), false));
    const float k = std::sqrt(0.5f);
    const Ray slanted{Vector3(5.0f, 0.0f, -5.0f), Vector3(-k, 0.0f, k)};
    const Ray upward{Vector3(5.0f, 0.0f, -5.0f), Vector3(0.0f, -k, -k)}; // away from the wall
    Vector3 c;
    RayTracer::trace(scene.world(), c, slanted, false);
    expectColour(c, Vector3(0, 0, 0), 0.0f); // no backdrop: black

    scene.world().setBackdrop(&dusk);
    RayTracer::trace(scene.world(), c, upward, false);
    expectColour(c, dusk.colour(upward.direction), 0.0f);
    RayTracer::trace(scene.world(), c, slanted, false);
    expectColour(c, dusk.colour(-k, 0.0f, -k).scaled(0.5f), 1e-6f);
}

TEST(BackdropTest, AMirrorFloorReflectsItOutToTheHorizon)
{
    // A black, unlit mirror floor seen from above, in both tracers: out to where rays graze it
    // thousands of units away, it shows the backdrop mirrored, never black (a ray reflected
    // there must not meet the floor it leaves).
    const Backdrop dusk(kDusk);
    OpenScene scene;
    Plane* floor = new Plane();
    floor->setMaterial(plainMaterial(Vector3(0, 0, 0), 0.0f, 1.0f));
    floor->setLit(false);
    floor->commitTransform();
    scene.addPlane(floor);
    scene.world().setBackdrop(&dusk);
    int32_t far = 0;
    for (int32_t e = 0; e < 8; ++e)
    {
        const Vector3 eye(0.3f, -1.25f - 0.173f * static_cast<float>(e), -0.2f);
        scene.world().setRayOrigin(eye);
        std::vector<Vector3> directions;
        for (float distance : {5.0f, 60.0f, 250.0f, 600.0f, 1300.0f, 4000.0f})
            for (int32_t k = 0; k < 16; ++k)
            {
                const float angle = 0.37f * static_cast<float>(k);
                directions.push_back(unit(distance * std::cos(angle), -eye.y, distance * std::sin(angle)));
            }
        std::vector<Vector3> packed(directions.size());
        FrameRenderer renderer;
        renderer.traceCameraRays(scene.world(), eye, directions.data(), static_cast<int32_t>(directions.size()),
                                 packed.data());
        for (size_t i = 0; i < directions.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "eye height " << -eye.y << ", ray " << i);
            const Vector3& d = directions[i];
            const Vector3 mirrored = dusk.colour(d.x, -d.y, d.z);
            Vector3 scalar;
            RayTracer::trace(scene.world(), scalar, Ray{eye, d}, true);
            expectColour(scalar, mirrored, 1e-4f);
            expectColour(packed[i], mirrored, 1e-4f);
            far += d.y < 0.01f;
        }
    }
    EXPECT_GT(far, 200);
}

TEST(BackdropTest, BeforeItStartsASceneIsSeenFromItsOpeningMoveDrawnBack)
{
    DriftingScene scene;
    scene.animate(0);
    expectColour(scene.camera().getPosition(), Vector3(0, 0, 0), 0.0f);
    // 2 s early: drawn back along -x, by less than 2 s of the move (it eases out further back).
    scene.animate(-2000);
    const Vector3 early = scene.camera().getPosition();
    EXPECT_LT(early.x, -1.0f);
    EXPECT_GT(early.x, -2.0f);
    EXPECT_FLOAT_EQ(early.y, 0.0f);
    EXPECT_FLOAT_EQ(early.z, 0.0f);
    // Turned about the vertical only, and by more the earlier it is.
    const Quaternion q = scene.camera().getOrientation();
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_GT(std::fabs(q.y), 0.0f);
    scene.animate(-20000);
    EXPECT_GT(std::fabs(scene.camera().getOrientation().y), std::fabs(q.y));
    EXPECT_LT(scene.camera().getPosition().x, early.x);
}

TEST(BackdropTest, BeforeItStartsTheCameraTurnsRoundWhatTheOpeningViewIsCentredOn)
{
    // The drifting camera's opening view is centred on a ball 5 ahead; a floor below does not
    // count. However early, the ball stays in the middle of the picture (a camera that turned
    // where it stood would have lost it by 20 s), seen from about as far as at the opening.
    DriftingScene scene;
    const Vector3 ball(0.0f, 0.0f, 5.0f);
    scene.addSphere(newSphere(ball, 1.0f, plainMaterial(Vector3(1, 1, 1))));
    Plane* floor = new Plane();
    floor->setPosition(Vector3(0.0f, 2.0f, 0.0f));
    floor->commitTransform();
    scene.addPlane(floor);
    for (int32_t t : {-1000, -6000, -20000, -60000})
    {
        SCOPED_TRACE(t);
        scene.animate(t);
        Matrix3 m;
        Quaternion(scene.camera().getOrientation()).toMatrix(m);
        const Vector3 toBall = ball.minus(scene.camera().getPosition());
        // The ball's direction in the camera's frame (x right, z ahead).
        const float x = m.m[0] * toBall.x + m.m[3] * toBall.y + m.m[6] * toBall.z;
        const float z = m.m[2] * toBall.x + m.m[5] * toBall.y + m.m[8] * toBall.z;
        EXPECT_GT(z, 4.0f);
        EXPECT_LT(std::fabs(x / z), 0.3f); // the picture's edge is at 0.5
    }
    // Turned, not only moved: the opening view is reached by the pan.
    EXPECT_GT(std::fabs(scene.camera().getOrientation().y), 0.2f);
}

TEST(BackdropTest, FarSurfacesFadeTowardsTheBackdropBehindThem)
{
    Backdrop::Palette misty = kDusk;
    EXPECT_FALSE(Backdrop(misty).hazes());
    misty.hazeFrom = 4.0f;
    misty.hazeDepth = 10.0f;
    misty.hazeMost = 0.8f;
    const Backdrop backdrop(misty);
    ASSERT_TRUE(backdrop.hazes());
    const Vector3 surface(1.0f, 0.0f, 0.0f);
    const Vector3 behind = backdrop.colour(0.0f, 0.0f, 1.0f);
    const auto share = [&](float t)
    {
        // How far along from the surface's colour to the backdrop's the hazed colour lies.
        return (backdrop.hazed(surface, 0.0f, 0.0f, 1.0f, t).z - surface.z) / (behind.z - surface.z);
    };
    expectColour(backdrop.hazed(surface, 0.0f, 0.0f, 1.0f, 4.0f), surface, 0.0f); // not yet
    // Looked up in a table: within its steps of the exponential fade.
    EXPECT_NEAR(share(14.0f), 0.8f * (1.0f - std::exp(-1.0f)), 2e-3f);
    EXPECT_NEAR(share(1000.0f), 0.8f * (1.0f - std::exp(-Backdrop::kHazeDepths)), 1e-5f);
    EXPECT_LT(share(8.0f), share(9.0f));

    // A far wall is traced hazed; with hazeMost 0 the haze is off.
    OpenScene scene;
    scene.addPlane(newWall(30.0f, plainMaterial(surface), false));
    scene.world().setBackdrop(&backdrop);
    Vector3 c;
    RayTracer::trace(scene.world(), c, Ray{Vector3(0, 0, 0), Vector3(0, 0, 1)}, false);
    expectColour(c, backdrop.hazed(surface, 0.0f, 0.0f, 1.0f, 30.0f), 0.0f);
    EXPECT_GT(c.z, 0.5f * 0.8f * behind.z);
}
