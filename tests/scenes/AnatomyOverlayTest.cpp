#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "raytracer/AnatomyOverlay.h"
#include "raytracer/FrameAnatomy.h"
#include "raytracer/FrameRenderer.h"
#include "raytracer/SceneRenderer.h"
#include "tests/raytracer/SceneTestSupport.h"
#include "tests/scenes/SceneProbe.h"
#include "tests/support/CallRecordingDisplay.h"

namespace
{

using Op = CallRecordingDisplay::Op;
using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;

std::vector<Rect> rectsOf(const std::vector<CallRecordingDisplay::Call>& calls)
{
    std::vector<Rect> out;
    for (const auto& c : calls)
        out.emplace_back(c.ix, c.iy, c.iw, c.ih);
    std::sort(out.begin(), out.end());
    return out;
}

// Each block's top and left edges in the shown picture: what the overlay must draw for it.
std::vector<Rect> expectedEdges(const FrameAnatomy& anatomy, int32_t width, int32_t height)
{
    std::vector<Rect> out;
    const int32_t n = anatomy.samplesPerPixel();
    for (int32_t band = 0; band < anatomy.bandCount(); ++band)
        for (const FrameAnatomy::Block& b : anatomy.bandBlocks(band))
        {
            const int32_t x0 = std::min(b.x0 / n, width - 1), x1 = std::min(b.x1 / n, width - 1);
            const int32_t y0 = std::min(b.y0 / n, height - 1), y1 = std::min(b.y1 / n, height - 1);
            out.emplace_back(x0, y0, x1 - x0 + 1, 1);
            out.emplace_back(x0, y0, 1, y1 - y0 + 1);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// A made-up frame: first-level blocks of 4 samples, one of them cut down to 1, on a picture
// traced at n samples per pixel.
FrameAnatomy madeUpFrame(int32_t n)
{
    FrameAnatomy a;
    a.begin(2, n, 16 * n, 8 * n, 4, 1);
    a.bandBlocks(0) = {{0, 0, 4, 4}, {4, 0, 6, 2}, {6, 0, 8, 2}, {6, 2, 7, 3},  {7, 2, 8, 3},
                       {6, 3, 7, 4}, {7, 3, 8, 4}, {4, 2, 6, 4}, {8, 0, 12, 4}, {12, 0, 16, 4}};
    a.bandBlocks(1) = {{0, 4, 4, 8}, {4, 4, 8, 8}, {8, 4, 12, 8}, {12, 4, 16, 8}};
    a.bandPoints(0) = {{0, 0}, {4, 0}, {16, 0}, {16, 4}, {7, 3}};
    a.bandPoints(1) = {{16, 8}, {0, 8}};
    return a;
}

// Off draws nothing; blocks dim the picture, then draw each block's top and left edge once in
// the colour of its depth, the first level (blue) before the finer ones so that they show where
// outlines meet; samples dim it more and put a dot on every traced point. At 2 x 2 samples per
// pixel everything lands at half the coordinates, within the picture.
TEST(AnatomyOverlayDraw, OutlinesEveryBlockAndDotsEveryPoint)
{
    for (int32_t n : {1, 2})
    {
        SCOPED_TRACE(std::to_string(n) + " samples per pixel");
        const FrameAnatomy anatomy = madeUpFrame(n);
        CallRecordingDisplay display(16, 8);

        AnatomyOverlay::draw(display, anatomy, AnatomyOverlay::Mode::Off);
        EXPECT_TRUE(display.calls.empty());

        AnatomyOverlay::draw(display, anatomy, AnatomyOverlay::Mode::Blocks);
        ASSERT_EQ(display.only(Op::Fade).size(), 1u);
        EXPECT_FLOAT_EQ(display.only(Op::Fade)[0].opacity, AnatomyOverlay::kBlocksShade);
        const std::vector<CallRecordingDisplay::Call> edges = display.only(Op::Gradient);
        EXPECT_EQ(rectsOf(edges), expectedEdges(anatomy, 16, 8));
        const int32_t deepest = anatomy.deepest();
        ASSERT_EQ(deepest, 2);
        int32_t lastDepth = 0;
        for (size_t i = 0; i < edges.size(); ++i)
        {
            // Which block this edge belongs to: the depth its colour says must not go back.
            int32_t depth = -1;
            for (int32_t d = 0; d <= deepest; ++d)
                if (sameColour(edges[i].colour, AnatomyOverlay::blockColour(d, deepest)))
                    depth = d;
            ASSERT_GE(depth, 0) << "edge " << i << " has no depth's colour";
            EXPECT_GE(depth, lastDepth);
            lastDepth = depth;
        }
        EXPECT_EQ(lastDepth, 2) << "the one-sample blocks are drawn, last";
        EXPECT_FALSE(sameColour(AnatomyOverlay::blockColour(0, 2), AnatomyOverlay::blockColour(2, 2)));

        display.calls.clear();
        AnatomyOverlay::draw(display, anatomy, AnatomyOverlay::Mode::Samples);
        ASSERT_EQ(display.only(Op::Fade).size(), 1u);
        EXPECT_FLOAT_EQ(display.only(Op::Fade)[0].opacity, AnatomyOverlay::kSamplesShade);
        std::vector<Rect> dots;
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Point& p : anatomy.bandPoints(band))
                dots.emplace_back(std::min(p.x / n, 15), std::min(p.y / n, 7), 1, 1);
        std::sort(dots.begin(), dots.end());
        EXPECT_EQ(rectsOf(display.only(Op::Gradient)), dots);
        for (const auto& c : display.only(Op::Gradient))
            EXPECT_TRUE(sameColour(c.colour, AnatomyOverlay::kSampleColour));
    }
}

// Over a frame the renderer really traced, at three details: one outline (top and left edge)
// for every block it emitted and one dot for every point it traced, nothing else.
TEST(AnatomyOverlayDraw, ShowsExactlyWhatTheRendererDid)
{
    for (int32_t detail : {1, 2, 4})
    {
        SCOPED_TRACE("detail " + std::to_string(detail));
        std::unique_ptr<Scene> scene = probe::makeScene("tictac");
        ASSERT_TRUE(scene);
        const RendererSettings settings{.finestBlockPixels = detail, .lensFlares = false};
        SceneRenderer renderer(settings);
        renderer.renderer().keepAnatomy(true);
        QuadRecordingDisplay traced;
        traced.configure(160, 120, 0.8f, 32, false);
        renderer.render(traced, *scene, 9000);
        const FrameAnatomy& anatomy = renderer.renderer().anatomy();
        ASSERT_EQ(anatomy.blockCount(), static_cast<int64_t>(traced.gradients.size()));

        CallRecordingDisplay shown(160, 120);
        AnatomyOverlay::draw(shown, anatomy, AnatomyOverlay::Mode::Blocks);
        EXPECT_EQ(rectsOf(shown.only(Op::Gradient)), expectedEdges(anatomy, 160, 120));
        EXPECT_EQ(static_cast<int64_t>(shown.only(Op::Gradient).size()), 2 * anatomy.blockCount());
        shown.calls.clear();
        AnatomyOverlay::draw(shown, anatomy, AnatomyOverlay::Mode::Samples);
        EXPECT_EQ(static_cast<int64_t>(shown.only(Op::Gradient).size()), anatomy.pointCount());
    }
}

// The viewer's key steps off, blocks, samples, off; the names go both ways and nothing else parses.
TEST(AnatomyOverlayModes, StepAndNames)
{
    using M = AnatomyOverlay::Mode;
    EXPECT_EQ(AnatomyOverlay::next(M::Off), M::Blocks);
    EXPECT_EQ(AnatomyOverlay::next(M::Blocks), M::Samples);
    EXPECT_EQ(AnatomyOverlay::next(M::Samples), M::Off);
    for (M m : {M::Off, M::Blocks, M::Samples})
    {
        M parsed = m == M::Off ? M::Blocks : M::Off;
        EXPECT_TRUE(AnatomyOverlay::parse(AnatomyOverlay::name(m), parsed));
        EXPECT_EQ(parsed, m);
    }
    M untouched = M::Samples;
    for (const char* bad : {"", "Blocks", "sample", "blocks "})
        EXPECT_FALSE(AnatomyOverlay::parse(bad, untouched)) << bad;
    EXPECT_EQ(untouched, M::Samples);
}

} // namespace
