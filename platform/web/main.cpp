// The browser version's entry point: the page calls it with its setup form's choices when Start
// is pressed (scripts/web.sh builds it). It puts the demo on the web platform as shell/main.cpp
// puts it on SDL: the same entry procedure, the same settings and the same main loop.
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/threading.h>

#include "demo/DemoAssembly.h"
#include "display/View.h"
#include "music/OpenMptSoundLibrary.h"
#include "raytracer/FrameRenderer.h"
#include "app/DemoApplication.h"
#include "platform/web/WebAudioOutput.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebMessageBox.h"
#include "platform/web/WebPictureSaver.h"
#include "platform/web/WebSetup.h"
#include "platform/web/WebTimelineProbe.h"
#include "platform/web/portable/PictureBudget.h"

namespace
{

// Tells the page how the run ended: the exit code, whether Escape ended it, the worklet's
// underruns, and for a run that could not start the reason, which the page shows with the way
// back to its settings.
void tellPage(int code, bool escaped, int32_t underruns, const std::string& reason)
{
    MAIN_THREAD_EM_ASM(
        {
            if (Module.quorvinalEnded)
                Module.quorvinalEnded($0, $1, $2, UTF8ToString($3));
        },
        code, escaped ? 1 : 0, underruns, reason.c_str());
}

// The heap's bytes not in use: the fixed heap beyond the break, and what the allocator holds free.
int64_t freeHeapBytes()
{
    const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    return static_cast<int64_t>(emscripten_get_heap_size()) - static_cast<int64_t>(top) +
           static_cast<int64_t>(mallinfo().fordblks);
}

// Empty when a picture of this size can be made in what the heap has left; otherwise the
// sentence that says so and what would fit.
std::string refusedSize(int32_t width, int32_t height)
{
    const PictureBudget budget(freeHeapBytes());
    if (budget.fits(width, height))
        return "";
    int32_t fitWidth = 0;
    int32_t fitHeight = 0;
    budget.largestLike(width, height, fitWidth, fitHeight);
    const auto mib = [](int64_t bytes)
    {
        return std::to_string((bytes + (1 << 20) - 1) >> 20);
    };
    std::string text = "A " + std::to_string(width) + "x" + std::to_string(height) + " picture needs about " +
                       mib(PictureBudget::cost(width, height)) + " MB, and this page has " + mib(budget.freeBytes()) +
                       " MB for it";
    if (fitWidth > 0)
        text += ": the largest of that shape that fits is " + std::to_string(fitWidth) + "x" +
                std::to_string(fitHeight) + ".";
    else
        text += ".";
    return text;
}

// Chosen frames or the benchmark: the timeline's frames without the music or the clock.
int probe(const WebSetup& setup, WebDisplay& display)
{
    RunSettings settings = setup.settings();
    const RunSettings::Screen& screen = settings.screen;
    display.configure(screen.width, screen.height, View::kClassicScale, screen.bitsPerPixel, screen.fullscreen);
    DemoAssembly demo(display, settings.renderer, WebAudioOutput::kCredit);
    if (!demo.renderer().fitGrid(display) || !display.createWindow())
    {
        std::fprintf(stderr, "quorvinal: no %dx%d picture can be shown\n", setup.width(), setup.height());
        return DemoApplication::kExitNotStarted;
    }
    if (!demo.createFonts())
    {
        std::fprintf(stderr, "quorvinal: %s\n", display.error());
        display.shutdown();
        return DemoApplication::kExitNotStarted;
    }
    demo.createWorld();
    WebTimelineProbe probe(demo, display);
    if (setup.run() == WebSetup::Run::Stills)
        probe.stills(setup.times());
    else
        probe.benchmark(setup.workers());
    display.shutdown();
    return DemoApplication::kExitDemoRan;
}

} // namespace

int main(int argc, char** argv)
{
    WebSetup setup;
    if (!setup.parse(argc, argv))
    {
        std::fprintf(stderr, "quorvinal: %s\n", setup.error().c_str());
        tellPage(DemoApplication::kExitUsage, false, 0, setup.error());
        return DemoApplication::kExitUsage;
    }
    int32_t width = setup.width();
    int32_t height = setup.height();
    if (setup.fitWindow())
        WebCanvas::windowPixelSize(width, height);
    const std::string refused = refusedSize(width, height);
    if (!refused.empty())
    {
        std::fprintf(stderr, "quorvinal: %s\n", refused.c_str());
        tellPage(DemoApplication::kExitUsage, false, 0, refused);
        return DemoApplication::kExitUsage;
    }
    const int32_t workers = setup.workers();
    std::printf("Tracing on %d worker%s\n", workers, workers == 1 ? "" : "s");
    WebMessageBox::install();

    int code = 0;
    bool escaped = false;
    int32_t underruns = 0;
    {
        WebAudioOutput audio;
        WebCanvas canvas(setup.fitWindow(), setup.sound() ? &audio : nullptr);
        WebDisplay display(canvas);
        if (setup.run() != WebSetup::Run::Demo)
        {
            code = probe(setup, display);
        }
        else
        {
            WebPictureSaver pictures;
            DemoApplication::Options options = setup.options();
            options.soundSystem = WebAudioOutput::kCredit;
            options.screenshotFolder = "Downloads"; // F12 offers the picture as a download
            options.pictures = &pictures;
            options.presets.width = width;
            options.presets.height = height;
            OpenMptSoundLibrary sound(setup.sound() ? &audio : nullptr);
            DemoApplication application(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName,
                                        display, canvas, [](SetupDialog& dialog) { return dialog.start(); });
            code = application.run(options);
            escaped = canvas.escaped();
            underruns = audio.underruns();
        }
    }
    tellPage(code, escaped, underruns, "");
    return code;
}
