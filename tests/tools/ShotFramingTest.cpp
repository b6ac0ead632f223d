// How a shot frames its subject: where the flares' ghost rings fall, whether the subject lies
// whole and centred, and whether a part of the world is seen or hidden behind another.
#include <gtest/gtest.h>

#include <vector>

#include "tests/raytracer/SceneTestSupport.h"
#include "tests/support/SphereAhead.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotFraming.h"

namespace
{

// The sphere ahead, with what these tests add to it.
class Shot : public SphereAhead
{
protected:
    std::vector<ShotFraming::Disc> ringsOfLight(Vector3 position)
    {
        m_scene.addLight(newLight(position, Vector3(1, 1, 1), 1.0f));
        return ShotFraming::ghostRings(SceneGeometry(m_scene).visibleGlows(m_scene));
    }
};

TEST_F(Shot, GhostsLieOnTheLineThroughTheCentreAndTheLastIsTheBigRing)
{
    // A light at view (0.4, -0.2), beside the sphere.
    const std::vector<ShotFraming::Disc> rings = ringsOfLight(Vector3(2.0f, -1.0f, 5.0f));
    ASSERT_EQ(rings.size(), 5u);
    const double reach = ShotFraming::ghostRingReach();
    const double along[5] = {0.6, 0.2, -0.2, -0.6, -1.0};
    const double halfSide[5] = {0.05, 0.025, 0.5 / 12.0, 0.025, 0.5 / 3.0};
    for (int g = 0; g < 5; ++g)
    {
        SCOPED_TRACE(g);
        EXPECT_NEAR(rings[g].x, along[g] * 0.4, 1e-6);
        EXPECT_NEAR(rings[g].y, along[g] * -0.2, 1e-6);
        EXPECT_NEAR(rings[g].radius, reach * halfSide[g], 1e-9);
    }
    // The big ring sits across the centre from the light, in the picture.
    EXPECT_TRUE(ShotFraming::bigRingInPicture(rings));
}

// The ghost image is a ring: bright near its rim, dark at the corners, dim inside.
TEST(GhostImage, RingReachesMostOfTheHalfSide)
{
    const double reach = ShotFraming::ghostRingReach();
    EXPECT_GT(reach, 0.6);
    EXPECT_LT(reach, 1.0);
}

TEST_F(Shot, RingsOverTheSubjectOnlyWhereTheyTouchItsBox)
{
    SceneGeometry view(m_scene);
    const SceneGeometry::Box box = view.subjectBox(m_scene, {}); // about +-0.2 both ways
    const double r = 0.05;
    struct Case
    {
        double x, y;
        bool over;
    } cases[] = {{0.0, 0.0, true}, {0.24, 0.0, true}, {0.26, 0.0, false}, {0.22, 0.22, true}, {0.25, 0.25, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ShotFraming::overBox({{c.x, c.y, r}}, box), c.over);
    }
    EXPECT_FALSE(ShotFraming::overBox({{0.0, 0.0, r}}, SceneGeometry::Box{}));
}

TEST_F(Shot, BigRingOutOfThePictureWithoutAFlareOrPastTheEdge)
{
    EXPECT_FALSE(ShotFraming::bigRingInPicture({}));
    // Only the fifth disc of a chain counts: small ghosts in the picture do not.
    std::vector<ShotFraming::Disc> chain(5, ShotFraming::Disc{0.0, 0.0, 0.01});
    chain[4] = {0.7, 0.0, 0.1};
    EXPECT_FALSE(ShotFraming::bigRingInPicture(chain));
    chain[4] = {0.55, 0.0, 0.1};
    EXPECT_TRUE(ShotFraming::bigRingInPicture(chain));
}

TEST(ShotBox, WholeAndCentredNeedsTheOutlineInsideAndItsCentreInTheMiddleThird)
{
    struct Case
    {
        SceneGeometry::Box box;
        bool centred;
    } cases[] = {
        {{true, -0.3, 0.3, -0.2, 0.2}, true},   // centred, whole
        {{true, -0.1, 0.4, -0.2, 0.2}, true},   // centre at 0.15: in the middle third
        {{true, 0.0, 0.4, -0.2, 0.2}, false},   // centre at 0.2: in the right third
        {{true, -0.6, 0.4, -0.2, 0.2}, false},  // cut by the left edge
        {{true, -0.3, 0.3, -0.45, 0.2}, false}, // cut by the top edge
        {{false, 0, 0, 0, 0}, false},           // nothing seen
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.box.minX);
        EXPECT_EQ(ShotFraming::wholeAndCentred(c.box), c.centred);
    }
    EXPECT_NEAR(ShotFraming::widthShare({true, -0.1, 0.2, 0, 0.1}), 0.3, 1e-12);
    EXPECT_EQ(ShotFraming::widthShare({}), 0.0);
}

TEST_F(Shot, APartIsSeenUnlessAnotherPrimitiveStandsBeforeIt)
{
    // A small sphere behind the big one, then moved beside it.
    m_scene.addSphere(newSphere(Vector3(0.0f, 0.0f, 8.0f), 0.2f, plainMaterial(Vector3(1, 1, 1))));
    EXPECT_FALSE(ShotFraming::seen(m_scene, SceneGeometry(m_scene), {1}));
    // Listed with it, the big sphere no longer hides it: parts of one body do not hide each other.
    EXPECT_TRUE(ShotFraming::seen(m_scene, SceneGeometry(m_scene), {1, 0}));
    m_scene.camera().setPosition(Vector3(3.0f, 0.0f, 0.0f));
    m_scene.camera().setOrientation(Quaternion());
    // From x = 3 looking along +z the small sphere at x = 0 shows at -3/8, inside the picture, and
    // the sight line passes the big sphere.
    EXPECT_TRUE(ShotFraming::seen(m_scene, SceneGeometry(m_scene), {1}));
    // Out of the picture: not seen.
    m_scene.camera().setPosition(Vector3(6.0f, 0.0f, 0.0f));
    EXPECT_FALSE(ShotFraming::seen(m_scene, SceneGeometry(m_scene), {1}));
}

} // namespace
