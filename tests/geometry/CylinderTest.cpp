/*
 * Checks a capped cylinder along the z axis against rays: hit or miss, distance, normal and
 * texture coordinates. A ray can be tested through intersect, which uses the ray's own origin, or
 * through setRayOrigin followed by intersectFromOrigin, and both ways must agree. The cylinder
 * remembers between calls whether the last hit was on a cap and which one. The tests therefore
 * keep one order: commitTransform, a ray test, normalAt, and only then u and v.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Cylinder.h"
#include "tests/support/TestRays.h"

namespace
{

class DefaultCylinder : public ::testing::Test
{
protected:
    // No radius, extent or position is set here, so the tests on this fixture rest on the
    // defaults: radius 1, z from -1 to 1, centred on the origin.
    void SetUp() override { cylinder.commitTransform(); }
    Cylinder cylinder;
};

} // namespace

TEST_F(DefaultCylinder, HasUnitRadiusAndCapsAtPlusMinusOne)
{
    EXPECT_EQ(cylinder.radius(), 1.0f);
    EXPECT_EQ(cylinder.radiusSq(), 1.0f);
    EXPECT_EQ(cylinder.zMax(), 1.0f);
    EXPECT_EQ(cylinder.zMin(), -1.0f);
}

TEST_F(DefaultCylinder, RayCases)
{
    enum Part
    {
        Miss,
        Side,
        TopCap,
        // TopCap is the disc at zMax and BottomCap the one at zMin, both along the local z axis;
        // neither refers to up or down in the world.
        BottomCap
    };
    struct Case
    {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        Part part;
        float t;
        Vector3 normal; // at the hit
    };
    // A ray parallel to the axis counts as a miss even when it runs through both discs, so the cap
    // cases tilt their direction. From z = -3 with (0, 0.28, 0.96) the plane z = -1 is reached at
    // t = 2 / 0.96 = 25/12, where y = 0.58 lies inside the radius. The steep ray crosses z = -1 at
    // x = -3.5 and z = 1 at x = -2, both outside the disc.
    const Case cases[] = {
        {"side from -x", {-5, 0, 0}, {1, 0, 0}, Side, 4.0f, {-1, 0, 0}},
        {"side from +y, off-centre in z", {0, 5, 0.5f}, {0, -1, 0}, Side, 4.0f, {0, 1, 0}},
        {"parallel to the axis", {0, 0, -5}, {0, 0, 1}, Miss, 0, {0, 0, 0}},
        {"parallel to the axis, outside", {3, 0, -5}, {0, 0, 1}, Miss, 0, {0, 0, 0}},
        {"cap at zMin from below", {0, 0, -3}, {0, 0.28f, 0.96f}, BottomCap, 25.0f / 12.0f, {0, 0, -1}},
        {"cap at zMax from above", {0, 0, 3}, {0, 0.28f, -0.96f}, TopCap, 25.0f / 12.0f, {0, 0, 1}},
        {"starting inside", {0, 0, 0}, {1, 0, 0}, Miss, 0, {0, 0, 0}},
        {"side missed (step 3)", {-5, 2, 0}, {1, 0, 0}, Miss, 0, {0, 0, 0}},
        {"parallel to the caps beyond zMax", {-5, 0, 1.5f}, {1, 0, 0}, Miss, 0, {0, 0, 0}},
        {"parallel to the caps exactly at zMax", {-5, 0, 1.0f}, {1, 0, 0}, Miss, 0, {0, 0, 0}},
        {"cylinder behind", {5, 0, 0}, {1, 0, 0}, Miss, 0, {0, 0, 0}},
        {"steep ray through both cap planes, outside the discs", {-5, 0, -3}, {0.6f, 0, 0.8f}, Miss, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        for (int prepared = 0; prepared < 2; ++prepared)
        {
            float t = kUnset;
            bool hit;
            if (prepared)
            {
                cylinder.setRayOrigin(c.origin);
                // The ray carries a decoy origin, so the result is right only if the origin given
                // to setRayOrigin is used.
                hit = cylinder.intersectFromOrigin(makeRay(Vector3(40, -40, 40), c.direction), t);
            }
            else
            {
                hit = cylinder.intersect(makeRay(c.origin, c.direction), t);
            }
            const char* how = prepared ? " (prepared origin)" : "";
            // Stops the test on a wrong verdict, because the distance, cap flag and normal mean
            // nothing without a hit.
            ASSERT_EQ(hit, c.part != Miss) << c.name << how;
            if (!hit)
                continue;
            EXPECT_NEAR(t, c.t, 1e-5f) << c.name << how;
            EXPECT_EQ(cylinder.capHit(), c.part == TopCap || c.part == BottomCap) << c.name << how;
            // The cap sign is the opposite of the z of the outward normal: -1 on top, where the
            // normal is (0, 0, 1), and 1 at the bottom.
            if (c.part == TopCap)
            {
                EXPECT_EQ(cylinder.capSign(), -1.0f) << c.name << how;
            }
            if (c.part == BottomCap)
            {
                EXPECT_EQ(cylinder.capSign(), 1.0f) << c.name << how;
            }
            // Built from the case's origin, since in the second round the ray holds the decoy.
            const Vector3 p = c.origin.plus(c.direction.scaled(t));
            Vector3 n;
            cylinder.normalAt(p, n);
            EXPECT_NEAR(n.x, c.normal.x, 1e-5f) << c.name << how;
            EXPECT_NEAR(n.y, c.normal.y, 1e-5f) << c.name << how;
            EXPECT_NEAR(n.z, c.normal.z, 1e-5f) << c.name << how;
        }
    }
}

TEST_F(DefaultCylinder, TextureCoordinatesDifferOnSideAndCap)
{
    float t = 0;
    ASSERT_TRUE(cylinder.intersect(makeRay({-5, 0, 0}, {1, 0, 0}), t));
    Vector3 n;
    // The cap formula would give u = -0.5 and v = 0.5 for this point, so -1 and 0 show that the
    // side has a mapping of its own.
    cylinder.normalAt(Vector3(-1.0f, 0.0f, 0.0f), n);
    EXPECT_EQ(cylinder.u(), -1.0f);
    EXPECT_EQ(cylinder.v(), 0.0f);

    ASSERT_TRUE(cylinder.intersect(makeRay({0, 0, -3}, {0, 0.28f, 0.96f}), t));
    // The ray really lands at y = 0.58; passing y = 0.5 and getting v = 1 shows that the
    // coordinates follow the point handed to normalAt.
    cylinder.normalAt(Vector3(0.0f, 0.5f, -1.0f), n);
    EXPECT_FLOAT_EQ(cylinder.u(), 0.5f); // x / r + 0.5
    EXPECT_FLOAT_EQ(cylinder.v(), 1.0f); // y / r + 0.5
}

TEST(CylinderTest, NarrowDiscTurnedUprightIsHitOnItsTop)
{
    // A disc (small z range) turned so that its axis is world Y, seen from above (-y).
    Cylinder disc;
    disc.setRadius(2.0f);
    disc.setExtent(-0.1f, 0.1f);
    disc.setPosition(Vector3(0.0f, 1.0f, 0.0f));
    disc.rotateAboutX(1.5707964f);
    disc.commitTransform();
    float t = 0;
    // Local +Z is world +Y (down), so the cap at zMin = -0.1 is the top face at y = 0.9.
    const Ray slanted = makeRay({0, -4, 0.5f}, {0.28f, 0.96f, 0});
    // The slant keeps the ray from being parallel to the axis. It reaches y = 0.9 at t = 4.9 /
    // 0.96 = 5.1, where x = 1.43 and z = 0.5, about 1.51 from the axis and so within the radius of
    // 2.
    ASSERT_TRUE(disc.intersect(slanted, t));
    EXPECT_EQ(disc.capSign(), 1.0f);
    EXPECT_NEAR(-4.0f + 0.96f * t, 0.9f, 1e-4f);
    Vector3 n;
    disc.normalAt(slanted.origin.plus(slanted.direction.scaled(t)), n);
    EXPECT_NEAR(n.y, -1.0f, 1e-5f);
    EXPECT_EQ(disc.radiusSq(), 4.0f);
}

TEST(CylinderTest, PreparedOriginTestEqualsTheGeneralTest)
{
    Cylinder c;
    c.setRadius(0.8f);
    c.setExtent(-0.5f, 1.2f);
    c.setPosition(Vector3(0.3f, 0.2f, 4.0f));
    c.rotateAboutX(0.9f);
    c.rotateAboutY(0.4f);
    c.commitTransform();
    const Vector3 eye(0.0f, -1.0f, 0.0f);
    // Prepared once after commitTransform, this origin must stay valid for all 961 rays although
    // general tests run in between.
    c.setRayOrigin(eye);
    int hits = 0, caps = 0;
    for (int i = -15; i <= 15; ++i)
    {
        for (int j = -15; j <= 15; ++j)
        {
            Vector3 d(i * 0.03f, j * 0.03f + 0.2f, 1.0f);
            d = d.scaled(1.0f / std::sqrt(d.dot(d)));
            float t1 = kUnset, t2 = kUnset;
            const bool h1 = c.intersect(makeRay(eye, d), t1);
            // Saved at once, because the second test replaces the cylinder's record of the hit.
            const bool cap1 = c.capHit();
            const bool h2 = c.intersectFromOrigin(makeRay(Vector3(5, 5, 5), d), t2);
            ASSERT_EQ(h1, h2) << i << "," << j;
            if (h1)
            {
                ++hits;
                caps += cap1;
                EXPECT_EQ(cap1, c.capHit());
                EXPECT_NEAR(t1, t2, 1e-4f);
            }
        }
    }
    // Without at least one cap hit and one side hit, the comparisons in the loop would prove
    // little or nothing.
    EXPECT_GT(caps, 0);
    EXPECT_GT(hits, caps);
}
