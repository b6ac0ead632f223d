// The browser version's entry point: the page calls it with its setup form's choices when Start
// is pressed (scripts/web.sh builds it). It puts the demo on the web platform as shell/main.cpp
// puts it on SDL: the same entry procedure, the same settings and the same main loop.
#include <cstdio>

#include <emscripten/emscripten.h>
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
#include "platform/web/WebSetup.h"
#include "platform/web/WebTimelineProbe.h"

namespace
{

// Chosen frames or the benchmark: the timeline's frames without the music or the clock.
int probe(const WebSetup& setup, WebDisplay& display)
{
    display.configure(setup.width(), setup.height(), View::kClassicScale, 32, false);
    DemoAssembly demo(display, setup.rendererSettings(), WebAudioOutput::kCredit);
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
            DemoApplication::Options options = setup.options();
            options.soundSystem = WebAudioOutput::kCredit;
            options.screenshotFolder = "Downloads"; // F12 offers the picture as a download (web/capture)
            if (setup.fitWindow())
                WebCanvas::windowPixelSize(options.presets.width, options.presets.height);
            OpenMptSoundLibrary sound(setup.sound() ? &audio : nullptr);
            DemoApplication application(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName,
                                        display, canvas, [](SetupDialog& dialog) { return dialog.start(); });
            code = application.run(options);
            escaped = canvas.escaped();
            underruns = audio.underruns();
        }
    }
    MAIN_THREAD_EM_ASM(
        {
            if (Module.quorvinalEnded)
                Module.quorvinalEnded($0, $1, $2);
        },
        code, escaped ? 1 : 0, underruns);
    return code;
}
