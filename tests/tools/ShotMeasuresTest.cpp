// The shot measures quorvinal-artcheck adds to the framing: where the subject's centre stands
// (the middle 40 %, a third), its headroom, the flares' brief blackouts and flashes, and how many
// set-ups a flight holds and how much of it repeats.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/artcheck/FlareFlicker.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotFraming.h"
#include "tools/artcheck/ViewVariety.h"

namespace
{

using Box = SceneGeometry::Box;
using Sight = SceneGeometry::Sight;

TEST(ShotPlace, CentreInTheMiddleOnAThirdWholeAndWithHeadroom)
{
    struct Case
    {
        const char* what;
        Box box;
        bool whole, middle, third, headroom;
    } cases[] = {
        {"centred", {true, -0.1, 0.1, -0.1, 0.1}, true, true, false, true},
        {"at the middle's right edge, near the third", {true, 0.1, 0.3, -0.1, 0.1}, true, true, true, true},
        {"past it, on the right third", {true, 0.12, 0.32, -0.1, 0.1}, true, false, true, true},
        {"on the left third, low", {true, -0.27, -0.07, 0.0, 0.36}, true, false, false, true},
        {"too high for the middle", {true, -0.1, 0.1, -0.4, 0.0}, true, false, false, false},
        {"top just under the edge", {true, -0.1, 0.1, -0.37, 0.2}, true, true, false, false},
        {"top with headroom", {true, -0.1, 0.1, -0.35, 0.2}, true, true, false, true},
        {"cut by the right edge", {true, 0.0, 0.55, -0.1, 0.1}, false, false, false, true},
        {"past the right third", {true, 0.2, 0.4, -0.1, 0.1}, true, false, false, true},
        {"nothing", {}, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShotFraming::whole(c.box), c.whole);
        EXPECT_EQ(ShotFraming::centredIn(c.box), c.middle);
        EXPECT_EQ(ShotFraming::onThird(c.box), c.third);
        EXPECT_EQ(ShotFraming::hasHeadroom(c.box), c.headroom);
    }
}

// A light's sight every 10 ms, given as runs of (sight, ms).
struct Run
{
    Sight sight;
    int32_t ms;
};

FlareFlicker flickerOf(std::initializer_list<Run> runs)
{
    FlareFlicker flicker(1);
    int32_t t = 0;
    for (const Run& r : runs)
    {
        for (int32_t end = t + r.ms; t < end; t += 10)
            flicker.add(0, t, r.sight);
    }
    return flicker;
}

TEST(FlareFlicker, BriefDropsAndShowsCountOnlyBetweenTwoStretchesOfTheOther)
{
    // The classic Music: the light passes behind a stem for 30 ms.
    FlareFlicker blackout = flickerOf({{Sight::Seen, 500}, {Sight::Hidden, 30}, {Sight::Seen, 500}});
    ASSERT_EQ(blackout.events().size(), 1u);
    EXPECT_TRUE(blackout.events()[0].blackout);
    EXPECT_EQ(blackout.events()[0].from, 500);
    EXPECT_EQ(blackout.events()[0].to, 530);
    EXPECT_EQ(blackout.blackouts(), 1);
    EXPECT_EQ(blackout.flashes(), 0);

    FlareFlicker flash = flickerOf({{Sight::Hidden, 300}, {Sight::Seen, 90}, {Sight::Hidden, 300}});
    EXPECT_EQ(flash.blackouts(), 0);
    EXPECT_EQ(flash.flashes(), 1);

    // Hidden for 100 ms is a light going behind something, not a flicker; leaving the picture
    // briefly is not one either, nor a brief stretch at the start.
    EXPECT_TRUE(flickerOf({{Sight::Seen, 500}, {Sight::Hidden, 100}, {Sight::Seen, 500}}).events().empty());
    EXPECT_TRUE(flickerOf({{Sight::Seen, 500}, {Sight::OutOfPicture, 30}, {Sight::Seen, 500}}).events().empty());
    EXPECT_TRUE(flickerOf({{Sight::Hidden, 30}, {Sight::Seen, 500}}).events().empty());
    // Hidden briefly, then out of the picture: no blackout.
    EXPECT_TRUE(flickerOf({{Sight::Seen, 500}, {Sight::Hidden, 30}, {Sight::OutOfPicture, 500}}).events().empty());
}

// A camera round the origin at azimuth a (degrees), elevation e and distance d, looking at it.
void addView(ViewVariety& variety, int32_t t, double a, double e, double d)
{
    const double k = 3.141592653589793 / 180.0;
    const Vector3 eye(static_cast<float>(d * std::cos(e * k) * std::sin(a * k)),
                      static_cast<float>(-d * std::sin(e * k)),
                      static_cast<float>(-d * std::cos(e * k) * std::cos(a * k)));
    variety.add(t, eye, eye.scaled(-1.0f / std::sqrt(eye.dot(eye))), Vector3(0.0f, 0.0f, 0.0f));
}

TEST(ViewVariety, CountsTheSetUpsHeldAndTheViewsSeenAgain)
{
    // Held 10 s in front, 10 s from the side, passing 2 s through the cell between, then 10 s
    // from above: three set-ups, none repeated.
    ViewVariety varied;
    int32_t t = 0;
    for (int i = 0; i < 10; ++i, t += 1000)
        addView(varied, t, 10.0 + i, 10.0, 4.0);
    for (int i = 0; i < 2; ++i, t += 1000)
        addView(varied, t, 60.0, 10.0, 4.0);
    for (int i = 0; i < 10; ++i, t += 1000)
        addView(varied, t, 100.0 + i, 10.0, 4.0);
    for (int i = 0; i < 10; ++i, t += 1000)
        addView(varied, t, 100.0, 70.0, 4.0);
    EXPECT_EQ(varied.setUps(), 3);
    EXPECT_EQ(varied.repeated(), 0.0);

    // The same 20 s flight twice: one set-up, its second half seen before.
    ViewVariety looped;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 20; ++i)
            addView(looped, (pass * 20 + i) * 1000, 10.0 + i, 10.0, 4.0);
    }
    EXPECT_EQ(looped.setUps(), 1);
    EXPECT_NEAR(looped.repeated(), 0.5, 1e-9);

    // Moving closer by more than the distance step makes a new set-up.
    ViewVariety closer;
    for (int i = 0; i < 10; ++i)
        addView(closer, i * 1000, 10.0, 10.0, 8.0);
    for (int i = 10; i < 20; ++i)
        addView(closer, i * 1000, 10.0, 10.0, 3.0);
    EXPECT_EQ(closer.setUps(), 2);
}

} // namespace
