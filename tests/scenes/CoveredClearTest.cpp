// The clear at the start of a frame is left to the traced quads on a display that composes its
// picture (the surface presenter's): they cover every pixel, so the clear is never done.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/ImageDisplay.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/TracePool.h"
#include "tests/scenes/SceneProbe.h"

namespace
{

struct CoverCase
{
    int32_t width, height, finest, firstBlock, supersample, workers;
};

// The frame at t as the display reads it back, after a clear to the colour.
std::vector<uint8_t> frameAfterClear(const std::string& name, const CoverCase& c, int32_t t, const Vector3& colour)
{
    TracePool pool(c.workers);
    std::unique_ptr<Scene> scene = probe::makeScene(name);
    const RendererSettings settings{.finestBlockPixels = c.finest,
                                    .firstBlockPixels = c.firstBlock,
                                    .lensFlares = false,
                                    .supersample = c.supersample};
    SceneRenderer renderer(settings);
    renderer.renderer().setTracePool(&pool);
    ImageDisplay display(ImageDisplay::Storage::Composed);
    display.configure(c.width, c.height, 0.8f, 32, false);
    display.clear(colour);
    renderer.render(display, *scene, t);
    std::vector<uint8_t> rgba(size_t{4} * c.width * c.height);
    display.readRgba(rgba.data());
    return rgba;
}

} // namespace

// Whatever the clear's colour, the traced frame is the same bytes: the quads (or the averaged
// samples) cover every pixel, at sizes no block size divides, every detail, one and several
// workers.
TEST(CoveredClear, TracedFramesCoverEveryPixelOfTheComposedPicture)
{
    for (const std::string name : {"candy", "music"})
        for (const CoverCase& c :
             {CoverCase{161, 119, 1, 8, 1, 1}, CoverCase{333, 250, 2, 16, 1, 3}, CoverCase{97, 61, 8, 32, 1, 2},
              CoverCase{130, 77, 4, 8, 1, 1}, CoverCase{81, 45, 1, 8, 2, 3}})
        {
            SCOPED_TRACE(name + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " detail " +
                         std::to_string(c.finest) + " first block " + std::to_string(c.firstBlock) + ", " +
                         std::to_string(c.supersample) + "x" + std::to_string(c.supersample) + " samples, " +
                         std::to_string(c.workers) + " workers");
            const std::vector<uint8_t> black = frameAfterClear(name, c, 16100, Vector3(0.0f, 0.0f, 0.0f));
            const std::vector<uint8_t> white = frameAfterClear(name, c, 16100, Vector3(1.0f, 1.0f, 1.0f));
            EXPECT_TRUE(black == white);
        }
}
