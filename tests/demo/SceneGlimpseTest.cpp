#include <gtest/gtest.h>

#include <set>

#include "demo/SceneGlimpse.h"
#include "raytracer/SceneRenderer.h"
#include "tests/raytracer/SceneTestSupport.h"

TEST(SceneGlimpseTest, TracedInCoarseBlocksSplitOnceAlongOutlinesAndDimmed)
{
    // A screen white right of a vertical edge, black left of it, seen in a 64 x 48 picture.
    OpenScene scene;
    EdgeScreen* screen = new EdgeScreen();
    screen->m_edge = 0.05f;
    scene.addPrimitive(screen);
    RendererSettings own;
    own.finestBlockPixels = 1;
    own.supersample = 2;
    SceneRenderer renderer(own);
    QuadRecordingDisplay display;
    display.configure(64, 48, 0.8f, 32, false);
    display.clear(Vector3(0.0f, 0.0f, 0.0f));

    SceneGlimpse::draw(display, renderer, scene, 0, -1500);

    // Whole blocks away from the edge, blocks of kFinestPixels along it, nothing finer.
    const int32_t block = SceneGlimpse::kBlockPixels + 1, finest = SceneGlimpse::kFinestPixels + 1;
    std::set<int32_t> splitColumns;
    int32_t whole = 0;
    for (const QuadRecordingDisplay::Quad& q : display.gradients)
    {
        ASSERT_EQ(q.w, q.h);
        ASSERT_TRUE(q.w == block || q.w == finest) << q.w;
        if (q.w == block)
            ++whole;
        else
            splitColumns.insert(q.x / SceneGlimpse::kBlockPixels);
    }
    EXPECT_EQ(splitColumns.size(), 1u); // the blocks the edge runs through, in one column
    EXPECT_EQ(whole, 8 * 6 - 6);
    EXPECT_EQ(renderer.settings().finestBlockPixels, 1); // the run's own settings stay
    EXPECT_EQ(renderer.settings().supersample, 2);

    // Dimmed to kBrightness of the traced white; black stays black.
    std::vector<uint8_t> rgb(64 * 48 * 3);
    ASSERT_TRUE(display.readFrame(rgb.data()));
    const float white = static_cast<float>(rgb[(10 * 64 + 60) * 3]) / 255.0f;
    EXPECT_NEAR(white, SceneGlimpse::kBrightness, 1.5f / 255.0f);
    EXPECT_EQ(rgb[(10 * 64 + 2) * 3], 0);
}
