#include <gtest/gtest.h>

#include <cmath>

#include "tests/raytracer/SceneTestSupport.h"

namespace
{

// The display's first two textures.
constexpr int32_t kGlow = 1;
constexpr int32_t kGhost = 2;

// Camera at the origin looking along +z (identity), 640 x 480, the flare textures on the display.
class FlareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.configure(640, 480, 0.8f, 32, false);
        camera.setIdentity();
        flares.createTextures(display);
        ASSERT_EQ(flares.flareTexture(), kGlow);
        ASSERT_EQ(flares.ghostTexture(), kGhost);
    }
    void drawFlares() { flares.draw(display, scene.world(), camera, eye.origin); }

    QuadRecordingDisplay display;
    OpenScene scene;
    LensFlares flares;
    Matrix3 camera;
    Ray eye{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
};

} // namespace

TEST_F(FlareTest, LightStraightAheadPutsGlowAndAllGhostsAtTheCentre)
{
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1.0f, 0.5f, 0.25f), 1.0f));
    drawFlares();
    ASSERT_EQ(display.textured.size(), 6u);
    const QuadRecordingDisplay::Quad& glow = display.textured[0];
    EXPECT_EQ(glow.texture, kGlow);
    EXPECT_EQ(glow.w, 240); // 1.5 x 480 x 1 / 3
    EXPECT_EQ(glow.h, 240);
    EXPECT_EQ(glow.x, 200);
    EXPECT_EQ(glow.y, 120);
    EXPECT_TRUE(sameColour(glow.tint, Vector3(1.0f, 0.5f, 0.25f)));
    const int32_t sides[5] = {64, 32, 53, 32, 213}; // 640 / 10, / 20, / 12, / 20, / 3
    for (int i = 0; i < 5; ++i)
    {
        const QuadRecordingDisplay::Quad& g = display.textured[1 + i];
        EXPECT_EQ(g.texture, kGhost);
        EXPECT_EQ(g.w, sides[i]);
        EXPECT_EQ(g.h, sides[i]);
        // Centred on (320, 240): the corner is the centre minus half the side, truncated.
        EXPECT_EQ(g.x, static_cast<int32_t>(320 - sides[i] / 2.0f)) << i;
        EXPECT_EQ(g.y, static_cast<int32_t>(240 - sides[i] / 2.0f)) << i;
        EXPECT_TRUE(sameColour(g.tint, Vector3(1.0f, 0.5f, 0.25f)));
    }
    EXPECT_EQ(display.blendModes,
              (std::vector<Display::BlendMode>{Display::BlendMode::Additive, Display::BlendMode::Off}));
}

TEST_F(FlareTest, GhostsRunFromTheLightThroughTheCentreToItsMirrorPoint)
{
    // Light up and to the right: screen position (0.25, -0.2) -> pixel (480, 120).
    scene.addLight(newLight(Vector3(1.0f, -0.8f, 4.0f), Vector3(1, 1, 1), 0.5f));
    drawFlares();
    ASSERT_EQ(display.textured.size(), 6u);
    const int32_t px = 480, py = 120;
    const int32_t vx = 640 - 2 * px, vy = 480 - 2 * py; // to the mirror point (160, 360)
    const int32_t sides[5] = {64, 32, 53, 32, 213};
    for (int i = 1; i <= 5; ++i)
    {
        const QuadRecordingDisplay::Quad& g = display.textured[i];
        const float f = 0.2f * i;
        const int32_t gx = static_cast<int32_t>(f * vx + px);
        const int32_t gy = static_cast<int32_t>(f * vy + py);
        EXPECT_EQ(g.x, static_cast<int32_t>(gx - sides[i - 1] / 2.0f)) << i;
        EXPECT_EQ(g.y, static_cast<int32_t>(gy - sides[i - 1] / 2.0f)) << i;
    }
    // The last ghost sits on the mirror point.
    EXPECT_EQ(display.textured[5].x, 53);  // 160 - 106.5
    EXPECT_EQ(display.textured[5].y, 253); // 360 - 106.5
}

TEST_F(FlareTest, LightOnTheLeftEdgeIsDrawnAndOneBeyondIsNot)
{
    // Direction (-4, 1, 8) / 9: screen (-0.5, 0.125), on the left bound.
    scene.addLight(newLight(Vector3(-4.0f, 1.0f, 8.0f), Vector3(1, 1, 1), 1.0f));
    drawFlares();
    ASSERT_EQ(display.textured.size(), 6u);
    const QuadRecordingDisplay::Quad& glow = display.textured[0];
    EXPECT_EQ(glow.w, 80);  // 1.5 x 480 / 9
    EXPECT_EQ(glow.x, -40); // centred on column 0

    display.textured.clear();
    scene.world().light(0)->setPosition(Vector3(-4.1f, 1.0f, 8.0f));
    drawFlares();
    EXPECT_TRUE(display.textured.empty());

    // Vertical bound: 0.5 x 0.8 = 0.4 below the centre is inside, 0.41 is not.
    scene.world().light(0)->setPosition(Vector3(0.0f, 0.41f, 1.0f));
    drawFlares();
    EXPECT_TRUE(display.textured.empty());
    scene.world().light(0)->setPosition(Vector3(0.0f, 0.39f, 1.0f));
    drawFlares();
    EXPECT_EQ(display.textured.size(), 6u);
}

TEST_F(FlareTest, LightBehindTheCameraGetsNoFlare)
{
    // Mirrored through the eye this light would be straight ahead.
    scene.addLight(newLight(Vector3(0.1f, 0.1f, -3.0f), Vector3(1, 1, 1), 1.0f));
    // And one exactly sideways (no component along the view axis), and one at the eye.
    scene.addLight(newLight(Vector3(5.0f, 0.0f, 0.0f), Vector3(1, 1, 1), 1.0f));
    scene.addLight(newLight(Vector3(0.0f, 0.0f, 0.0f), Vector3(1, 1, 1), 1.0f));
    drawFlares();
    EXPECT_TRUE(display.textured.empty());
    EXPECT_EQ(display.blendModes,
              (std::vector<Display::BlendMode>{Display::BlendMode::Additive, Display::BlendMode::Off}));
}

TEST_F(FlareTest, AnyPrimitiveBetweenEyeAndLightHidesIt)
{
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 1, 1), 1.0f));
    // Beyond the light: does not hide it.
    Sphere* far = newSphere(Vector3(0, 0, 10), 1.0f, plainMaterial(Vector3(1, 1, 1)));
    scene.addSphere(far);
    drawFlares();
    EXPECT_EQ(display.textured.size(), 6u);

    // A wall in between that casts no shadows still hides the light; the light's shadow
    // cache is left alone.
    Plane* wall = newWall(2.0f, plainMaterial(Vector3(1, 1, 1)));
    wall->setCastsShadow(false);
    scene.addPlane(wall);
    display.textured.clear();
    drawFlares();
    EXPECT_TRUE(display.textured.empty());
    EXPECT_EQ(scene.world().light(0)->shadowCache(), nullptr);
}

TEST_F(FlareTest, TwoLightsGiveTwoChainsInLightOrder)
{
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 0, 0), 1.0f));
    scene.addLight(newLight(Vector3(0, 0, 6), Vector3(0, 0, 1), 1.0f));
    drawFlares();
    ASSERT_EQ(display.textured.size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        const Vector3 expected = i < 6 ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        EXPECT_TRUE(sameColour(display.textured[i].tint, expected)) << i;
        EXPECT_EQ(display.textured[i].texture, i % 6 == 0 ? kGlow : kGhost) << i;
    }
    EXPECT_EQ(display.textured[6].w, 120); // the farther light's glow is half as large
    EXPECT_EQ(display.blendModes,
              (std::vector<Display::BlendMode>{Display::BlendMode::Additive, Display::BlendMode::Off}));
}

TEST_F(FlareTest, TurnedCameraProjectsThroughItsInverseOrientation)
{
    // A quarter turn about Y: the camera looks along world -x.
    Quaternion q(0.70710678f, 0.0f, 0.70710678f, 0.0f);
    q.toMatrix(camera);
    scene.addLight(newLight(Vector3(-3, 0, 0), Vector3(1, 1, 1), 1.0f));
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 1, 1), 1.0f)); // now to the side
    drawFlares();
    ASSERT_EQ(display.textured.size(), 6u);
    // Centred within float precision (the pixel may truncate to one less).
    EXPECT_NEAR(display.textured[0].x, 200, 1);
    EXPECT_NEAR(display.textured[0].y, 120, 1);
}

TEST(LensFlareRenderTest, FlaresAddTheLightsColourOverTheFrame)
{
    ImageDisplay display;
    display.configure(64, 48, 0.8f, 32, false);
    OpenScene scene;
    SceneFrames frames;
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 0, 0), 1.0f));
    frames.renderer.render(display, scene, 0); // an empty world: black, then the red flare
    ASSERT_GT(display.textureWidth(frames.renderer.lensFlares().flareTexture()), 0);
    const Vector3 centre = display.pixel(32, 24);
    EXPECT_GT(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_FALSE(display.blendEnabled());

    // Without flares the same frame stays black.
    ImageDisplay plain;
    plain.configure(64, 48, 0.8f, 32, false);
    OpenScene dark;
    SceneFrames darkFrames({.lensFlares = false});
    dark.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 0, 0), 1.0f));
    darkFrames.renderer.render(plain, dark, 0);
    EXPECT_EQ(plain.pixel(32, 24).x, 0.0f);
    EXPECT_EQ(plain.texturedQuadCount(), 0);
}
