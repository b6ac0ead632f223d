/*
 * Draws the demo at a list of timeline times through one DemoAssembly and writes a PNG for each.
 * The display, processor or OpenGL, is chosen once and used through a Display reference, so setup
 * and drawing are the same for both and only reading the pixels back differs. Each time is put
 * into the file name pattern. The first frame that fails ends the run, and files written before it
 * stay.
 */
#include "tools/render/TimelineRender.h"

#include <cstdio>
#include <vector>

#include "capture/PngWriter.h"
#include "demo/DemoAssembly.h"
#include "display/ImageDisplay.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/SdlWindow.h"
#include "raytracer/FrameRenderer.h"
#include "raytracer/Scene.h"
#include "display/View.h"

namespace
{

const char* const kProgram = "quorvinal-render";

} // namespace

std::string timelineFrameName(const std::string& pattern, int32_t t)
{
    std::string name;
    const std::string time = std::to_string(t);
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Near the end compare looks only at the characters left, so a lone trailing % is copied
        // as it stands. With t = 3000, "shot-%t.png" gives "shot-3000.png".
        if (pattern.compare(i, 2, "%t") == 0)
        {
            name += time;
            // Steps over the t; the loop's own increment steps over the %.
            ++i;
        }
        else
        {
            name += pattern[i];
        }
    }
    return name;
}

int renderTimeline(const RenderOptions& o)
{
    // A single time may go without %t, as there is no second frame to overwrite its file.
    if (o.timeline.size() > 1 && o.output.find("%t") == std::string::npos)
    {
        std::fprintf(stderr, "%s: with several times the --output name must contain %%t (replaced by the time)\n",
                     kProgram);
        return 2;
    }

    ImageDisplay cpu(o.surface ? ImageDisplay::Storage::Composed : ImageDisplay::Storage::Float);
    SdlWindow window;
    GLDisplay gl(window);
    gl.setPresenter(o.composed ? GLDisplay::Presenter::Composed : GLDisplay::Presenter::Quads);
    // Both displays are constructed either way; this reference decides which one is configured,
    // opened and drawn to.
    Display& display = o.openGl ? static_cast<Display&>(gl) : static_cast<Display&>(cpu);
    display.configure(o.width, o.height, View::kClassicScale, 32, false);
    RendererSettings settings = o.settings();
    DemoAssembly demo(display, settings, SdlAudioOutput::kCredit);
    if (!demo.renderer().fitGrid(display))
    {
        std::fprintf(stderr, "%s: not enough memory for a %dx%d frame\n", kProgram, o.width, o.height);
        return 1;
    }
    if (!display.createWindow())
    {
        std::fprintf(stderr, "%s: cannot open the OpenGL window\n", kProgram);
        return 1;
    }
    if (!demo.createFonts())
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, o.openGl ? "a font cannot be made" : cpu.error());
        display.shutdown();
        return 1;
    }
    demo.createWorld();
    demo.renderer().setPacketTracing(o.packets);
    demo.showAnatomy(o.show);

    std::vector<uint8_t> rgb(static_cast<size_t>(o.width) * o.height * 3);
    PngWriter png;
    int status = 0;
    for (int32_t t : o.timeline)
    {
        demo.drawFrame(t);
        const std::string name = timelineFrameName(o.output, t);
        std::string error;
        bool written = false;
        // The pixels are read before swapBuffers, since OpenGL leaves the back buffer undefined
        // after a swap.
        if (o.openGl && !gl.readPixels(rgb.data()))
        {
            error = "cannot read the OpenGL frame for " + name;
        }
        else
        {
            if (!o.openGl)
                cpu.readRgb(rgb.data());
            written = png.write(name, rgb.data(), o.width, o.height, PngWriter::Format::Rgb8);
            if (!written)
                error = png.error();
        }
        display.swapBuffers();
        if (!written)
        {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            status = 1;
            // Leaves the loop instead of returning, so that the shutdown below still runs.
            break;
        }
        std::printf("Wrote %s (timeline %d ms, %dx%d, %s)\n", name.c_str(), t, o.width, o.height,
                    o.openGl ? "OpenGL" : "CPU");
    }
    display.shutdown();
    return status;
}
