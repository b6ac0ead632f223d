#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "raytracer/FrameAnatomy.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/TracePool.h"
#include "tests/raytracer/SceneTestSupport.h"
#include "tests/scenes/SceneProbe.h"

namespace
{

struct Traced
{
    std::vector<QuadRecordingDisplay::Quad> quads;
    std::vector<float> pixels;
    int64_t tracedPoints = 0;
};

// One frame of the scene at t on `workers` workers, with its anatomy kept or not.
Traced traceFrame(SceneRenderer& renderer, Scene& scene, QuadRecordingDisplay& display, int32_t t)
{
    display.gradients.clear();
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    const int64_t before = renderer.renderer().tracedSampleCount();
    renderer.render(display, scene, t);
    Traced f;
    f.quads = display.gradients;
    f.tracedPoints = renderer.renderer().tracedSampleCount() - before;
    for (int32_t y = 0; y < display.height(); ++y)
        for (int32_t x = 0; x < display.width(); ++x)
        {
            const Vector3 p = display.pixel(x, y);
            f.pixels.insert(f.pixels.end(), {p.x, p.y, p.z});
        }
    return f;
}

class AnatomyOfAFrame : public ::testing::TestWithParam<std::tuple<std::string, int32_t, int32_t>>
{
};

// The blocks kept are exactly the quads the frame drew, one for one and in the same order (a
// block from corner to corner is the quad over those rows and columns), whatever the detail
// and the number of workers; the points kept are exactly the ones it traced, each once in its
// band; and keeping them changes no pixel.
TEST_P(AnatomyOfAFrame, KeepsTheBlocksItDrewAndThePointsItTraced)
{
    const auto [name, detail, workers] = GetParam();
    TracePool pool(workers);
    std::unique_ptr<Scene> scene = probe::makeScene(name);
    ASSERT_TRUE(scene);
    const RendererSettings settings{.finestBlockPixels = detail, .lensFlares = false};
    SceneRenderer renderer(settings);
    renderer.renderer().setTracePool(&pool);
    QuadRecordingDisplay display;
    display.configure(213, 122, 0.8f, 32, false); // not a multiple of any block side
    for (int32_t t : {1500, 17300})
    {
        SCOPED_TRACE(name + " at " + std::to_string(t) + " ms, detail " + std::to_string(detail) + ", " +
                     std::to_string(workers) + " workers");
        renderer.renderer().keepAnatomy(false);
        const Traced plain = traceFrame(renderer, *scene, display, t);
        renderer.renderer().keepAnatomy(true);
        const Traced kept = traceFrame(renderer, *scene, display, t);
        ASSERT_EQ(plain.pixels.size(), kept.pixels.size());
        EXPECT_EQ(std::memcmp(plain.pixels.data(), kept.pixels.data(), plain.pixels.size() * sizeof(float)), 0);

        const FrameAnatomy& anatomy = renderer.renderer().anatomy();
        EXPECT_EQ(anatomy.samplesPerPixel(), 1);
        EXPECT_EQ(anatomy.width(), 213);
        EXPECT_EQ(anatomy.finestBlock(), detail);
        std::vector<QuadRecordingDisplay::Quad> fromBlocks;
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Block& b : anatomy.bandBlocks(band))
            {
                QuadRecordingDisplay::Quad q{};
                q.x = b.x0, q.y = b.y0, q.w = b.x1 - b.x0 + 1, q.h = b.y1 - b.y0 + 1;
                fromBlocks.push_back(q);
            }
        ASSERT_EQ(static_cast<int64_t>(fromBlocks.size()), anatomy.blockCount());
        ASSERT_EQ(fromBlocks.size(), kept.quads.size());
        for (size_t i = 0; i < fromBlocks.size(); ++i)
        {
            const auto& a = fromBlocks[i];
            const auto& q = kept.quads[i];
            ASSERT_TRUE(a.x == q.x && a.y == q.y && a.w == q.w && a.h == q.h)
                << "block " << i << " (" << a.x << "," << a.y << " " << a.w << "x" << a.h << ") vs quad (" << q.x << ","
                << q.y << " " << q.w << "x" << q.h << ")";
        }

        EXPECT_EQ(anatomy.pointCount(), kept.tracedPoints);
        EXPECT_EQ(anatomy.cameraRays(), kept.tracedPoints);
        EXPECT_GT(anatomy.shadowRays(), 0);
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
        {
            std::set<std::pair<int32_t, int32_t>> seen;
            for (const FrameAnatomy::Point& p : anatomy.bandPoints(band))
            {
                EXPECT_TRUE(p.x >= 0 && p.x <= 213 && p.y >= 0 && p.y <= 122);
                EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "point traced twice in band " << band;
            }
        }
        int64_t bySize[FrameAnatomy::kSizeClasses];
        anatomy.countBySize(bySize);
        int64_t total = 0;
        for (int64_t n : bySize)
            total += n;
        EXPECT_EQ(total, anatomy.blockCount());
        if (detail == 1)
        {
            EXPECT_GT(bySize[0], 0) << "a detailed frame has blocks of one pixel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ScenesDetailsWorkers, AnatomyOfAFrame,
                         ::testing::Combine(::testing::Values("candy", "music"), ::testing::Values(1, 2, 4),
                                            ::testing::Values(1, 3)));

// A block's size class is its side rounded down to a power of two; its depth counts the cuts
// from the first level, and the deepest a frame can go follows the first and finest sides.
TEST(FrameAnatomySizes, SizeClassesDepthsAndTheDeepestCut)
{
    struct Case
    {
        FrameAnatomy::Block block;
        int32_t sizeClass;
        int32_t depthFromFour;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 0, 2}, {{4, 8, 6, 10}, 1, 1},  {{0, 0, 4, 4}, 2, 0}, {{0, 0, 3, 4}, 1, 1}, // a cut edge block
        {{0, 0, 8, 4}, 2, 0}, {{0, 0, 16, 16}, 4, 0},
    };
    FrameAnatomy anatomy;
    anatomy.begin(1, 1, 64, 64, 4, 1);
    for (const Case& c : cases)
    {
        EXPECT_EQ(FrameAnatomy::sizeClass(c.block), c.sizeClass);
        EXPECT_EQ(anatomy.depth(c.block), c.depthFromFour);
    }
    EXPECT_EQ(anatomy.deepest(), 2);
    anatomy.begin(1, 1, 64, 64, 4, 2);
    EXPECT_EQ(anatomy.deepest(), 1);
    anatomy.begin(1, 1, 64, 64, 4, 4);
    EXPECT_EQ(anatomy.deepest(), 0);
    anatomy.begin(1, 2, 64, 64, 8, 1);
    EXPECT_EQ(anatomy.deepest(), 3);
}

} // namespace
