#include <gtest/gtest.h>

#include <cmath>

#include "raytracer/RayTracer.h"
#include "tests/raytracer/SceneTestSupport.h"

namespace
{

const Ray kForward{Vector3(0.0f, 0.0f, -5.0f), Vector3(0.0f, 0.0f, 1.0f)};

void expectColour(const Vector3& c, float r, float g, float b, float tol = 1e-6f)
{
    EXPECT_NEAR(c.x, r, tol);
    EXPECT_NEAR(c.y, g, tol);
    EXPECT_NEAR(c.z, b, tol);
}

} // namespace

TEST(TracerTest, EmptyWorldIsBlack)
{
    OpenScene scene;
    scene.addLight(newLight(Vector3(0, -5, 0), Vector3(1, 1, 1), 1.0f));
    Vector3 c(5, 5, 5);
    RayTracer::trace(scene.world(), c, kForward, false);
    expectColour(c, 0, 0, 0, 0);
}

TEST(TracerTest, NearestHitTiesGoToSpheresThenToTheEarlierPrimitive)
{
    // The unit sphere at the origin and the wall z = -1 are both hit at exactly t = 4.
    OpenScene scene;
    scene.addPlane(newWall(-1.0f, plainMaterial(Vector3(0, 0, 1)), false));
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(1, 0, 0)), false));
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(0, 1, 0)), false));
    Primitive* hit = nullptr;
    float t = 0;
    ASSERT_TRUE(RayTracer::findNearest(scene.world(), kForward, hit, t, false));
    EXPECT_EQ(t, 4.0f);
    EXPECT_EQ(hit, scene.world().sphere(0));

    // A nearer plane still wins.
    scene.addPlane(newWall(-2.0f, plainMaterial(Vector3(0, 0, 0.5f)), false));
    ASSERT_TRUE(RayTracer::findNearest(scene.world(), kForward, hit, t, false));
    EXPECT_EQ(hit, scene.world().plane(1));
    EXPECT_FLOAT_EQ(t, 3.0f);
}

TEST(TracerTest, PrimaryRaysUseThePreparedOrigin)
{
    OpenScene scene;
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(1, 0, 0)), false));
    scene.addPlane(newWall(3.0f, plainMaterial(Vector3(0, 1, 0)), false));
    for (int i = 0; i < scene.world().primitiveCount(); ++i)
        scene.world().primitive(i)->setRayOrigin(Vector3(0.0f, 0.0f, -5.0f));
    // The ray's own origin is ignored for primary rays: from the prepared origin the sphere is ahead.
    const Ray elsewhere{Vector3(0.0f, 0.0f, 2.0f), Vector3(0.0f, 0.0f, 1.0f)};
    Primitive* hit = nullptr;
    float t = 0;
    ASSERT_TRUE(RayTracer::findNearest(scene.world(), elsewhere, hit, t, true));
    EXPECT_EQ(hit, scene.world().sphere(0));
    EXPECT_EQ(t, 4.0f);
    ASSERT_TRUE(RayTracer::findNearest(scene.world(), elsewhere, hit, t, false));
    EXPECT_EQ(hit, scene.world().plane(0));
    EXPECT_EQ(t, 1.0f);
}

TEST(TracerTest, FacingAwayFromTheLightLeavesOnlyTheAmbientPart)
{
    OpenScene scene;
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(0.8f, 0.4f, 0.2f), 0.25f)));
    // The light is behind the sphere: at the hit point (0, 0, -1) N.L < 0; nothing occludes it
    // except the sphere itself, which never shadows its own points.
    scene.addLight(newLight(Vector3(0, 0, 10), Vector3(0.5f, 1.0f, 1.0f), 2.0f));
    Vector3 c;
    RayTracer::trace(scene.world(), c, kForward, false);
    expectColour(c, 0.8f * 0.25f * 0.5f, 0.4f * 0.25f, 0.2f * 0.25f);
}

TEST(TracerTest, LitPointSumsAmbientAndDiffusePerLight)
{
    OpenScene scene;
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(0.5f, 0.5f, 0.5f), 0.2f)));
    // Straight in front of the hit point: N.L = 1.
    scene.addLight(newLight(Vector3(0, 0, -3), Vector3(1.0f, 0.5f, 0.0f), 0.6f));
    scene.addLight(newLight(Vector3(0, 0, -4), Vector3(0.0f, 0.0f, 1.0f), 1.0f));
    Vector3 c;
    RayTracer::trace(scene.world(), c, kForward, false);
    // Per light: (diffuse x S + S x ambient) x light colour.
    expectColour(c, (0.6f * 0.5f + 0.1f) * 1.0f, (0.6f * 0.5f + 0.1f) * 0.5f, (1.0f * 0.5f + 0.1f) * 1.0f);
}

TEST(TracerTest, UnlitPrimitiveShowsItsSurfaceColourPlusItsReflection)
{
    OpenScene scene;
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(0.3f, 0.2f, 0.1f), 0.5f, 0.5f), false));
    scene.addLight(newLight(Vector3(0, 0, -3), Vector3(0.1f, 0.1f, 0.1f), 1.0f));
    Vector3 c;
    RayTracer::trace(scene.world(), c, kForward, false);
    expectColour(c, 0.3f, 0.2f, 0.1f); // reflection sees nothing: black

    // Behind the camera an unlit wall for the reflection to see.
    scene.addPlane(newWall(-10.0f, plainMaterial(Vector3(0.4f, 0.6f, 0.8f)), false));
    RayTracer::trace(scene.world(), c, kForward, false);
    expectColour(c, 0.3f + 0.2f, 0.2f + 0.3f, 0.1f + 0.4f);
}

TEST(TracerTest, MirrorsReflectOnlyOnce)
{
    // A mirror sphere in front of the camera, a mirror wall behind the camera: the reflected
    // ray sees the wall's own colour but not the wall's reflection of the sphere.
    OpenScene scene;
    scene.addSphere(newSphere(Vector3(0, 0, 0), 1.0f, plainMaterial(Vector3(0.1f, 0.0f, 0.0f), 0.0f, 1.0f), false));
    scene.addPlane(newWall(-10.0f, plainMaterial(Vector3(0.2f, 0.4f, 0.6f), 0.0f, 0.5f), false));
    Vector3 c;
    RayTracer::trace(scene.world(), c, kForward, false);
    expectColour(c, 0.1f + 0.2f, 0.4f, 0.6f);
}

TEST(TracerTest, ReflectionDirectionMirrorsAboutTheNormal)
{
    // A mirror wall seen at 45 degrees reflects towards a coloured sphere on the side.
    OpenScene scene;
    scene.addPlane(newWall(0.0f, plainMaterial(Vector3(0, 0, 0), 0.0f, 1.0f), false));
    scene.addSphere(newSphere(Vector3(-5.0f, 0.0f, -5.0f), 1.0f, plainMaterial(Vector3(0, 1, 0)), false));
    const float k = std::sqrt(0.5f);
    const Ray slanted{Vector3(5.0f, 0.0f, -5.0f), Vector3(-k, 0.0f, k)};
    Vector3 c;
    RayTracer::trace(scene.world(), c, slanted, false);
    expectColour(c, 0.0f, 1.0f, 0.0f);
}

TEST(TracerTest, ShadeLightAttenuation)
{
    OpenScene scene;
    const Material m = plainMaterial(Vector3(1, 1, 1), 0.0f);
    const Vector3 n(0, 0, -1);
    struct Case
    {
        float attenuation;
        float distanceSq;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f},   // max(1, 0.5) = 1: undiminished
        {0.5f, 4.0f, 0.5f},   // divided by 2
        {0.0f, 100.0f, 1.0f}, // off
        {2.0f, 0.25f, 1.0f},  // never brightened
    };
    for (const Case& c : cases)
    {
        Light light;
        light.setColour(Vector3(1, 1, 1));
        light.setIntensity(1.0f);
        light.setAttenuation(c.attenuation);
        for (bool shadowed : {false, true})
        {
            Material shaded = m;
            shaded.ambient = shadowed ? 1.0f : 0.0f; // shadow keeps only the ambient part
            Vector3 out;
            RayTracer::shadeLight(out, Vector3(1, 1, 1), n, shadowed, &light, shaded, n, n, c.distanceSq);
            EXPECT_FLOAT_EQ(out.x, c.expected) << c.attenuation << " " << c.distanceSq << " " << shadowed;
        }
    }
}

TEST(TracerTest, ShadeLightSpecularIsASwitchAndUsesTheHalfVector)
{
    OpenScene scene;
    Light light;
    light.setColour(Vector3(1.0f, 0.5f, 1.0f));
    light.setIntensity(0.5f);
    light.setAttenuation(0.0f);
    Material m = plainMaterial(Vector3(0.2f, 0.2f, 0.2f), 0.1f);
    m.specularColour = Vector3(1.0f, 1.0f, 0.0f);
    m.shininess = 8.0f;
    const Vector3 n(0, 0, -1);
    // Light straight along the normal, eye at 60 degrees from it in the x-z plane:
    // H is at 30 degrees, N.H = cos 30.
    const Vector3 toLight = n;
    const Vector3 toEye(std::sin(1.0471976f), 0.0f, -std::cos(1.0471976f));
    const float highlight = std::pow(std::cos(0.5235988f), 8.0f) * 0.5f;
    for (float switchValue : {0.001f, 50.0f})
    {
        m.specular = switchValue;
        Vector3 out;
        RayTracer::shadeLight(out, m.colour, n, false, &light, m, toLight, toEye, 1.0f);
        EXPECT_NEAR(out.x, (highlight * 1.0f + 0.5f * 0.2f + 0.02f) * 1.0f, 1e-5f);
        EXPECT_NEAR(out.y, (highlight * 1.0f + 0.5f * 0.2f + 0.02f) * 0.5f, 1e-5f);
        EXPECT_NEAR(out.z, (0.5f * 0.2f + 0.02f) * 1.0f, 1e-5f);
    }
    m.specular = 0.0f;
    Vector3 out;
    RayTracer::shadeLight(out, m.colour, n, false, &light, m, toLight, toEye, 1.0f);
    EXPECT_NEAR(out.x, 0.12f, 1e-6f);
}

TEST(TracerTest, LightOppositeTheEyeGivesNoNaN)
{
    OpenScene scene;
    Light light;
    light.setColour(Vector3(1, 1, 1));
    light.setIntensity(1.0f);
    light.setAttenuation(0.0f);
    Material m = plainMaterial(Vector3(0.5f, 0.5f, 0.5f), 0.2f);
    m.specular = 1.0f;
    m.shininess = 10.0f;
    Vector3 out;
    RayTracer::shadeLight(out, m.colour, Vector3(0, 0, -1), false, &light, m, Vector3(0, 0, 1), Vector3(0, 0, -1),
                          1.0f);
    EXPECT_FALSE(std::isnan(out.x));
    EXPECT_FLOAT_EQ(out.x, 0.1f); // ambient only: the light is behind the surface
}

class ShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        floorPlane = new Plane();
        floorPlane->setMaterial(plainMaterial(Vector3(1, 1, 1), 0.1f));
        floorPlane->setPosition(Vector3(0, 1, 0));
        floorPlane->setCastsShadow(false);
        floorPlane->commitTransform();
        scene.addPlane(floorPlane);
        ball = newSphere(Vector3(0, 0, 0), 0.5f, plainMaterial(Vector3(1, 0, 0), 0.1f));
        scene.addSphere(ball);
        light = newLight(Vector3(0, -5, 0), Vector3(1, 1, 1), 1.0f);
        scene.addLight(light);
    }
    bool shadowedAt(Primitive* p, Vector3 point)
    {
        const Vector3 d = light->position().minus(point);
        const float dSq = d.dot(d);
        return RayTracer::isShadowed(scene.world(), p, point, light, d.scaled(1.0f / std::sqrt(dSq)), dSq);
    }
    OpenScene scene;
    Plane* floorPlane;
    Sphere* ball;
    Light* light;
};

TEST_F(ShadowTest, NonCastingFloorReceivesShadowsButCastsNone)
{
    EXPECT_TRUE(shadowedAt(floorPlane, Vector3(0, 1, 0)));
    EXPECT_EQ(light->shadowCache(), ball);
    EXPECT_FALSE(shadowedAt(floorPlane, Vector3(3, 1, 0)));
    // The floor lies between the light and a point under it, but does not cast shadows.
    light->setShadowCache(nullptr);
    EXPECT_FALSE(shadowedAt(ball, Vector3(0, 3, 0)));
    EXPECT_EQ(light->shadowCache(), nullptr);
}

TEST_F(ShadowTest, OccluderBeyondTheLightDoesNotShadow)
{
    light->setPosition(Vector3(0, 2, 0)); // under the floor; the ball lies beyond it seen from (0, 3, 0)
    EXPECT_FALSE(shadowedAt(floorPlane, Vector3(0, 3, 0)));
}

TEST_F(ShadowTest, CacheKeepsTheLastOccluderAndIsTriedFirst)
{
    ASSERT_TRUE(shadowedAt(floorPlane, Vector3(0, 1, 0)));
    ASSERT_EQ(light->shadowCache(), ball);
    EXPECT_FALSE(shadowedAt(floorPlane, Vector3(3, 1, 0)));
    EXPECT_EQ(light->shadowCache(), ball); // an unshadowed point leaves it alone

    // A casting plane above the ball is scanned before any sphere; the cached ball still
    // answers first, so the cache does not change.
    Plane* roof = new Plane();
    roof->setMaterial(plainMaterial(Vector3(1, 1, 1)));
    roof->setPosition(Vector3(0, -2, 0));
    roof->commitTransform();
    scene.addPlane(roof);
    EXPECT_TRUE(shadowedAt(floorPlane, Vector3(0, 1, 0)));
    EXPECT_EQ(light->shadowCache(), ball);
    // Without a cache the scan finds the plane first.
    light->setShadowCache(nullptr);
    EXPECT_TRUE(shadowedAt(floorPlane, Vector3(0, 1, 0)));
    EXPECT_EQ(light->shadowCache(), roof);
}

TEST_F(ShadowTest, ShadedPrimitiveNeverShadowsItself)
{
    // From the far side of the ball its own surface lies between point and light.
    light->setShadowCache(ball);
    EXPECT_FALSE(shadowedAt(ball, Vector3(0, 0.5f, 0)));
}

TEST_F(ShadowTest, ShadowedPointInTraceKeepsOnlyAmbient)
{
    Vector3 c;
    // Passes 0.98 from the ball's centre, to the floor point under it.
    const Ray beside{Vector3(0.0f, 0.0f, -5.0f), Vector3(0.0f, 0.19611613f, 0.98058068f)};
    RayTracer::trace(scene.world(), c, beside, false);
    // Hits the floor at (0, 1, 0): under the ball, shadowed: ambient 0.1 of white times light colour.
    expectColour(c, 0.1f, 0.1f, 0.1f, 1e-5f);
}
