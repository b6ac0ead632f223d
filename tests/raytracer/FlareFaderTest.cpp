#include <gtest/gtest.h>

#include <cmath>

#include "raytracer/FlareFader.h"
#include "tests/raytracer/SceneTestSupport.h"

namespace
{

// The frames of a 30 fps capture from `fromMs`, each with the light in sight or not.
float runFrames(FlareFader& fader, int32_t& timeMs, int32_t frames, bool inSight)
{
    float shown = 0.0f;
    for (int32_t f = 0; f < frames; ++f)
    {
        fader.beginFrame(timeMs);
        shown = fader.follow(0, inSight);
        timeMs += 33;
    }
    return shown;
}

} // namespace

TEST(FlareFader, ALightComingIntoSightRampsOverAboutAFifthOfASecond)
{
    FlareFader fader;
    int32_t t = 1000;
    EXPECT_EQ(runFrames(fader, t, 3, false), 0.0f); // the first frame starts where the light is
    // Coming into sight: no frame jumps by more than a sixth, full after 200 ms (7 frames at 33 ms).
    float previous = 0.0f;
    int32_t framesToFull = 0;
    while (previous < 1.0f && framesToFull < 100)
    {
        fader.beginFrame(t);
        const float shown = fader.follow(0, true);
        EXPECT_GT(shown, previous);
        EXPECT_LE(shown - previous, 33.0f / 200.0f + 1e-6f);
        previous = shown;
        t += 33;
        ++framesToFull;
    }
    EXPECT_EQ(framesToFull, 7);
    // Leaving sight ramps down the same way.
    fader.beginFrame(t);
    EXPECT_NEAR(fader.follow(0, false), 1.0f - 33.0f / 200.0f, 1e-6f);
    t += 33;
    EXPECT_EQ(runFrames(fader, t, 6, false), 0.0f);
}

TEST(FlareFader, JumpsInTimeAndEachLightsOwnStateAreKept)
{
    struct Case
    {
        const char* what;
        int32_t stepMs;
        float expected;       // shown after one frame in sight, from hidden
        bool restart = false; // the fader restarted before that frame (another world's lights)
    };
    const Case cases[] = {
        {"a paused frame moves nothing", 0, 0.0f},
        {"a 100 ms frame moves half way", 100, 0.5f},
        {"a seek backwards sets it at once", -5000, 1.0f},
        {"a seek forwards sets it at once", FlareFader::kJumpMs + 1, 1.0f},
        {"a restart sets it at once, even with no time gone", 0, 1.0f, true},
        {"a restart sets it at once after a short frame", 33, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        FlareFader fader;
        fader.beginFrame(20000);
        fader.follow(0, false);
        fader.follow(1, true); // a second light in full sight from its first frame
        if (c.restart)
            fader.restart();
        fader.beginFrame(20000 + c.stepMs);
        EXPECT_FLOAT_EQ(fader.follow(0, true), c.expected) << c.what;
        EXPECT_FLOAT_EQ(fader.follow(1, true), 1.0f) << c.what;
    }
}

namespace
{

// Camera at the origin looking along +z, 640 x 480, the flare textures on the display.
class EasedFlares : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.configure(640, 480, 0.8f, 32, false);
        flares.createTextures(display);
        camera.setIdentity();
    }

    QuadRecordingDisplay display;
    OpenScene scene;
    LensFlares flares;
    Matrix3 camera;
    const Vector3 eye{0.0f, 0.0f, 0.0f};
};

} // namespace

TEST_F(EasedFlares, RemasteredFlaresFadeInWithGhostsAtHalfBrightness)
{
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1.0f, 1.0f, 1.0f), 1.0f));
    // Hidden behind a wall on the first frame, in sight from the second: the glow grows from a
    // sixth of its brightness, not at once.
    Plane* wall = newWall(2.0f, plainMaterial(Vector3(1, 1, 1)));
    scene.addPlane(wall);
    flares.drawEased(display, scene.world(), camera, eye, 0);
    EXPECT_TRUE(display.textured.empty());
    wall->setPosition(Vector3(0.0f, 0.0f, 50.0f));
    wall->commitTransform();
    flares.drawEased(display, scene.world(), camera, eye, 33);
    ASSERT_EQ(display.textured.size(), 6u);
    EXPECT_NEAR(display.textured[0].tint.x, 33.0f / 200.0f, 1e-5f);
    // Ghosts at half the glow's brightness where nothing lies behind them.
    for (int g = 1; g < 6; ++g)
        EXPECT_NEAR(display.textured[g].tint.x, 0.5f * display.textured[0].tint.x, 1e-5f) << g;
    display.textured.clear();
    for (int32_t t = 66; t <= 330; t += 33)
    {
        display.textured.clear();
        flares.drawEased(display, scene.world(), camera, eye, t);
    }
    ASSERT_EQ(display.textured.size(), 6u);
    EXPECT_FLOAT_EQ(display.textured[0].tint.x, 1.0f);
    EXPECT_FLOAT_EQ(display.textured[1].tint.x, 0.5f);
}

TEST_F(EasedFlares, GhostsOverAnObjectAreDimmed)
{
    // A light up and to the right; a large sphere straight ahead under the ghosts that gather
    // around the centre, and the light itself clear of it.
    scene.addLight(newLight(Vector3(1.0f, -0.8f, 4.0f), Vector3(1, 1, 1), 1.0f));
    scene.addSphere(newSphere(Vector3(-0.2f, 0.15f, 6.0f), 0.6f, plainMaterial(Vector3(1, 1, 1))));
    flares.drawEased(display, scene.world(), camera, eye, 0);
    ASSERT_EQ(display.textured.size(), 6u);
    EXPECT_FLOAT_EQ(display.textured[0].tint.x, 1.0f);
    int dimmed = 0;
    for (int g = 1; g < 6; ++g)
    {
        EXPECT_LE(display.textured[g].tint.x, 0.5f) << g;
        EXPECT_GE(display.textured[g].tint.x, 0.5f * 0.3f - 1e-6f) << g;
        dimmed += display.textured[g].tint.x < 0.5f ? 1 : 0;
    }
    EXPECT_GE(dimmed, 1);
    EXPECT_FLOAT_EQ(display.textured[1].tint.x, 0.5f); // the first ghost, near the light, is clear
}
