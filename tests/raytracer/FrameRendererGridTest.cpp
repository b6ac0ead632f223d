/*
 * Fits a FrameRenderer's SampleGrid to displays of several sizes and checks the unit ray
 * directions stored at the pixel corners. Each test configures an ImageDisplay, lets gridFor fit
 * the renderer to it, then compares grid.direction() with a direction worked out by hand or by
 * formula. Points run from 0 to width and from 0 to height inclusive, so the far corner of a 320 x
 * 240 grid is (320, 240).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "display/ImageDisplay.h"
#include "display/View.h"
#include "raytracer/FrameRenderer.h"

namespace
{

// The grid of a renderer fitted to the display.
const SampleGrid& gridFor(const Display& d, FrameRenderer& renderer)
{
    // The returned reference points into the renderer, so the renderer must outlive it.
    EXPECT_TRUE(renderer.fitGrid(d));
    return renderer.grid();
}

void expectDirection(const SampleGrid& grid, int32_t x, int32_t y, double u, double v)
{
    // The expected direction is (u, v, 1) divided by its length, with u and v measured on the
    // plane one unit ahead of the camera.
    Vector3 out;
    grid.direction(x, y, out);
    const double len = std::sqrt(u * u + v * v + 1.0);
    EXPECT_NEAR(out.x, u / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.y, v / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.z, 1.0 / len, 1e-6) << x << "," << y;
}

} // namespace

TEST(FrameRendererGrid, HoldsTheCameraSpaceDirectionsOfThePixelCorners)
{
    ImageDisplay d;
    d.configure(320, 240, 0.8f, 16, true);
    FrameRenderer renderer;
    const SampleGrid& grid = gridFor(d, renderer);
    EXPECT_EQ(grid.width(), 320);
    EXPECT_EQ(grid.height(), 240);
    expectDirection(grid, 0, 0, -0.5, -0.4);
    expectDirection(grid, 320, 240, 0.5, 0.4);
    expectDirection(grid, 320, 0, 0.5, -0.4);
    expectDirection(grid, 0, 240, -0.5, 0.4);
    // A quarter of the way in: u = 80 / 320 - 0.5 = -0.25 and v = 0.8 x (60 / 240 - 0.5) = -0.2.
    expectDirection(grid, 80, 60, -0.25, -0.2);
    Vector3 centre;
    grid.direction(160, 120, centre);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 1.0f);
}

// Every direction is the one the original table held, bit for bit: u and v in double, the
// length rounded to float, each component divided in double and rounded.
TEST(FrameRendererGrid, DirectionsAreBitForBitTheTableFormula)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{333, 250}, std::pair{1920, 1080}})
    {
        ImageDisplay d;
        d.configure(w, h, 0.8f, 32, false);
        FrameRenderer renderer;
        const SampleGrid& grid = gridFor(d, renderer);
        const View view = View::forSize(w, h);
        for (int32_t y = 0; y <= h; y += 7)
        {
            for (int32_t x = 0; x <= w; x += 5)
            {
                const double u = view.horizontal * (static_cast<double>(x) / w - 0.5);
                // The float literal matters: widened to double, 0.8f keeps its float rounding, and
                // a double 0.8 could change the last bit of the result.
                const double v = 0.8f * view.vertical * (static_cast<double>(y) / h - 0.5);
                const float len = static_cast<float>(std::sqrt(u * u + v * v + 1.0));
                Vector3 out;
                grid.direction(x, y, out);
                ASSERT_EQ(out.x, static_cast<float>(u / len)) << x << "," << y;
                ASSERT_EQ(out.y, static_cast<float>(v / len)) << x << "," << y;
                ASSERT_EQ(out.z, static_cast<float>(1.0 / len)) << x << "," << y;
            }
        }
    }
}

TEST(FrameRendererGrid, ViewScaleIsReadThroughTheVirtualGetter)
{
    // configure() is still given 0.8, which would put the corner at v = -0.4. The override must
    // win: 0.5 x -0.5 = -0.25.
    struct WideDisplay : ImageDisplay
    {
        float viewScale() const override { return 0.5f; }
    } d;
    d.configure(4, 3, 0.8f, 32, false);
    FrameRenderer renderer;
    expectDirection(gridFor(d, renderer), 0, 0, -0.5, -0.25);
}

TEST(FrameRendererGrid, ANewSizeReplacesTheGrid)
{
    ImageDisplay d;
    FrameRenderer renderer;
    d.configure(4, 2, 0.8f, 32, false);
    gridFor(d, renderer);
    // The same renderer is fitted again, now to a 4:3 size, so a leftover 4 x 2 grid would fail
    // both the size and the corner check.
    d.configure(8, 6, 0.8f, 32, false);
    const SampleGrid& grid = gridFor(d, renderer);
    EXPECT_EQ(grid.width(), 8);
    EXPECT_EQ(grid.height(), 6);
    expectDirection(grid, 8, 6, 0.5, 0.4);
}

// The grid's ray directions follow the view: a 16:9 picture's middle rows hold the classic
// picture's directions, and its outer columns look further out.
TEST(FrameRendererGrid, RayDirectionsOfAWidePicture)
{
    ImageDisplay wide;
    wide.configure(1600, 900, View::kClassicScale, 32, false);
    FrameRenderer renderer;
    const SampleGrid& grid = gridFor(wide, renderer);
    Vector3 centreLeft, middle;
    grid.direction(0, 450, centreLeft);
    grid.direction(800, 450, middle);
    EXPECT_NEAR(middle.x, 0.0f, 1e-7f);
    EXPECT_NEAR(middle.z, 1.0f, 1e-7f);
    // The left edge looks out at x / z = -0.5 x (16/9) / (4/3) = -2/3.
    EXPECT_NEAR(centreLeft.x / centreLeft.z, -2.0f / 3.0f, 1e-6f);
    Vector3 top;
    // The wider picture leaves the vertical extent alone: the top row still has y / z = 0.8 x -0.5
    // = -0.4.
    grid.direction(800, 0, top);
    EXPECT_NEAR(top.y / top.z, -0.4f, 1e-6f);
}
