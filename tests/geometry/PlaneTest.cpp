/*
 * Checks an infinite plane against rays: hit or miss, distance, normal and surface colour. A
 * successful test stores u and v in the plane, and surfaceColour, which is given no point, later
 * reads them from there. Distances are signed, so a plane behind the ray is a miss that still
 * writes a negative t, while a parallel ray writes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Plane.h"
#include "tests/support/TestRays.h"

namespace
{

class FloorAt2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plane.setPosition(Vector3(0.0f, 2.0f, 0.0f));
        plane.commitTransform();
    }
    Plane plane;
};

} // namespace

TEST_F(FloorAt2, RayCases)
{
    struct Case
    {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hit;
        bool writesT;
        float t;
        float u, v; // on a hit
    };
    // With an unturned plane u is the x and v the z of the hit. From below, y falls from 4 to 2 at
    // 0.8 per unit, so t = 2.5 and u = 0.6 * 2.5 = 1.5. A start on the plane is a hit at t = 0.
    const Case cases[] = {
        {"straight down onto it", {3, 0, 5}, {0, 1, 0}, true, true, 2.0f, 3.0f, 5.0f},
        {"pointing away", {3, 0, 5}, {0, -1, 0}, false, true, -2.0f, 0, 0},
        {"parallel", {3, 0, 5}, {1, 0, 0}, false, false, 0, 0, 0},
        {"starting on the plane", {1, 2, -4}, {0, 1, 0}, true, true, 0.0f, 1.0f, -4.0f},
        {"from below, hits the back side", {0, 4, 0}, {0.6f, -0.8f, 0}, true, true, 2.5f, 1.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        float t = kUnset;
        EXPECT_EQ(plane.intersect(makeRay(c.origin, c.direction), t), c.hit) << c.name;
        if (c.writesT)
        {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
        else
        {
            // An exact comparison is right here, as the value must be the one put in before the
            // call.
            EXPECT_EQ(t, kUnset) << c.name;
        }
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(plane.u(), c.u) << c.name;
            EXPECT_FLOAT_EQ(plane.v(), c.v) << c.name;
        }
        // The prepared-origin test agrees, whatever origin the ray carries.
        float away = kUnset; // a hit far from every case's, so that u and v hold other values
        ASSERT_TRUE(plane.intersect(makeRay({100, 0, 100}, {0, 1, 0}), away));
        ASSERT_EQ(plane.u(), 100.0f);
        plane.setRayOrigin(c.origin);
        float tp = kUnset;
        // Had the decoy origin been used, the first case would start below the plane at y = 7 and
        // give t = -5, a miss.
        EXPECT_EQ(plane.intersectFromOrigin(makeRay(Vector3(7, 7, 7), c.direction), tp), c.hit) << c.name;
        if (c.writesT)
        {
            EXPECT_FLOAT_EQ(tp, c.t) << c.name;
        }
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(plane.u(), c.u) << c.name;
            EXPECT_FLOAT_EQ(plane.v(), c.v) << c.name;
        }
    }
}

TEST_F(FloorAt2, NormalPointsUpWhereverTheRayComesFrom)
{
    Vector3 n;
    plane.normalAt(Vector3(100.0f, 2.0f, -3.0f), n);
    // World y points down, so up is -1.
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, -1.0f);
    EXPECT_EQ(n.z, 0.0f);
}

TEST(PlaneTest, TurnedAboutXBecomesTheWallZEqualsZero)
{
    Plane plane;
    plane.rotateAboutX(1.5707964f);
    plane.commitTransform();
    EXPECT_NEAR(plane.normal().x, 0.0f, 1e-6f);
    EXPECT_NEAR(plane.normal().y, 0.0f, 1e-6f);
    // The unturned normal (0, -1, 0) becomes (0, 0, 1). The ray below travels along it and so
    // strikes the back, which counts as a hit.
    EXPECT_NEAR(plane.normal().z, 1.0f, 1e-6f);
    float t = 0;
    ASSERT_TRUE(plane.intersect(makeRay({0.5f, -0.25f, -3}, {0, 0, 1}), t));
    EXPECT_NEAR(t, 3.0f, 1e-5f);
    EXPECT_FALSE(plane.intersect(makeRay({0, 0, -3}, {1, 0, 0}), t));
}

TEST(PlaneTest, SurfaceColourUsesTheLastSuccessfulTest)
{
    struct Checker : Texture
    {
        // Returns the coordinates as red and green, so the colour shows where the plane was
        // sampled.
        void sample(float u, float v, Vector3& out) const override { out = Vector3(u, v, 0.0f); }
    } texture;
    Plane plane;
    Material m;
    m.texture = &texture;
    m.textureScaleU = 2.0f;
    plane.setMaterial(m);
    plane.commitTransform();
    float t = 0;
    ASSERT_TRUE(plane.intersect(makeRay({1, -1, 3}, {0, 1, 0}), t));
    EXPECT_FALSE(plane.intersect(makeRay({8, -1, 8}, {0, -1, 0}), t)); // a miss keeps the old hit
    Vector3 c;
    plane.surfaceColour(c);
    // The hit at x = 1, z = 3 gives u = 1 * 2 and v = 3 * 1. Had the miss from (8, -1, 8) replaced
    // it, the colour would be (16, 8).
    EXPECT_EQ(c.x, 2.0f);
    EXPECT_EQ(c.y, 3.0f);
}
