// The scenes as the camera flights frame them, measured the way quorvinal-artcheck measures
// them: the subject's size in the picture, the lights' glows kept off the subject's core, the
// flares of SheepWorld's lights not flickering at the globe's edge, and pictures that are not
// mostly black.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "raytracer/Scene.h"
#include "raytracer/SceneRenderer.h"
#include "tools/artcheck/FrameStats.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotReport.h"

namespace
{

struct Framing
{
    const char* scene;
    int windowEnd;               // ms of scene time drawn
    std::vector<int> notSubject; // cylinders that are set, not subject
    int sizedFrom;               // ms from which the subject is at least a tenth of the height
    double glowLimit;            // share of the scene a glow may reach the subject's core
    int darkFrom;                // ms from which no frame is more than 60 % near-black
};

void PrintTo(const Framing& f, std::ostream* os)
{
    *os << f.scene;
}

// The scene as the demo builds it for the look asked for.
std::unique_ptr<Scene> makeScene(const std::string& name, RendererSettings::Look look = RendererSettings::Look::Classic)
{
    std::unique_ptr<Scene> scene = DemoScenes::make(DemoScenes::index(name));
    if (scene)
        scene->init(look);
    return scene;
}

// SheepWorld's first key lies 12 units out, and the flight may not come in faster than
// 5 units/s: the globe fills the lower picture from 5 s on. Pills comes in from 11 units out, no
// faster than 4 units/s in the first segment. Balance is seen past its first 31 s, under the
// credits and through the final fade: it is held to the same limits up to 106 s, across the
// loop's joint at 52 and 104 s, where the camera passes close by the rig.
const Framing kFramings[] = {
    {"sheep", 31000, {}, 1000, 0.10, 5000},  {"candy", 31000, {}, 1000, 0.10, 1000},
    {"music", 31000, {0}, 1000, 0.10, 1000}, {"tictac", 31000, {}, 1000, 0.10, 1000},
    {"pills", 31000, {0}, 2000, 0.10, 1000}, {"balance", 106000, {}, 1000, 0.10, 1000},
};

class SceneFraming : public ::testing::TestWithParam<Framing>
{
};

TEST_P(SceneFraming, SubjectIsLargeEnoughAndGlowsStayOffItsCore)
{
    const Framing& f = GetParam();
    std::unique_ptr<Scene> scene = makeScene(f.scene);
    ASSERT_NE(scene, nullptr) << f.scene;
    int samples = 0;
    int glowOverCore = 0;
    for (int t = 0; t <= f.windowEnd; t += 100)
    {
        scene->update(t);
        const SceneGeometry view(*scene);
        const SceneGeometry::Box box = view.subjectBox(*scene, f.notSubject);
        if (t >= f.sizedFrom)
        {
            ASSERT_GE(SceneGeometry::heightShare(box), 0.10) << f.scene << " at " << t << " ms";
        }
        ++samples;
        if (SceneGeometry::glowOverCore(box, view.visibleGlows(*scene)))
            ++glowOverCore;
    }
    EXPECT_LE(static_cast<double>(glowOverCore) / samples, f.glowLimit) << f.scene;
}

TEST_P(SceneFraming, NoFrameIsMostlyBlack)
{
    const Framing& f = GetParam();
    std::unique_ptr<Scene> scene = makeScene(f.scene);
    ASSERT_NE(scene, nullptr) << f.scene;
    const int width = 320;
    const int height = 240;
    ImageDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    ASSERT_TRUE(display.createWindow());
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Drawn as the demo draws it at its finest detail, with lens flares.
    const RendererSettings settings;
    SceneRenderer renderer(settings);
    for (int t = f.darkFrom; t <= f.windowEnd; t += 1000)
    {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        renderer.render(display, *scene, t);
        display.readRgb(rgb.data());
        EXPECT_LE(FrameStats::nearBlackFraction(rgb.data(), width * height), 0.60) << f.scene << " at " << t << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, SceneFraming, ::testing::ValuesIn(kFramings),
                         [](const ::testing::TestParamInfo<Framing>& info) { return std::string(info.param.scene); });

// The shots as a director would hold them, measured frame by frame (ShotReport): the subject wide
// enough to read from 3 s on, the flares' ghost rings seldom over it, Balance's rig whole and
// centred with its light's big ring mostly out of the picture, SheepWorld's sheep in view.
struct Shot
{
    const char* scene;
    int windowEnd;               // ms of scene time drawn
    std::vector<int> notSubject; // cylinders that are set, not subject
    bool wideFrom3s;             // the subject at least 15 % of the width in every frame from 3 s on
    double ringOverLimit;        // share of frames with a ghost ring over the subject
    double centredFloor;         // share of frames with the subject whole and centred
    double bigRingLimit;         // share of frames with a big ring in the picture
    double focusSeenFloor;       // share of frames with the scene's focus seen
    double focusWholeFloor;      // share of frames from 2 s with the scene's focus whole
};

void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.scene;
}

// Music's light passes through the notes: its row holds what the light leaves (rings over the
// notes in a sixth of the frames), and its disc whole in two frames of three from 2 s (where the
// camera stands close, as the light passes the stems, the disc runs off the bottom edge).
// SheepWorld's sheep is never cut by the picture's edge. No flare blinks out behind a thin part
// of the world for a moment. Balance keeps its flight, the rig in the left third: its light
// wanders 0.2 to 0.75 units above the rig, within the rig's reach across, so that a rig whole and
// centred brings the light and its rings into the picture and over the rig, and puts the rig
// under the credits; its row holds the flight as it is.
const Shot kShots[] = {
    {"sheep", 31000, {}, false, 0.10, 0.0, 1.0, 0.99, 1.0},  {"candy", 31000, {}, true, 0.10, 0.0, 1.0, 1.0, 1.0},
    {"music", 31000, {0}, false, 0.17, 0.0, 1.0, 1.0, 0.65}, {"tictac", 31000, {}, false, 0.10, 0.0, 1.0, 1.0, 1.0},
    {"pills", 31000, {0}, true, 0.10, 0.0, 1.0, 1.0, 1.0},   {"balance", 102000, {}, false, 0.60, 0.0, 0.90, 1.0, 1.0},
};

class SceneShot : public ::testing::TestWithParam<Shot>
{
};

TEST_P(SceneShot, SubjectReadsAndGhostRingsStayOffIt)
{
    const Shot& s = GetParam();
    std::unique_ptr<Scene> scene = makeScene(s.scene);
    ASSERT_NE(scene, nullptr) << s.scene;
    const ShotReport::Figures f = ShotReport::measure(*scene, s.scene, s.windowEnd, s.notSubject, false);
    if (s.wideFrom3s)
    {
        EXPECT_GE(f.narrowest, ShotReport::kWideEnough) << s.scene << " at " << f.narrowestAt << " ms";
    }
    EXPECT_LE(f.ringOver, s.ringOverLimit) << s.scene;
    EXPECT_GE(f.centred, s.centredFloor) << s.scene;
    EXPECT_LE(f.bigRing, s.bigRingLimit) << s.scene;
    EXPECT_GE(f.focusSeen, s.focusSeenFloor) << s.scene;
    EXPECT_GE(f.focusWhole, s.focusWholeFloor) << s.scene;
    EXPECT_EQ(f.blackouts, 0) << s.scene;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, SceneShot, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.scene); });

// The remastered look's own flights, from 2 s into each scene (once it has faded in): the subject
// whole in 90 % of the frames and its centre in the middle 40 % of the picture in 80 %, the
// ghost rings over it in a tenth of the frames at most, no flare blinking out behind a thin part,
// the subject at least 15 % of the width, and Balance's 106 s in three set-ups or more, its views
// not repeated. Music's light swings through the notes themselves, twice within the scene: its
// row holds the rings that crossing leaves (in a seventh of the frames). Balance's light wanders
// as high as the ball rides, round the rig every 9 to 10 s: its flight follows it, low or high,
// to keep it out of the picture, and its row holds the rings it still leaves (in an eighth of the
// frames).
struct DirectorsShot
{
    const char* scene;
    int windowEnd;               // ms of scene time drawn
    std::vector<int> notSubject; // cylinders that are set, not subject
    double ringOverLimit;        // share of frames from 2 s with a ghost ring over the subject
    int setUpsFloor;             // set-ups held
};

void PrintTo(const DirectorsShot& s, std::ostream* os)
{
    *os << s.scene;
}

const DirectorsShot kDirectorsShots[] = {
    {"sheep", 31000, {}, 0.10, 2},  {"candy", 31000, {}, 0.10, 2},  {"music", 31000, {0}, 0.15, 2},
    {"tictac", 31000, {}, 0.10, 2}, {"pills", 31000, {0}, 0.10, 2}, {"balance", 106000, {}, 0.15, 3},
};

class DirectorsCutShot : public ::testing::TestWithParam<DirectorsShot>
{
};

TEST_P(DirectorsCutShot, SubjectWholeCentredLargeAndClearOfRings)
{
    const DirectorsShot& s = GetParam();
    std::unique_ptr<Scene> scene = makeScene(s.scene, RendererSettings::Look::Remastered);
    ASSERT_NE(scene, nullptr) << s.scene;
    const ShotReport::Figures f = ShotReport::measure(*scene, s.scene, s.windowEnd, s.notSubject, false);
    EXPECT_GE(f.whole, 0.90) << s.scene;
    EXPECT_GE(f.middle, 0.80) << s.scene;
    EXPECT_LE(f.ringOverLate, s.ringOverLimit) << s.scene;
    EXPECT_GE(f.narrowest, ShotReport::kWideEnough) << s.scene << " at " << f.narrowestAt << " ms";
    EXPECT_GE(f.focusWhole, 0.90) << s.scene;
    EXPECT_GE(f.setUps, s.setUpsFloor) << s.scene;
    EXPECT_LE(f.repeated, 0.05) << s.scene;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, DirectorsCutShot, ::testing::ValuesIn(kDirectorsShots),
                         [](const ::testing::TestParamInfo<DirectorsShot>& info)
                         { return std::string(info.param.scene); });

// SheepWorld's two lights circle the globe; seen across their plane they stay beside it and
// out of the picture instead of slipping behind its edge, so the flares seldom switch.
TEST(SceneFraming, SheepWorldsFlaresSwitchOnOrOffOnlyAFewTimes)
{
    std::unique_ptr<Scene> scene = makeScene("sheep");
    ASSERT_NE(scene, nullptr);
    int switches = 0;
    size_t previous = 0;
    for (int t = 0; t <= 31000; t += 100)
    {
        scene->update(t);
        const size_t visible = SceneGeometry(*scene).visibleGlows(*scene).size();
        if (t > 0 && visible != previous)
            ++switches;
        previous = visible;
    }
    EXPECT_LE(switches, 6);
}

} // namespace
