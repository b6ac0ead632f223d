#include <gtest/gtest.h>

#include "display/View.h"

#include <cmath>

#include "tests/raytracer/SceneTestSupport.h"

namespace
{

// The settings a ScreenScene is drawn with.
RendererSettings screenSettings(int32_t finestPixels, int32_t initialSize = 4)
{
    return RendererSettings{.finestBlockPixels = finestPixels, .firstBlockPixels = initialSize, .lensFlares = false};
}

// A scene whose only primitive is an EdgeScreen; the camera sits at the origin looking
// along +z, so a sample point's camera-space direction decides its colour. Its frames are
// drawn by a renderer of its own, at the detail given.
class ScreenScene : public OpenScene
{
public:
    explicit ScreenScene(int32_t finestPixels, int32_t initialSize = 4)
        : frames(screenSettings(finestPixels, initialSize))
    {
        screen = new EdgeScreen();
        addPrimitive(screen);
    }
    void render(Display& display, int32_t timeMs) { frames.renderer.render(display, *this, timeMs); }
    FrameRenderer& renderer() { return frames.tracer(); }

    EdgeScreen* screen;
    SceneFrames frames;
};

// Points of the renderer's grid (which keeps every row) current in its last frame.
int32_t currentSamples(const FrameRenderer& renderer)
{
    int32_t n = 0;
    Vector3 c;
    const SampleGrid& grid = renderer.grid();
    for (int32_t y = 0; y <= grid.height(); ++y)
        for (int32_t x = 0; x <= grid.width(); ++x)
            n += grid.traced(x, y, renderer.frameNumber(), c);
    return n;
}

// Edge between sample columns 6 and 7 of a 16-pixel-wide window: u = x / 16 - 0.5.
// Between columns 6 and 7 of a 16 x 8 picture, whose view reaches further to the sides than
// the classic 4:3 one.
const float kEdgeAt6and7 = static_cast<float>(View::forSize(16, 8).horizontal * (6.5 / 16.0 - 0.5));

} // namespace

TEST(RendererTest, UniformPictureTracesEveryCornerOnceAndDrawsOneQuadPerBlock)
{
    QuadRecordingDisplay display;
    display.configure(640, 480, 0.8f, 32, false);
    for (int32_t finest : {1, 2, 4, 8})
    {
        ScreenScene scene(finest);
        scene.renderer().keepEverySample(true);
        scene.screen->m_left = Vector3(0.3f, 0.6f, 0.9f);
        display.gradients.clear();
        scene.render(display, 0);
        EXPECT_EQ(scene.screen->m_primaryTests, 161 * 121) << finest;
        EXPECT_EQ(display.gradients.size(), 160u * 120u) << finest;
        EXPECT_EQ(currentSamples(scene.renderer()), 161 * 121);
        const Vector3 p = display.pixel(639, 479);
        EXPECT_NEAR(p.z, 0.9f, 1e-6f);
    }
}

TEST(RendererTest, DetailSettingsOnAHardEdge)
{
    // 16 x 8 window, first-level blocks of 4: 4 x 2 blocks, 5 x 3 corners. Only the blocks
    // from column 4 to 8 contain the edge (between columns 6 and 7).
    struct Case
    {
        int32_t finest;
        size_t quads;
        int traces;
    };
    const Case cases[] = {
        {8, 8, 15},  // "8 x 8": never splits
        {4, 8, 15},  // "4 x 4": never splits
        {2, 14, 24}, // "2 x 2": each edge block split once into four (5 new points, 4 in the lower band)
        {1, 26, 41}, // "1 x 1": the halves on the edge split again into one-pixel blocks
    };
    for (const Case& c : cases)
    {
        QuadRecordingDisplay display;
        display.configure(16, 8, 0.8f, 32, false);
        ScreenScene scene(c.finest);
        scene.renderer().keepEverySample(true);
        scene.screen->m_edge = kEdgeAt6and7;
        scene.render(display, 0);
        EXPECT_EQ(display.gradients.size(), c.quads) << c.finest;
        EXPECT_EQ(scene.screen->m_primaryTests, c.traces) << c.finest;
        // Never traced twice: every trace stamped a different point.
        EXPECT_EQ(currentSamples(scene.renderer()), c.traces) << c.finest;
    }
}

TEST(RendererTest, FinestDetailRefinesTheEdgeToFlatOnePixelQuadsInTheTopRightColour)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    ScreenScene scene(1);
    scene.screen->m_edge = kEdgeAt6and7;
    scene.render(display, 0);
    int onePixel = 0;
    for (const QuadRecordingDisplay::Quad& q : display.gradients)
    {
        if (q.w > 2 && q.h > 2)
            continue;
        ++onePixel;
        EXPECT_EQ(q.w, 2);
        EXPECT_EQ(q.h, 2);
        // The top-right sample lies at column x + 1: white from column 7 on.
        const float expected = q.x + 1 >= 7 ? 1.0f : 0.0f;
        for (const Vector3* c : {&q.c0, &q.c1, &q.c2, &q.c3})
            EXPECT_EQ(c->x, expected) << "quad at " << q.x << "," << q.y;
    }
    EXPECT_EQ(onePixel, 16);
    // Quads overlap on their shared column: column 6 shows whichever quad came last. In the
    // upper half of each band the white one-pixel quads follow the black top-left quarter;
    // in the lower half the black bottom-left quarter comes last.
    for (int32_t y = 0; y < 8; ++y)
    {
        EXPECT_EQ(display.pixel(5, y).x, 0.0f) << y;
        EXPECT_EQ(display.pixel(6, y).x, y % 4 < 2 ? 1.0f : 0.0f) << y;
        EXPECT_EQ(display.pixel(7, y).x, 1.0f) << y;
    }
}

TEST(RendererTest, SplitThresholdIsExclusiveOnEveryEdge)
{
    const float threshold = FrameRenderer::kSplitThreshold;
    ASSERT_EQ(threshold, 0.0075f);
    // A component whose square is exactly the threshold in single precision.
    float a = std::sqrt(threshold);
    for (int i = 0; i < 64 && a * a != threshold; ++i)
        a = std::nextafter(a, a * a < threshold ? 1.0f : 0.0f);
    ASSERT_EQ(a * a, threshold);
    const float above = std::nextafter(a, 1.0f);
    ASSERT_GT(above * above, threshold);

    for (int edge = 0; edge < 4; ++edge)
    {
        for (bool split : {false, true})
        {
            const float step = split ? above : a;
            // Corners going round the block: the chosen edge jumps by step, the other three
            // edges close the loop in steps of a third of it (well under the threshold).
            float values[4];
            for (int k = 0; k < 4; ++k)
            {
                const int fromEdge = (k - edge + 4) % 4; // 0: start of the edge
                values[k] = fromEdge == 0 ? 0.0f : step * (1.0f - (fromEdge - 1) / 3.0f);
            }
            const Vector3 c[4] = {Vector3(values[0], 0, 0), Vector3(values[1], 0, 0), Vector3(values[2], 0, 0),
                                  Vector3(values[3], 0, 0)};
            // A 4-pixel block, larger than the finest block of 2.
            EXPECT_EQ(FrameRenderer::splits(2, 0, 0, 4, 4, c[0], c[1], c[2], c[3]), split)
                << "edge " << edge << " split " << split;
        }
    }
}

// The demo's scenes share one renderer, and so one sample grid: a scene's frame traces every
// point again, never taking a colour the other scene left there.
// A block that splits is cut at the line its halves share, strictly inside it: the first half
// never the smaller, each half at least a third of a block of three or more pixel edges.
TEST(RendererTest, SplitBlocksAreCutInsideThemWithTheFirstHalfNeverTheSmaller)
{
    struct Case
    {
        int32_t a, b, middle;
    };
    for (const Case c : {Case{0, 2, 1}, Case{0, 3, 2}, Case{0, 4, 2}, Case{0, 8, 4}, Case{3, 8, 6}, Case{16, 32, 24},
                         Case{-4, 0, -2}, Case{5, 6, 6}})
    {
        SCOPED_TRACE(std::to_string(c.a) + " .. " + std::to_string(c.b));
        const int32_t m = FrameRenderer::middle(c.a, c.b);
        EXPECT_EQ(m, c.middle);
        if (c.b - c.a >= 2)
        {
            EXPECT_GT(m, c.a);
            EXPECT_LT(m, c.b);
        }
        EXPECT_GE(m - c.a, c.b - m);
        EXPECT_LE(m - c.a - (c.b - m), 1);
    }
}

TEST(RendererTest, ScenesSharingARendererNeverReuseEachOthersSamples)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    SceneFrames shared(screenSettings(1));
    ScreenScene white(1);
    white.screen->m_left = Vector3(1, 1, 1);
    ScreenScene black(1);

    for (ScreenScene* scene : {&white, &black, &white, &white, &black, &black, &black, &white})
    {
        const int before = scene->screen->m_primaryTests;
        shared.renderer.render(display, *scene, 0);
        EXPECT_EQ(scene->screen->m_primaryTests - before, 15);
        EXPECT_EQ(display.pixel(3, 3).x, scene == &white ? 1.0f : 0.0f);
    }
    EXPECT_EQ(shared.tracer().frameNumber(), 8);
}

TEST(RendererTest, TheGridFollowsTheDisplaysSizeAndRefusesOneItCannotCount)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    ScreenScene scene(1);
    scene.renderer().keepEverySample(true);
    // A plain picture: the corners of the 4-pixel first-level blocks, 5 x 3, then 3 x 3.
    scene.render(display, 0);
    EXPECT_EQ(currentSamples(scene.renderer()), 5 * 3);
    display.configure(8, 6, 0.8f, 32, false);
    scene.render(display, 0);
    EXPECT_EQ(scene.renderer().grid().width(), 8);
    EXPECT_EQ(scene.renderer().grid().height(), 6);
    EXPECT_EQ(currentSamples(scene.renderer()), 3 * 3);

    // 50001 x 50001 points do not fit in 32 bits (the display says the size without holding it).
    struct HugeDisplay : ImageDisplay
    {
        int32_t width() const override { return 50000; }
        int32_t height() const override { return 50000; }
    } huge;
    FrameRenderer renderer;
    EXPECT_FALSE(renderer.fitGrid(huge));
    EXPECT_FALSE(renderer.grid().isConfigured());
}

TEST(RendererTest, ConsecutiveFramesOfOneSceneTraceAgain)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    ScreenScene scene(1);
    scene.render(display, 0);
    scene.render(display, 40);
    EXPECT_EQ(scene.renderer().frameNumber(), 2);
    EXPECT_EQ(scene.screen->m_primaryTests, 30);
}

TEST(RendererTest, WindowNotAMultipleOfTheBlockSizeIsCoveredWithinTheGrid)
{
    QuadRecordingDisplay display;
    display.configure(10, 6, 0.8f, 32, false);
    ScreenScene scene(1);
    scene.screen->m_left = Vector3(1, 0, 0);
    scene.render(display, 0);
    // Columns 0, 4, 8, 10 and rows 0, 4, 6 of corners; blocks end at the window's edge.
    EXPECT_EQ(scene.screen->m_primaryTests, 12);
    EXPECT_EQ(display.gradients.size(), 6u);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(display.pixel(x, y).x, 1.0f) << x << "," << y;
}

TEST(RendererTest, CameraOrientationTurnsTheRaysAndIsLeftAsGiven)
{
    // A camera turned a quarter about Y looks along world -x. Its quaternion has length 2.
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    ScreenScene scene(1);
    const float h = 0.70710678f;
    scene.camera().setOrientation(Quaternion(2.0f * h, 0.0f, 2.0f * h, 0.0f));
    scene.camera().setPosition(Vector3(1.0f, 2.0f, 3.0f));
    scene.render(display, 0);
    EXPECT_EQ(scene.camera().getOrientation().w, 2.0f * h);
    EXPECT_NEAR(scene.frames.renderer.cameraMatrix().m[2], -1.0f, 1e-6f);
    // The centre sample's world direction is the camera's axis.
    const Vector3 d = scene.screen->m_lastDirection;
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
    EXPECT_LT(d.x, 0.0f);
}

TEST(RendererTest, FirstRenderCreatesTheFlareTexturesEvenWithFlaresOff)
{
    QuadRecordingDisplay display;
    display.configure(16, 8, 0.8f, 32, false);
    ScreenScene scene(1);
    scene.addLight(newLight(Vector3(0, 0, 3), Vector3(1, 1, 1), 1.0f));
    EXPECT_EQ(scene.frames.renderer.lensFlares().flareTexture(), -1);
    EXPECT_EQ(scene.frames.renderer.lensFlares().ghostTexture(), -1);
    scene.render(display, 0);
    EXPECT_EQ(display.textureCount(), 2);
    EXPECT_EQ(scene.frames.renderer.lensFlares().flareTexture(), 1);
    EXPECT_EQ(scene.frames.renderer.lensFlares().ghostTexture(), 2);
    // Both images came from the assets.
    EXPECT_GT(display.textureWidth(1), 0);
    EXPECT_GT(display.textureWidth(2), 0);
    scene.render(display, 0);
    EXPECT_EQ(display.textureCount(), 2);
    EXPECT_TRUE(display.textured.empty());
    EXPECT_TRUE(display.blendModes.empty());
}
