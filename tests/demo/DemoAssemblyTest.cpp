/*
 * Checks how a DemoAssembly builds, configures, draws and tears down the demo's scenes. One test
 * passes in a factory of logging scenes and compares the whole log with the expected order of
 * construction, initialisation and destruction. Another looks scenes up by name and index and
 * changes the detail through the assembly. The last renders each scene both through the assembly's
 * timeline and alone, then compares the pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/TimelineSchedule.h"
#include "display/ImageDisplay.h"
#include "raytracer/Scene.h"
#include "tests/support/CallRecordingDisplay.h"
#include "tests/support/MessageRecorder.h"

namespace
{

// A scene that notes its construction, initialisation and destruction, and whether the credits
// were already gone when it was destroyed.
class NotingScene : public Scene
{
public:
    // The assembly pointer is held by reference, so a scene sees the value the test assigns later,
    // not the one at construction; the log and the pointer must both outlive the scene.
    NotingScene(int32_t k, std::vector<std::string>& log, const DemoAssembly*& assembly)
        : m_k(k), m_log(log), m_assembly(assembly)
    {
        m_log.push_back("make " + std::to_string(k));
    }
    ~NotingScene() override
    {
        // With the pointer null this reads as "before credits", so a scene destroyed while no
        // assembly is watched fails the comparison too.
        const bool creditsGone = m_assembly != nullptr && m_assembly->credits() == nullptr;
        m_log.push_back("destroy " + std::to_string(m_k) + (creditsGone ? " after credits" : " before credits"));
    }
    void init(RendererSettings::Look look) override
    {
        m_log.push_back("init " + std::to_string(m_k) +
                        (look == RendererSettings::Look::Remastered ? " remastered" : ""));
    }

private:
    int32_t m_k;
    std::vector<std::string>& m_log;
    const DemoAssembly*& m_assembly;
};

TEST(DemoAssembly, ScenesAreMadeInPlayOrderForTheLookAndDestroyedInReverseAfterTheCredits)
{
    std::vector<std::string> log;
    const DemoAssembly* watched = nullptr;
    CallRecordingDisplay display(640, 480);
    RendererSettings settings{.finestBlockPixels = 2,
                              .firstBlockPixels = 16,
                              .lensFlares = false,
                              .look = RendererSettings::Look::Remastered};
    {
        DemoAssembly demo(display, settings, {},
                          [&](int32_t k) { return std::make_unique<NotingScene>(k, log, watched); });
        // The address exists only once the constructor is done; the scenes read it through their
        // reference when they are destroyed.
        watched = &demo;
        ASSERT_TRUE(demo.createFonts());
        demo.createWorld();
        for (int32_t k = 0; k < DemoAssembly::kSceneCount; ++k)
            ASSERT_NE(demo.scene(k), nullptr);
        // The scenes' frames are drawn with the settings the assembly was given.
        const RendererSettings& drawn = demo.sceneRenderer().settings();
        EXPECT_EQ(drawn.finestBlockPixels, 2);
        EXPECT_EQ(drawn.firstBlockPixels, 16);
        EXPECT_FALSE(drawn.lensFlares);
        EXPECT_TRUE(drawn.remastered());
        ASSERT_NE(demo.credits(), nullptr);
        EXPECT_EQ(demo.credits()->speed(), 0.7f);
        EXPECT_EQ(demo.credits()->font(), demo.fonts().creditsFont());
        EXPECT_EQ(demo.credits()->lineSpacing(), demo.fonts().size[DemoFonts::Credits]);
        // Released while the pointer is still set, since the scenes' destructors ask the assembly
        // for its credits. A scene left over for the assembly's own destructor would log "before
        // credits".
        demo.release();
        watched = nullptr;
    }
    // All six scenes are made before the first is initialised, and destruction runs from 5 down to
    // 0.
    const std::vector<std::string> expected = {
        "make 0",
        "make 1",
        "make 2",
        "make 3",
        "make 4",
        "make 5",
        "init 0 remastered",
        "init 1 remastered",
        "init 2 remastered",
        "init 3 remastered",
        "init 4 remastered",
        "init 5 remastered",
        "destroy 5 after credits",
        "destroy 4 after credits",
        "destroy 3 after credits",
        "destroy 2 after credits",
        "destroy 1 after credits",
        "destroy 0 after credits",
    };
    EXPECT_EQ(log, expected);
}

TEST(DemoAssembly, ScenesByNameAndDetailSettings)
{
    for (int32_t k = 0; k < DemoAssembly::kSceneCount; ++k)
    {
        EXPECT_EQ(DemoScenes::index(DemoScenes::kNames[k]), k);
        EXPECT_NE(DemoScenes::make(k), nullptr);
    }
    EXPECT_EQ(DemoScenes::index("Candy"), -1);
    EXPECT_EQ(DemoScenes::index(""), -1);
    // Valid indices run from 0 to 5, so 6 and -1 are the nearest values outside on either side.
    EXPECT_EQ(DemoScenes::make(6), nullptr);
    EXPECT_EQ(DemoScenes::make(-1), nullptr);

    // Only the dialog's detail sizes change the detail.
    CallRecordingDisplay display(64, 48);
    RendererSettings settings{.finestBlockPixels = 2};
    DemoAssembly demo(display, settings);
    demo.createWorld();
    // 4 comes last because it is the one accepted value: 0, 3, 16 and -1 must each leave the
    // detail at the initial 2, which would no longer hold after a change to 4.
    for (int32_t pixels : {0, 3, 16, -1, 4})
    {
        demo.setDetail(pixels);
        EXPECT_EQ(demo.detail(), pixels == 4 ? 4 : 2) << pixels;
        // The scenes' next frames are drawn at it.
        EXPECT_EQ(demo.sceneRenderer().settings().finestBlockPixels, demo.detail()) << pixels;
        // The change is the owner's value: the assembly keeps no copy of its own.
        EXPECT_EQ(settings.finestBlockPixels, demo.detail()) << pixels;
        // Compares addresses, not values: an equal copy would fail.
        EXPECT_EQ(&demo.sceneRenderer().settings(), &settings);
    }
}

// A scene drawn on its own (as the contact sheets draw it) is the demo's frame at the same scene
// time, byte for byte, away from fades and overlays: both come from the one assembly.
TEST(DemoAssembly, AStandaloneSceneFrameEqualsTheTimelineFrame)
{
    constexpr int32_t kWidth = 160;
    constexpr int32_t kHeight = 120;
    RendererSettings settings; // "1 x 1 (Best quality)", lens flares

    ImageDisplay timelineDisplay;
    timelineDisplay.configure(kWidth, kHeight, 0.8f, 32, false);
    ASSERT_TRUE(timelineDisplay.createWindow());
    DemoAssembly demo(timelineDisplay, settings);
    ASSERT_TRUE(demo.createFonts());
    demo.createWorld();

    // Configured exactly like the timeline's display, as any difference in size or the other
    // arguments could change the bytes.
    ImageDisplay sceneDisplay;
    sceneDisplay.configure(kWidth, kHeight, 0.8f, 32, false);
    ASSERT_TRUE(sceneDisplay.createWindow());

    // Three bytes per pixel: 160 x 120 x 3 = 57600 in each buffer.
    std::vector<uint8_t> a(kWidth * kHeight * 3);
    std::vector<uint8_t> b(kWidth * kHeight * 3);
    for (int32_t k = 0; k < DemoAssembly::kSceneCount; ++k)
    {
        // Scene and renderer are new for each index, so the standalone frames owe nothing to the
        // scenes drawn before, while the assembly keeps its own throughout.
        std::unique_ptr<Scene> scene = DemoScenes::make(k);
        SceneRenderer renderer(settings);
        scene->init(settings.look);
        for (int32_t s : {2000, 17500})
        {
            // The timeline takes demo time and the renderer scene time, so the scene's start is
            // added here and left out below.
            demo.drawFrame(TimelineSchedule::sceneStart(k) + s);
            timelineDisplay.readRgb(a.data());
            // The display is reused, so it still holds the previous standalone frame until it is
            // cleared.
            sceneDisplay.clear(Vector3(0.0f, 0.0f, 0.0f));
            renderer.render(sceneDisplay, *scene, s);
            sceneDisplay.readRgb(b.data());
            // Comparing inside EXPECT_TRUE makes a failure report the scene and time instead of
            // listing buffer elements.
            EXPECT_TRUE(a == b) << DemoScenes::kNames[k] << " at " << s << " ms";
        }
    }
}

} // namespace
