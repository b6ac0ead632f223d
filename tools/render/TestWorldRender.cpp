/*
 * Draws one frame of a TestWorld into an ImageDisplay and writes it as a PNG. The display is
 * configured first because the renderer's grid is fitted to it, and the tracing mode, thread pool
 * and world are set up before the single render call. The finished frame is then read back as RGB
 * bytes for the PNG writer.
 */
#include "tools/render/TestWorldRender.h"

#include <cstdio>
#include <vector>

#include "capture/PngWriter.h"
#include "display/ImageDisplay.h"
#include "tools/render/TestWorld.h"
#include "display/View.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/TracePool.h"

int renderTestWorld(const RenderOptions& options)
{
    ImageDisplay display;
    display.configure(options.width, options.height, View::kClassicScale, 32, false);
    TestWorld world;
    const RendererSettings settings = options.settings();
    SceneRenderer renderer(settings);
    // This exit comes before createWindow, so unlike the later ones it makes no shutdown call.
    if (!renderer.renderer().fitGrid(display))
    {
        std::fprintf(stderr, "quorvinal-render: not enough memory for a %dx%d frame\n", options.width, options.height);
        return 1;
    }
    display.createWindow();

    renderer.renderer().setPacketTracing(options.packets);
    TracePool pool(options.threads);
    renderer.renderer().setTracePool(&pool);
    world.init(settings.look);

    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    renderer.render(display, world, options.timeMs);
    display.swapBuffers();

    // Three bytes per pixel, multiplied as size_t from the cast on: 640x480 takes 921600 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(options.width) * options.height * 3);
    display.readRgb(rgb.data());
    PngWriter png;
    if (!png.write(options.output, rgb.data(), options.width, options.height, PngWriter::Format::Rgb8))
    {
        std::fprintf(stderr, "quorvinal-render: %s\n", png.error().c_str());
        display.shutdown();
        return 1;
    }
    std::printf("Wrote %s (%dx%d, detail %d, time %d ms, %lld quads)\n", options.output.c_str(), options.width,
                options.height, options.detail, options.timeMs,
                static_cast<long long>(renderer.renderer().quadCount()));
    display.shutdown();
    return 0;
}
