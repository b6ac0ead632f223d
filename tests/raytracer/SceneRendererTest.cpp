#include <gtest/gtest.h>

#include <vector>

#include "geometry/CameraOverride.h"
#include "tests/raytracer/SceneTestSupport.h"

namespace
{

// An empty world with one white light 3 units ahead of the camera (in view, so its flare and
// five ghosts are drawn) or 3 units behind it (out of view: nothing).
class OneLight : public OpenScene
{
public:
    explicit OneLight(float z) { addLight(newLight(Vector3(0.0f, 0.0f, z), Vector3(1.0f, 1.0f, 1.0f), 1.0f)); }
};

// Takes the camera over: puts it at a place of its own, turned a quarter about y, and notes
// the scene index it was told.
class RecordingOverride : public CameraOverride
{
public:
    void place(Transform& camera, int sceneIndex) override
    {
        indices.push_back(sceneIndex);
        const float h = 0.70710678f;
        camera.setOrientation(Quaternion(h, 0.0f, h, 0.0f));
        camera.setPosition(Vector3(4.0f, 5.0f, 6.0f));
    }
    float viewZoom() const override { return 0.5f; }

    std::vector<int> indices;
};

} // namespace

// The settings are read at every frame, from the value the renderer was given: flares drawn,
// then left out, then drawn again, with no call to the renderer in between.
TEST(SceneRenderer, ReadsTheSettingsAtEveryFrame)
{
    QuadRecordingDisplay display;
    display.configure(64, 48, 0.8f, 32, false);
    OneLight scene(3.0f);
    SceneFrames frames;
    for (bool flares : {true, false, true})
    {
        frames.settings.lensFlares = flares;
        display.textured.clear();
        frames.renderer.render(display, scene, 0);
        EXPECT_EQ(display.textured.size(), flares ? 6u : 0u) << flares;
    }
}

// The override places the camera after the scene's update, told the index the frame was
// drawn with; the frame is traced from its pose and at its zoom.
TEST(SceneRenderer, TheCameraOverrideIsToldTheScenesIndexAndItsPoseIsTraced)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    OpenScene scene;
    SceneFrames frames;
    RecordingOverride override;
    frames.renderer.setCameraOverride(&override);
    frames.renderer.render(display, scene, 0, 3);
    frames.renderer.render(display, scene, 40);
    EXPECT_EQ(override.indices, (std::vector<int>{3, SceneRenderer::kNoIndex}));
    EXPECT_EQ(scene.camera().getPosition().x, 4.0f);
    EXPECT_NEAR(frames.renderer.cameraMatrix().m[2], -1.0f, 1e-6f); // looking along world -x
    EXPECT_EQ(frames.tracer().viewZoom(), 0.5f);

    frames.renderer.setCameraOverride(nullptr);
    frames.renderer.render(display, scene, 80);
    EXPECT_EQ(override.indices.size(), 2u);
}

// One renderer drawing several worlds: in the remastered look a world's first frame shows its
// flares as they are, as on a renderer of its own, even at the very time the world before it
// was drawn (whose light was out of view), where a flare would otherwise not move at all.
TEST(SceneRenderer, AnotherWorldsFlaresStartWhereTheyAre)
{
    const RendererSettings remastered{.look = RendererSettings::Look::Remastered};
    OneLight hidden(-3.0f);
    OneLight seen(3.0f);
    QuadRecordingDisplay shared;
    shared.configure(64, 48, 0.8f, 32, false);
    SceneFrames both(remastered);
    both.renderer.render(shared, hidden, 1000);
    EXPECT_TRUE(shared.textured.empty());
    both.renderer.render(shared, seen, 1000);

    QuadRecordingDisplay own;
    own.configure(64, 48, 0.8f, 32, false);
    SceneFrames alone(remastered);
    alone.renderer.render(own, seen, 1000);
    ASSERT_EQ(own.textured.size(), 6u);
    ASSERT_EQ(shared.textured.size(), own.textured.size());
    for (size_t i = 0; i < own.textured.size(); ++i)
    {
        EXPECT_EQ(shared.textured[i].x, own.textured[i].x) << i;
        EXPECT_TRUE(sameColour(shared.textured[i].tint, own.textured[i].tint)) << i;
    }
}
