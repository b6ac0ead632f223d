/*
 * Checks a sphere against rays, with its centre given in local coordinates and then moved by
 * rotation and position. Only the near surface counts as a hit, so a ray starting inside misses.
 * The general test and the one with a prepared origin must agree. Texture coordinates come from
 * the latest normalAt call, which therefore has to precede surfaceColour.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Sphere.h"
#include "tests/support/TestRays.h"

namespace
{

constexpr float kHalfPi = 1.5707964f;

class RecordingTexture : public Texture
{
public:
    // Starts at kUnset so that a texture which was never sampled cannot pass for one sampled at a
    // real coordinate.
    mutable float lastU = kUnset;
    mutable float lastV = kUnset;
    void sample(float u, float v, Vector3& out) const override
    {
        lastU = u;
        lastV = v;
        out = Vector3(0.0f, 0.0f, 0.0f);
    }
};

class UnitSphere : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sphere.setRadius(1.0f);
        sphere.setCentre(Vector3(0.0f, 0.0f, 0.0f));
        Material m;
        m.colour = Vector3(1.0f, 1.0f, 1.0f);
        // The material keeps a pointer, so the texture is a fixture member and stays alive for the
        // whole test.
        m.texture = &texture;
        sphere.setMaterial(m);
        sphere.commitTransform();
    }
    Sphere sphere;
    RecordingTexture texture;
};

} // namespace

TEST_F(UnitSphere, RayCases)
{
    struct Case
    {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float t; // checked on a hit
    };
    // The near side of the sphere is at z = -1, so a ray from z = -5 travels 4. At x = 1 it only
    // touches the sphere, level with the centre, after 5, and this still counts as a hit.
    const Case cases[] = {
        {"from in front", {0, 0, -5}, {0, 0, 1}, true, 4.0f},
        {"from inside, far side ahead", {0, 0, 0}, {0, 0, 1}, false, 0},
        {"sphere behind", {0, 0, 5}, {0, 0, 1}, false, 0},
        {"grazing, discriminant exactly 0", {1, 0, -5}, {0, 0, 1}, true, 5.0f},
        {"passing beside", {1.5f, 0, -5}, {0, 0, 1}, false, 0},
        {"from below", {0, 3, 0}, {0, -1, 0}, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        float t = kUnset;
        EXPECT_EQ(sphere.intersect(makeRay(c.origin, c.direction), t), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
        float tp = kUnset;
        sphere.setRayOrigin(c.origin);
        // The decoy origin (50, 50, 50) must have no effect; only the origin prepared above
        // counts.
        EXPECT_EQ(sphere.intersectFromOrigin(makeRay(Vector3(50, 50, 50), c.direction), tp), c.hit)
            << c.name << " (prepared origin)";
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(tp, c.t) << c.name << " (prepared origin)";
        }
    }
}

TEST_F(UnitSphere, MissWithNegativeDiscriminantLeavesTheDistanceAlone)
{
    float t = kUnset;
    EXPECT_FALSE(sphere.intersect(makeRay({2, 0, -5}, {0, 0, 1}), t));
    // Promised here for a ray whose line passes the sphere by. The table above makes no such check
    // for its other misses, such as a sphere behind the origin.
    EXPECT_EQ(t, kUnset);
}

TEST_F(UnitSphere, NormalAndTextureCoordinatesOfAHit)
{
    Vector3 n;
    sphere.normalAt(Vector3(0.0f, 0.0f, -1.0f), n);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, -1.0f);
    Vector3 colour;
    // No ray has been shot in this test: the point given to normalAt alone decides where the
    // texture is sampled.
    sphere.surfaceColour(colour);
    EXPECT_EQ(texture.lastU, 0.5f);
    EXPECT_EQ(texture.lastV, 0.5f);

    sphere.normalAt(Vector3(1.0f, 0.0f, 0.0f), n);
    sphere.surfaceColour(colour);
    EXPECT_EQ(texture.lastU, 1.0f);
    EXPECT_EQ(texture.lastV, 0.5f);
}

TEST(SphereTest, RadiusIsSquaredAndNormalIsDividedByIt)
{
    Sphere s;
    s.setRadius(2.0f);
    s.setCentre(Vector3(0.0f, 0.0f, 0.0f));
    s.commitTransform();
    EXPECT_EQ(s.radiusSq(), 4.0f);
    float t = 0;
    ASSERT_TRUE(s.intersect(makeRay({0, 0, -5}, {0, 0, 1}), t));
    EXPECT_FLOAT_EQ(t, 3.0f);
    Vector3 n;
    s.normalAt(Vector3(0.0f, 2.0f, 0.0f), n);
    // The offset from the centre, (0, 2, 0), divided by the radius 2 has length 1.
    EXPECT_FLOAT_EQ(n.y, 1.0f);
}

TEST(SphereTest, OffCentreSphereFollowsItsRotationAndPosition)
{
    Sphere s;
    s.setRadius(1.0f);
    s.setCentre(Vector3(1.0f, 0.0f, 0.0f));
    s.commitTransform();
    float t = 0;
    ASSERT_TRUE(s.intersect(makeRay({1, 0, -5}, {0, 0, 1}), t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    // This ray passes 2.5 from the centre. With the sign of the centre's x reversed it would pass
    // at 0.5 and hit, so the miss also checks the direction of the offset.
    EXPECT_FALSE(s.intersect(makeRay({-1.5f, 0, -5}, {0, 0, 1}), t));

    // A quarter turn about z takes local +x to world -y, and the centre goes with it. The old ray
    // at x = 1 now passes 1.41 from the centre and misses.
    s.rotateAboutZ(kHalfPi);
    s.commitTransform();
    // The centre is now at world (0, -1, 0).
    ASSERT_TRUE(s.intersect(makeRay({0, -1, -5}, {0, 0, 1}), t));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_FALSE(s.intersect(makeRay({1, 0, -5}, {0, 0, 1}), t));
    Vector3 n;
    s.normalAt(Vector3(0.0f, -2.0f, 0.0f), n); // top of the moved sphere (y points down)
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    // Measured from the moved centre: (0, -2, 0) minus (0, -1, 0) is (0, -1, 0).
    EXPECT_NEAR(n.y, -1.0f, 1e-6f);

    s.setPosition(Vector3(0.0f, 0.0f, 10.0f));
    s.commitTransform();
    ASSERT_TRUE(s.intersect(makeRay({0, -1, -5}, {0, 0, 1}), t));
    // The centre is now at z = 10 and the near side at z = 9, which is 14 from z = -5.
    EXPECT_NEAR(t, 14.0f, 1e-5f);
}

TEST(SphereTest, PreparedOriginTestEqualsTheGeneralTest)
{
    Sphere s;
    s.setRadius(1.3f);
    s.setCentre(Vector3(0.4f, -0.2f, 0.1f));
    s.setPosition(Vector3(0.5f, -1.0f, 6.0f));
    s.rotateAboutY(0.7f);
    s.rotateAboutX(-0.3f);
    s.commitTransform();
    const Vector3 eye(0.2f, -0.5f, -2.0f);
    // Prepared once after commitTransform and used for the whole grid, with general tests in
    // between.
    s.setRayOrigin(eye);
    int hits = 0;
    for (int i = -12; i <= 12; ++i)
    {
        for (int j = -12; j <= 12; ++j)
        {
            Vector3 d(i * 0.02f, j * 0.02f, 1.0f);
            // Scaled to unit length, so t is a distance and the tolerance means the same for each
            // ray.
            d = d.scaled(1.0f / std::sqrt(d.dot(d)));
            float t1 = kUnset, t2 = kUnset;
            const bool h1 = s.intersect(makeRay(eye, d), t1);
            const bool h2 = s.intersectFromOrigin(makeRay(Vector3(9, 9, 9), d), t2);
            ASSERT_EQ(h1, h2) << i << "," << j;
            if (h1)
            {
                ++hits;
                EXPECT_NEAR(t1, t2, 1e-4f);
            }
        }
    }
    // The grid has 25 * 25 = 625 rays, and agreement is worth something only if both outcomes
    // occur.
    EXPECT_GT(hits, 20);  // the sample covers hits...
    EXPECT_LT(hits, 625); // ...and misses
}
