// What the camera sees of a world: the subject's box, the lights that get a flare, and whether
// a glow reaches the subject's core.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/ImageTexture.h"
#include "tests/raytracer/SceneTestSupport.h"
#include "tests/support/SphereAhead.h"
#include "tools/artcheck/SceneGeometry.h"

namespace
{

// The sphere ahead, with what these tests add to it.
class Framed : public SphereAhead
{
protected:
    void addLight(Vector3 position, float intensity = 1.0f)
    {
        m_scene.addLight(newLight(position, Vector3(1, 1, 1), intensity));
    }
};

TEST_F(Framed, ProjectsPointsInFrontAndRejectsThoseBehind)
{
    SceneGeometry view(m_scene);
    double x = 0, y = 0;
    ASSERT_TRUE(view.project(Vector3(1.0f, -0.5f, 4.0f), x, y));
    EXPECT_NEAR(x, 0.25, 1e-6);
    EXPECT_NEAR(y, -0.125, 1e-6);
    EXPECT_FALSE(view.project(Vector3(0.0f, 0.0f, -1.0f), x, y));
}

TEST_F(Framed, SubjectBoxIsTheSpheresOutlineClippedToThePicture)
{
    SceneGeometry view(m_scene);
    const SceneGeometry::Box box = view.subjectBox(m_scene, {});
    ASSERT_TRUE(box.valid);
    // The outline of a unit sphere at distance 5 spans about +-0.2 (the sampled points lie on
    // the sphere, within its exact outline of +-1/sqrt(24)).
    EXPECT_NEAR(box.maxY, 0.2, 0.02);
    EXPECT_NEAR(box.minY, -0.2, 0.02);
    EXPECT_LE(box.maxY, 1.0 / std::sqrt(24.0) + 1e-6);
    EXPECT_NEAR(SceneGeometry::heightShare(box), box.height() / 0.8, 1e-12);

    // Moved close, the sphere overflows the picture: the box stops at its edges.
    m_scene.camera().setPosition(Vector3(0.0f, 0.0f, 3.5f));
    const SceneGeometry::Box close = SceneGeometry(m_scene).subjectBox(m_scene, {});
    EXPECT_DOUBLE_EQ(close.minY, -SceneGeometry::kHalfHeight);
    EXPECT_DOUBLE_EQ(close.maxY, SceneGeometry::kHalfHeight);
    EXPECT_DOUBLE_EQ(SceneGeometry::heightShare(close), 1.0);
}

TEST_F(Framed, OnlyLightsInViewAndUnhiddenGetAGlow)
{
    addLight(Vector3(0.0f, 0.0f, 10.0f)); // straight behind the sphere: hidden
    addLight(Vector3(1.5f, 0.0f, 5.0f));  // beside it, in view: distance sqrt(27.25)
    addLight(Vector3(10.0f, 0.0f, 5.0f)); // off to the side, out of the picture
    addLight(Vector3(0.0f, 0.0f, -3.0f)); // behind the camera
    const std::vector<SceneGeometry::Glow> glows = SceneGeometry(m_scene).visibleGlows(m_scene);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_NEAR(glows[0].x, 0.3, 1e-6);
    EXPECT_NEAR(glows[0].y, 0.0, 1e-6);
    // The bright part of the glow: the quad's half side, 0.6 view units per unit of intensity
    // over the distance, times the share of it the glow image's bright part reaches.
    EXPECT_NEAR(glows[0].radius, 0.6 * SceneGeometry::glowBrightReach() / std::sqrt(27.25), 1e-6);
}

// The glow image's bright part ends where its middle row first falls below a fifth of the
// centre's brightness; the hot spot reaches about a third of the half side.
TEST(GlowImage, BrightReachEndsAtTheFirstTexelBelowAFifthOfThePeak)
{
    ImageTexture glow;
    ASSERT_EQ(glow.loadTGA("lightflare.tga"), 1);
    const int width = glow.width();
    const uint32_t* row = glow.pixels() + static_cast<size_t>(glow.height() / 2) * width;
    auto brightness = [](uint32_t t)
    {
        return (t & 0xFF) + ((t >> 8) & 0xFF) + ((t >> 16) & 0xFF);
    };
    const uint32_t peak = brightness(row[width / 2]);
    const double halfSide = 0.5 * (width - 1);
    const double reach = SceneGeometry::glowBrightReach();
    EXPECT_GT(reach, 0.2);
    EXPECT_LT(reach, 0.45);
    const int end = static_cast<int>(std::lround(halfSide + reach * halfSide));
    ASSERT_GT(end, width / 2);
    ASSERT_LT(end, width);
    EXPECT_LT(5 * brightness(row[end]), peak);
    for (int x = width / 2; x < end; ++x)
        EXPECT_GE(5 * brightness(row[x]), peak) << "x = " << x;
}

TEST_F(Framed, GlowOverCoreNeedsTheGlowToReachTheMiddleOfTheBox)
{
    SceneGeometry::Box box{true, -0.2, 0.2, -0.2, 0.2}; // core: -0.1..0.1 both ways
    EXPECT_TRUE(SceneGeometry::glowOverCore(box, {{0.0, 0.0, 0.01}}));
    EXPECT_TRUE(SceneGeometry::glowOverCore(box, {{0.25, 0.0, 0.16}}));  // reaches x = 0.09
    EXPECT_FALSE(SceneGeometry::glowOverCore(box, {{0.25, 0.0, 0.14}})); // stops at x = 0.11
    EXPECT_FALSE(SceneGeometry::glowOverCore(box, {{0.2, 0.2, 0.14}}));  // corner 0.141 away
    EXPECT_FALSE(SceneGeometry::glowOverCore(box, {}));
    EXPECT_FALSE(SceneGeometry::glowOverCore(SceneGeometry::Box{}, {{0.0, 0.0, 1.0}}));
}

} // namespace
