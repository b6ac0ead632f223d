// Each scene's update: the placements and light paths at the times worth checking, and the
// rule that the world after update(t) depends on t alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/scenes/SceneProbe.h"

namespace
{

using probe::axisOf;
using probe::capPoint;
using probe::sphereCentre;

const float kTol = 1e-4f;

// ---------------------------------------------------------------- all scenes

class EveryScene : public ::testing::TestWithParam<const char*>
{
};

// Compares raw floats with ==, which works because the same time run through the same arithmetic
// gives the same bits. A scene that adds a step to its previous state on update would differ here,
// and so would one that leaves a NaN, since NaN is unequal to itself.
TEST_P(EveryScene, UpdateDependsOnTheTimeAlone)
{
    auto direct = probe::makeScene(GetParam());
    direct->update(10000);
    const std::vector<float> expected = probe::snapshot(*direct);

    // The same time again, and after a later and an earlier time: the same world.
    direct->update(10000);
    EXPECT_EQ(probe::snapshot(*direct), expected);

    auto shuffled = probe::makeScene(GetParam());
    shuffled->update(20000);
    shuffled->update(3);
    shuffled->update(10000);
    EXPECT_EQ(probe::snapshot(*shuffled), expected);
}

// Multiplies the stored rotation by the stored inverse and expects the identity. A rotation
// written without refreshing the inverse would leave a mismatched pair and fail. Indexes 0, 4 and
// 8 are the diagonal, which k % 4 == 0 picks out.
TEST_P(EveryScene, UpdateCommitsEveryTransformItWrites)
{
    auto scene = probe::makeScene(GetParam());
    scene->update(12345);
    for (int i = 0; i < scene->world().primitiveCount(); ++i)
    {
        const Primitive* p = scene->world().primitive(i);
        Matrix3 product = p->rotation();
        product.multiply(p->inverseRotation());
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(product.m[k], (k % 4 == 0) ? 1.0f : 0.0f, 1e-5f) << "primitive " << i;
    }
}

// Runs both tests above once per name. The strings go through makeScene to DemoScenes::index, so
// they must match the names known there; a scene left out of this list gets neither check.
INSTANTIATE_TEST_SUITE_P(AllScenes, EveryScene,
                         ::testing::Values("sheep", "candy", "music", "tictac", "pills", "balance"));

// ---------------------------------------------------------------- SheepWorld

TEST(SheepScene, LightsStartAtInitPositionsThenCircleHalfATurnApart)
{
    auto scene = probe::makeScene("sheep");
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -2.0f, 4.0f, 0.0f);
    EXPECT_VEC_NEAR(scene->world().light(1)->position(), 0.0f, -2.0f, 4.0f, 0.0f);

    scene->update(0);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -3.0f, 0.0f, kTol);
    EXPECT_VEC_NEAR(scene->world().light(1)->position(), 0.0f, 3.0f, 0.0f, kTol);

    scene->update(3141); // a quarter turn: phi just under pi/2
    // Light 0 is at 3 (-sin phi, -cos phi, -sin phi). With phi = 3141 / 2000 = 1.5705, y is -3 cos
    // phi = -0.0009 rather than 0, hence the wider tolerance.
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), -3.0f, 0.0f, -3.0f, 2e-3f);
    EXPECT_VEC_NEAR(scene->world().light(1)->position(), 3.0f, 0.0f, 3.0f, 2e-3f);

    // On one ellipse in the plane x = z: |(x, y)| is 3 and x equals z, at any time.
    for (int t : {777, 9000, 30999})
    {
        scene->update(t);
        for (int i = 0; i < 2; ++i)
        {
            const Vector3 p = scene->world().light(i)->position();
            EXPECT_NEAR(p.x * p.x + p.y * p.y, 9.0f, 1e-4f);
            EXPECT_FLOAT_EQ(p.x, p.z);
        }
        const Vector3 a = scene->world().light(0)->position();
        const Vector3 b = scene->world().light(1)->position();
        // Half a turn flips the sign of both sine and cosine, so the lights mirror each other
        // through the origin.
        EXPECT_VEC_NEAR(a, -b.x, -b.y, -b.z, 1e-5f);
    }
}

// The trunk's local range is -1.4 to -0.45, so it lies against its axis direction, towards +x and
// -y. The inner end is 0.45 from the origin, inside the globe of radius 1. The outer end comes to
// 1.4 * 0.7071 = 0.990, close to the crown's centre at (1, -1, 0).
TEST(SheepScene, TrunkRunsFromInsideTheGlobeToTheCrownAtAnyTime)
{
    auto scene = probe::makeScene("sheep");
    const Primitive* trunk = scene->world().cylinder(0);
    for (int t : {0, 4000, 31000})
    {
        scene->update(t);
        EXPECT_VEC_NEAR(axisOf(trunk), -0.70710678f, 0.70710678f, 0.0f, 1e-6f);
        EXPECT_VEC_NEAR(capPoint(trunk, -0.45f), 0.318f, -0.318f, 0.0f, 1e-3f);
        EXPECT_VEC_NEAR(capPoint(trunk, -1.4f), 0.990f, -0.990f, 0.0f, 1e-3f);
    }
    // The rest of the world never moves.
    for (int i = 0; i < scene->world().sphereCount(); ++i)
        EXPECT_VEC_NEAR(scene->world().sphere(i)->position(), 0.0f, 0.0f, 0.0f, 0.0f);
    // Index 6 counts spheres and skips the trunk: globe, crown, four fruits, then the body.
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(6)), 0.0f, -1.1f, 0.0f, 0.0f); // the sheep's body
}

// ---------------------------------------------------------------- Candy

TEST(CandyScene, LollipopStandsOnTheFloorAndLightsWanderAtHeightTwo)
{
    auto scene = probe::makeScene("candy");
    scene->update(0);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -2.0f, -3.0f, kTol);
    EXPECT_VEC_NEAR(scene->world().light(1)->position(), 0.0f, -2.0f, 3.0f, kTol);
    for (int t : {0, 15000, 31000})
    {
        scene->update(t);
        const Primitive* stick = scene->world().cylinder(0);
        // The axis points along +y, which is down: the floor is at y = 1 and the lights hang at y
        // = -2. So local z = 1 is the foot on the floor and z = -1 the top end, where the ball is
        // centred.
        EXPECT_VEC_NEAR(axisOf(stick), 0.0f, 1.0f, 0.0f, 1e-6f);
        EXPECT_VEC_NEAR(capPoint(stick, -1.0f), 0.0f, -1.0f, 0.0f, 1e-6f);
        EXPECT_VEC_NEAR(capPoint(stick, 1.0f), 0.0f, 1.0f, 0.0f, 1e-6f);
        EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), 0.0f, -1.0f, 0.0f, 0.0f);
        EXPECT_VEC_NEAR(scene->world().plane(0)->position(), 0.0f, 1.0f, 0.0f, 0.0f);
        for (int i = 0; i < 2; ++i)
        {
            const Vector3 p = scene->world().light(i)->position();
            EXPECT_EQ(p.y, -2.0f);
            EXPECT_LE(std::fabs(p.x), 3.0f);
            EXPECT_LE(std::fabs(p.z), 3.0f);
        }
    }
    // phi = 2 at t = 4000: L0 = (3 sin(2 + pi), -2, 3 cos(3.4 + pi)), L1 = (3 sin 2.8, -2, 3 cos 2.4).
    scene->update(4000);
    // At t = 0 the sines are 0 and the cosines 1 or -1 whatever the speeds are, so a second time
    // is needed to pin the four multiples of phi: 1, 1.7, 1.4 and 1.2.
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), -2.727892f, -2.0f, 2.900395f, kTol);
    EXPECT_VEC_NEAR(scene->world().light(1)->position(), 1.004964f, -2.0f, -2.212181f, kTol);
}

// ---------------------------------------------------------------- Music

TEST(MusicScene, FloorSlidesAlongXWhileItsPlaneStays)
{
    auto scene = probe::makeScene("music");
    scene->update(0);
    EXPECT_VEC_NEAR(scene->world().plane(0)->position(), 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, 0.3f, 0.0f, kTol);
    scene->update(2000);
    // The shift is at right angles to the normal (0, -1, 0), so it moves the plane's reference
    // point by one unit while the surface itself stays at y = 1.
    EXPECT_VEC_NEAR(scene->world().plane(0)->position(), 1.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(static_cast<const Plane*>(scene->world().plane(0))->normal(), 0.0f, -1.0f, 0.0f, 0.0f);
}

// Upper means smaller y here. The stems end at (-0.18, 0.05) and (0.32, -0.05), about 0.51 apart,
// while the beam is 0.5 long and tilted by 12 degrees (sine 0.2079). Its ends therefore miss the
// stem ends by about 0.012, which the rod radius of 0.02 covers, and the beam needs expected
// points of its own.
TEST(MusicScene, BeamJoinsTheUpperEndsOfTheStems)
{
    auto scene = probe::makeScene("music");
    scene->update(5000);
    const Primitive* firstStem = scene->world().cylinder(1);
    const Primitive* secondStem = scene->world().cylinder(2);
    const Primitive* beam = scene->world().cylinder(3);
    EXPECT_VEC_NEAR(capPoint(firstStem, -0.25f), -0.18f, 0.05f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(firstStem, 0.25f), -0.18f, 0.55f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(secondStem, -0.25f), 0.32f, -0.05f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(axisOf(beam), -0.9781f, 0.2079f, 0.0f, 1e-4f);
    EXPECT_VEC_NEAR(capPoint(beam, -0.25f), 0.310f, -0.042f, 0.0f, 1e-3f);
    EXPECT_VEC_NEAR(capPoint(beam, 0.25f), -0.180f, 0.062f, 0.0f, 1e-3f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), -0.25f, 0.5f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(1)), 0.25f, 0.4f, 0.0f, 0.0f);
    // The disc lies flat just above the floor.
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(0), -0.1f), 0.0f, 0.7f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(0), 0.1f), 0.0f, 0.9f, 0.0f, 1e-6f);
}

TEST(MusicScene, LightCrossesBetweenTheNotes)
{
    auto scene = probe::makeScene("music");
    // phi = pi at t = 6283: the light is back at x = z = 0, now below the notes at y = -0.3.
    scene->update(6283);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -0.3f, 0.0f, 1e-3f);
    // Half that time, phi = pi/2, is the far point of the swing. With t = 0 from the first music
    // test, the checked times fit x = z = sin phi and y = 0.3 cos phi.
    scene->update(3142);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 1.0f, 0.0f, 1.0f, 1e-3f);
}

// ---------------------------------------------------------------- Tick-tock

void expectAllAtRest(Scene& scene)
{
    // Centres are 0.5 apart and the ball radius is 0.25, so resting neighbours just touch. The
    // order is that of addition, not left to right: S2 is leftmost and S3 rightmost.
    const float xs[4] = {0.25f, -0.25f, -0.75f, 0.75f}; // S0 inner right, S1 inner left, S2, S3
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("ball and rod " + std::to_string(i));
        EXPECT_VEC_NEAR(sphereCentre(scene.world().sphere(i)), xs[i], 0.0f, 5.0f, 1e-6f);
        // The first six cylinders are the frame, so the rod of ball i is at index 6 + i.
        EXPECT_VEC_NEAR(axisOf(scene.world().cylinder(6 + i)), 0.0f, 1.0f, 0.0f, 1e-6f);
    }
}

// The left ball swings out and back in the first 1500 ms, the right ball in the next. At these
// multiples the swing angle is 0 on both sides of the switch, so one ball must hand over to the
// other without a jump.
TEST(TicTacScene, EveryBallHangsAtRestAtTheHalfPeriods)
{
    auto scene = probe::makeScene("tictac");
    for (int t : {0, 1500, 3000, 4500, 30000})
    {
        SCOPED_TRACE("t = " + std::to_string(t));
        scene->update(t);
        expectAllAtRest(*scene);
    }
}

TEST(TicTacScene, OuterBallsSwingInTurn)
{
    auto scene = probe::makeScene("tictac");
    scene->update(750); // theta = pi/10, the left ball at its highest
    // The centre moves on an arc of radius 1.3: x = -0.75 - 1.3 sin(pi/10) = -1.1517 and y = 1.3
    // (cos(pi/10) - 1) = -0.0636, negative because the ball rises.
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(2)), -1.1517f, -0.0636f, 5.0f, 1e-3f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(3)), 0.75f, 0.0f, 5.0f, 0.0f);
    const float s = std::sin(0.31415927f), c = std::cos(0.31415927f);
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(8)), -s, c, 0.0f, 1e-5f); // leans out to -x
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(9)), 0.0f, 1.0f, 0.0f, 1e-6f);

    scene->update(2250); // the right ball at its highest
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(3)), 1.1517f, -0.0636f, 5.0f, 1e-3f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(2)), -0.75f, 0.0f, 5.0f, 0.0f);
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(9)), s, c, 0.0f, 1e-5f); // leans out to +x

    // k = 1499: the left ball is nearly back (theta about 0.0007); k = 1500 switches branch.
    scene->update(1499);
    const Vector3 nearlyBack = sphereCentre(scene->world().sphere(2));
    EXPECT_LT(nearlyBack.x, -0.75f);
    // theta is pi/10 * sin(pi * 1499 / 1500) = 0.000658. For so small an angle the sine equals the
    // angle, so the ball is 1.3 * 0.000658 = 0.00086 short of rest.
    EXPECT_NEAR(nearlyBack.x, -0.75f - 1.3f * 0.000658f, 1e-4f);
    scene->update(1500);
    expectAllAtRest(*scene);
    scene->update(749);
    EXPECT_NEAR(sphereCentre(scene->world().sphere(2)).x, -1.1517f, 1e-3f);
}

// Only two radii change between the updates, so the moved parts show that update reads them from
// the cylinders and does not work with fixed numbers. Cylinder 0 is a foot and cylinder 4 a top
// bar; one of each is enough to shift the four rods.
TEST(TicTacScene, FrameFollowsTheRadiiOfItsOwnParts)
{
    auto scene = probe::makeScene("tictac");
    scene->update(750);
    // As built: pivots at y = 2 (0.07) - (0.07 + 1.5) = -1.43; the top bars 2 rb off z = 5.
    EXPECT_NEAR(scene->world().cylinder(6)->position().y, -1.43f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().cylinder(4)->position(), 0.0f, -1.43f, 4.86f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().cylinder(5)->position(), 0.0f, -1.43f, 5.14f, 1e-6f);
    // The post's lower end is at the height of the foot's axis, one radius above the floor: 0.43 +
    // 0.07 = 0.5, and after the change 0.4 + 0.1 = 0.5.
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(2), 1.0f), -1.5f, 0.43f, 5.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(2), -1.0f), -1.5f, -1.57f, 5.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(6), 1.5f), 0.25f, 0.07f, 5.0f, 1e-6f);
    const Vector3 ballBefore = sphereCentre(scene->world().sphere(2));

    static_cast<Cylinder*>(scene->world().cylinder(0))->setRadius(0.1f);
    static_cast<Cylinder*>(scene->world().cylinder(4))->setRadius(0.12f);
    scene->update(750);
    // yp = 2 (0.12) - (0.1 + 1.5) = -1.36; the feet rest on the floor with their new radius.
    for (int rod = 6; rod < 10; ++rod)
        EXPECT_NEAR(scene->world().cylinder(rod)->position().y, -1.36f, 1e-6f);
    EXPECT_NEAR(scene->world().cylinder(0)->position().y, 0.4f, 1e-6f);
    EXPECT_NEAR(scene->world().cylinder(2)->position().y, -0.6f, 1e-6f);
    EXPECT_NEAR(scene->world().cylinder(4)->position().z, 4.76f, 1e-6f);
    const Vector3 ballAfter = sphereCentre(scene->world().sphere(2));
    // The ball's path uses neither of the two radii, so it must come out exactly the same.
    EXPECT_VEC_NEAR(ballAfter, ballBefore.x, ballBefore.y, ballBefore.z, 0.0f);
}

TEST(TicTacScene, LightDriftsAboveTheToy)
{
    auto scene = probe::makeScene("tictac");
    scene->update(0);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -2.5f, 5.0f, kTol);
    // psi = 5 at t = 10000: (2 sin 5.5, sin 3 / 3 - 2.5, 2 sin 7.5 + 5).
    scene->update(10000);
    // The arguments 5.5, 3 and 7.5 are 1.1, 0.6 and 1.5 times psi. The height varies by a third
    // around -2.5, which keeps the light above the frame, whose posts end at y = -1.57.
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), -1.411081f, -2.452960f, 6.876000f, kTol);
}

// ---------------------------------------------------------------- Pills

TEST(PillsScene, AtTimeZeroEveryPillLiesAlongZ)
{
    auto scene = probe::makeScene("pills");
    scene->update(0);
    // Spheres 2k and 2k + 1 are the caps of pill k, at local z = -0.3 and 0.3 of its body. Their
    // midpoints give the pills' centres: z = 0 for the first, 0.2 for the second and -0.2 for the
    // third.
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), -0.2f, 0.2f, -0.3f, 1e-6f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(1)), -0.2f, 0.2f, 0.3f, 1e-6f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(2)), 0.2f, 0.2f, -0.1f, 1e-6f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(3)), 0.2f, 0.2f, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(4)), 0.2f, 0.2f, -0.5f, 1e-6f);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(5)), 0.2f, 0.2f, 0.1f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -1.0f, 1.0f, kTol);
    // The mirror disc lies on the floor, y = 0.99 to 1.01.
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(0), -0.01f), 0.0f, 0.99f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().plane(0)->position(), 0.0f, 1.0f, 0.0f, 0.0f);
}

// The caps are spheres of their own, so update has to place them to match the body; this test ties
// them to the body's axis instead of to fixed numbers. Sphere and body share the radius 0.1, so a
// sphere centred on a cap centre closes the pill.
TEST(PillsScene, CapsCloseEachBodyAtEveryTime)
{
    auto scene = probe::makeScene("pills");
    for (int t = 0; t <= 31000; t += 1234)
    {
        scene->update(t);
        for (int pill = 0; pill < 3; ++pill)
        {
            SCOPED_TRACE("t = " + std::to_string(t) + ", pill " + std::to_string(pill));
            const Primitive* body = scene->world().cylinder(1 + pill);
            const Vector3 axis = axisOf(body);
            EXPECT_NEAR(axis.dot(axis), 1.0f, 1e-5f);
            const Vector3 a = sphereCentre(scene->world().sphere(2 * pill));
            const Vector3 b = sphereCentre(scene->world().sphere(2 * pill + 1));
            const Vector3 endA = capPoint(body, -0.3f);
            const Vector3 endB = capPoint(body, 0.3f);
            EXPECT_VEC_NEAR(a, endA.x, endA.y, endA.z, 1e-5f);
            EXPECT_VEC_NEAR(b, endB.x, endB.y, endB.z, 1e-5f);
            EXPECT_NEAR(probe::distance(a, b), 0.6f, 1e-5f);
        }
    }
}

TEST(PillsScene, BodyAxisIsTheThirdColumnOfRyRx)
{
    auto scene = probe::makeScene("pills");
    scene->update(2000); // phi = 1: blue a = 1.2, b = 1.5; purple a = 2, b = -0.2
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(1)), -std::sin(1.2f) * std::cos(1.5f), std::sin(1.5f),
                    std::cos(1.2f) * std::cos(1.5f), 1e-6f);
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(3)), -std::sin(2.0f) * std::cos(-0.2f), std::sin(-0.2f),
                    std::cos(2.0f) * std::cos(-0.2f), 1e-6f);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), std::sin(1.4f), -1.0f, std::cos(1.2f), kTol);
}

// ---------------------------------------------------------------- Balance

TEST(BallsFallsScene, AtTimeZeroTheSeeSawIsLevel)
{
    auto scene = probe::makeScene("balance");
    scene->update(0);
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), 0.0f, -1.67f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().cylinder(6)->position(), 0.0f, -1.5f, -0.97f, 1e-6f);
    EXPECT_VEC_NEAR(scene->world().light(0)->position(), 0.0f, -2.0f, 1.0f, kTol);
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(0)), 0.0f, 0.0f, 1.0f, 1e-6f);
    // The rod hangs by gamma = 1/3: axis (0, cos gamma, -sin gamma).
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(6)), 0.0f, std::cos(1.0f / 3), -std::sin(1.0f / 3), 1e-5f);
    // Posts and wheel post stand on the floor; the axle runs along x through the rails.
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(2), 1.5f), -0.18f, -1.5f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(5), 0.8f), 0.31f, -0.8f, -0.95f, 1e-6f);
    EXPECT_VEC_NEAR(capPoint(scene->world().cylinder(7), 0.18f), -0.18f, -1.5f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(axisOf(scene->world().cylinder(4)), -1.0f, 0.0f, 0.0f, 1e-6f);
}

TEST(BallsFallsScene, BallRunsTowardsTheRaisedEnd)
{
    auto scene = probe::makeScene("balance");
    scene->update(1571); // tau about pi/2: beta 0.25, rho -0.7
    // The tilt beta lowers the +z end of the rails, as y grows downwards, and the negative rho
    // sends the ball to the -z end. Traced: y = -1.5 - 0.7 sin 0.25 - 0.17 = -1.8432 and z = -0.7
    // cos 0.25 = -0.6782.
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), 0.0f, -1.8432f, -0.6782f, 1e-3f);
    const Vector3 rail = axisOf(scene->world().cylinder(1));
    EXPECT_VEC_NEAR(rail, 0.0f, std::sin(0.25f), std::cos(0.25f), 1e-4f);
    // The ball sits 0.17 straight above the point of the rails' axis rho from their centre.
    const float rho = -0.7f * std::sin(1.571f);
    // Built from the rail direction just read back, not from beta, so ball and rail are held to
    // each other.
    const Vector3 onAxis = Vector3(0.0f, -1.5f, 0.0f).plus(rail.scaled(rho));
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), onAxis.x, onAxis.y - 0.17f, onAxis.z, 1e-5f);
}

// Reads the local X axis because the wheel's own axis, column 2, stays at -x however far it has
// spun. At t = 4000 both sine and cosine are negative, so the check reaches past half a turn.
TEST(BallsFallsScene, WheelTurnsOnceEveryTwoPiSeconds)
{
    auto scene = probe::makeScene("balance");
    // After Ry(pi/2) Rz(-tau) the wheel's local X axis points along (0, sin tau, cos tau).
    for (int t : {0, 1000, 2500, 4000})
    {
        scene->update(t);
        const float tau = 0.001f * t;
        SCOPED_TRACE("t = " + std::to_string(t));
        EXPECT_VEC_NEAR(probe::column(scene->world().cylinder(4)->rotation(), 0), 0.0f, std::sin(tau), std::cos(tau),
                        1e-5f);
    }
}

TEST(BallsFallsScene, SeeSawRepeatsEveryTwoPiSecondsAndTheCameraEvery52Seconds)
{
    auto scene = probe::makeScene("balance");
    scene->update(8000);
    const Vector3 cameraAt8000 = scene->camera().getPosition();
    const Quaternion orientationAt8000 = scene->camera().getOrientation();
    const Vector3 ballAt8000 = sphereCentre(scene->world().sphere(0));

    // 60000 is 8000 plus one camera loop of 52000, so the camera must return to the very same
    // floats, hence the zero tolerance.
    scene->update(60000);
    const Vector3 camera = scene->camera().getPosition();
    EXPECT_VEC_NEAR(camera, cameraAt8000.x, cameraAt8000.y, cameraAt8000.z, 0.0f);
    const Quaternion q = scene->camera().getOrientation();
    EXPECT_EQ(q.w, orientationAt8000.w);
    EXPECT_EQ(q.x, orientationAt8000.x);

    // 62830 ms falls 1.85 ms short of ten true periods. The ball runs along the rails at up to 0.7
    // units a second, so it can be off by about 0.0013, within the 2e-3 allowed.
    scene->update(8000 + 6283 * 10); // ten see-saw periods later (2 pi s is 6283.185 ms)
    EXPECT_VEC_NEAR(sphereCentre(scene->world().sphere(0)), ballAt8000.x, ballAt8000.y, ballAt8000.z, 2e-3f);

    // Far beyond the last key the scene is still valid.
    scene->update(106000);
    EXPECT_TRUE(std::isfinite(scene->camera().getPosition().x));
}

} // namespace
