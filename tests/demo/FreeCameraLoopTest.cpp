#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "raytracer/AnatomyOverlay.h"
#include "demo/DemoAssembly.h"
#include "demo/MainLoop.h"
#include "demo/TimelineSchedule.h"
#include "demo/ViewerControls.h"
#include "raytracer/FrameRenderer.h"
#include "raytracer/Scene.h"
#include "tests/scenes/SceneProbe.h"
#include "tests/support/CallRecordingDisplay.h"
#include "tests/support/KeyScriptPlatform.h"

namespace
{

using S = TimelineSchedule;
using Op = CallRecordingDisplay::Op;

constexpr uint32_t kStep = 40;
constexpr int32_t kScene = 2; // Music

struct Shown
{
    int32_t t;
    Vector3 camera;  // where the frame was traced from
    Vector3 path;    // where the scene's path has the camera at t
    size_t callsEnd; // the display's calls up to the end of this frame
};

float distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a.minus(b);
    return std::sqrt(d.dot(d));
}

// The viewer's C lets go of the path, W flies on while held, the pointer is held meanwhile; C
// again lands back on the path, after which every frame is traced from the path's own pose at
// its time again; then B shows the blocks over the frames.
TEST(FreeCameraLoop, FliesLandsOnThePathAtItsTimeAndShowsTheBlocks)
{
    CallRecordingDisplay display(160, 120);
    RendererSettings settings{.finestBlockPixels = 4, .lensFlares = false};
    DemoAssembly demo(display, settings);
    ASSERT_TRUE(demo.createFonts());
    demo.createWorld();
    std::unique_ptr<Scene> reference = probe::makeScene("music");
    ASSERT_TRUE(reference);

    const int32_t takeOff = 2, land = 14, blocks = 44, quit = 50;
    KeyScriptPlatform platform(kStep, {{takeOff, ViewerKey::C}, {land, ViewerKey::C}, {blocks, ViewerKey::B}}, quit);
    for (int32_t poll = 0; poll < quit; ++poll)
        platform.flight.push_back(FlightInput{poll >= 3 && poll < land ? FlightInput::kForward : 0u, 0, 0, 0});
    std::vector<Shown> shown;
    platform.onFrame = [&](int32_t t)
    {
        reference->update(t - S::sceneStart(kScene));
        shown.push_back(
            {t, demo.scene(kScene)->camera().getPosition(), reference->camera().getPosition(), display.calls.size()});
    };
    ViewerControls viewer(nullptr, nullptr, false);
    MainLoop loop(demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer);
    loop.run(S::sceneStart(kScene) + 2000);
    ASSERT_EQ(static_cast<int32_t>(shown.size()), quit);

    // On the path until C; the first free frame is still where the path was.
    for (int32_t i = 0; i < takeOff; ++i)
        EXPECT_LT(distance(shown[i].camera, shown[i].path), 1e-6f) << "frame " << i;
    const Vector3 grabbed = shown[takeOff].camera;
    EXPECT_LT(distance(grabbed, shown[takeOff].path), 1e-6f);
    // W moves it on, a step a frame, away from where the path goes.
    float last = 0.0f;
    for (int32_t i = takeOff + 2; i < land; ++i)
    {
        const float d = distance(shown[i].camera, grabbed);
        EXPECT_GT(d, last) << "frame " << i;
        last = d;
    }
    EXPECT_GT(distance(shown[land - 1].camera, shown[land - 1].path), 0.01f);
    // Landed within the landing time, and from then on exactly the path's pose at each time.
    const int32_t landed = land + FreeCamera::kLandingMs / static_cast<int32_t>(kStep) + 1;
    ASSERT_LT(landed, blocks);
    EXPECT_GT(distance(shown[land + 2].camera, shown[land + 2].path), 0.0f) << "easing, not jumping";
    for (int32_t i = landed; i < quit; ++i)
    {
        EXPECT_EQ(shown[i].t, shown[landed].t + (i - landed) * static_cast<int32_t>(kStep));
        EXPECT_LT(distance(shown[i].camera, shown[i].path), 1e-6f) << "frame " << i;
    }
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));

    // The blocks' outlines: over the frames after B only, a dimmed picture and two edges a block.
    const auto dimmed = [&](int32_t i)
    {
        for (size_t c = i == 0 ? 0 : shown[i - 1].callsEnd; c < shown[i].callsEnd; ++c)
            if (display.calls[c].op == Op::Fade && display.calls[c].opacity == AnatomyOverlay::kBlocksShade)
                return true;
        return false;
    };
    for (int32_t i = 0; i < quit; ++i)
        EXPECT_EQ(dimmed(i), i >= blocks) << "frame " << i;
    EXPECT_EQ(viewer.anatomyMode(), AnatomyOverlay::Mode::Blocks);
    EXPECT_TRUE(demo.renderer().keepsAnatomy());
}

} // namespace
