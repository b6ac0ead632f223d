#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "music/OpenMptSoundLibrary.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SetupDialogWindow.h"
#include "platform/sdl/SurfaceDisplay.h"
#include "shell/CommandLine.h"
#include "app/DemoApplication.h"
#include "capture/PngWriter.h"
#include "shell/DemoCapture.h"
#include "shell/RememberedChoices.h"

namespace
{

// Escape or closing the window fades the music out over this long instead of cutting it off.
constexpr int32_t kQuitFadeMs = 250;

// Ctrl-C during a capture: finish the frame, close the file so that it plays, and say so.
void stopCapture(int)
{
    DemoCapture::requestStop();
}

// Ctrl-C, a termination request and a closed terminal all stop a capture. The handler does
// not restart the call it interrupts, so that a call that blocks (opening a file that waits
// for a reader) ends too.
void handleStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = stopCapture;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    switch (commandLine.parse(argc, argv))
    {
    case CommandLine::Action::Exit:
        return 0;
    case CommandLine::Action::Error:
        return CommandLine::kExitUsage;
    case CommandLine::Action::WriteFailed:
        return OptionParser::kExitWriteFailed;
    case CommandLine::Action::Run:
        break;
    }

    if (commandLine.checkOnly())
        return 0;

    const std::string choicesPath = RememberedChoices::defaultPath();
    if (commandLine.forgetChoices())
    {
        std::string error;
        if (!RememberedChoices::forget(choicesPath, error))
        {
            std::fprintf(stderr, "quorvinal: %s\n", error.c_str());
            return DemoApplication::kExitNotStarted;
        }
        std::printf("quorvinal: the setup dialog's remembered choices are forgotten (%s)\n", choicesPath.c_str());
        return DemoApplication::kExitDemoRan;
    }

    if (commandLine.capturing())
    {
        handleStopSignals();
        DemoCapture::Options capture = commandLine.capture();
        capture.soundSystem = SdlAudioOutput::kCredit;
        return DemoCapture::run(capture);
    }

    if (commandLine.screen() >= 0)
    {
        const std::vector<std::string> screens = SdlVideo::screens();
        if (static_cast<size_t>(commandLine.screen()) >= screens.size())
        {
            std::fprintf(stderr, "quorvinal: there is no screen %d; the screens are:\n", commandLine.screen());
            for (const std::string& screen : screens)
                std::fprintf(stderr, "  %s\n", screen.c_str());
            return CommandLine::kExitUsage;
        }
        SdlVideo::setScreen(commandLine.screen());
    }

    DemoApplication::Options options = commandLine.options();
    options.soundSystem = SdlAudioOutput::kCredit;
    PngWriter pictures; // F12's pictures, as PNG files
    options.pictures = &pictures;
    options.quitFadeMs = kQuitFadeMs;
    // The dialog opens with its last choices, unless the options name others; Start keeps them.
    SetupChoices remembered;
    std::string warning;
    switch (RememberedChoices::load(choicesPath, remembered, options.deviceName, warning))
    {
    case RememberedChoices::Loaded::Choices:
        options.presets = commandLine.presetsOver(remembered);
        break;
    case RememberedChoices::Loaded::Ignored:
        std::fprintf(stderr, "quorvinal: %s\n", warning.c_str());
        break;
    case RememberedChoices::Loaded::NoFile:
        break;
    }
    if (!choicesPath.empty())
    {
        options.remember = [choicesPath](const SetupChoices& choices, const std::string& device)
        {
            std::string error;
            if (!RememberedChoices::save(choicesPath, choices, device, error))
                std::fprintf(stderr, "quorvinal: cannot remember the setup dialog's choices: %s\n", error.c_str());
        };
    }
    if (options.settings.renderer.presenter == RendererSettings::Presenter::Automatic)
    {
        // OpenGL drawn on the processor costs a frame more than the window surface does.
        options.settings.renderer.presenter =
            SdlWindow::softwareOpenGl() ? RendererSettings::Presenter::Surface : RendererSettings::Presenter::Composed;
    }
    if (options.settings.renderer.autoDetail)
    {
        options.settings.screen.refreshMs = 1000.0 / SdlWindow::refreshRate();
    }
    if (options.settings.screen.desktopSize && !SdlWindow::desktopSize(options.presets.width, options.presets.height))
    {
        std::fprintf(stderr, "quorvinal: the desktop's size is not known (no display)\n");
        return DemoApplication::kExitNotStarted;
    }
    // Messages are boxes on screen when someone is there to answer the dialog; an unattended
    // run (--no-dialog) writes them to standard error and never waits.
    if (!commandLine.options().skipDialog)
    {
        SdlMessageBox::install();
    }
    int code = 0;
    {
        // The one window and display of the run; they outlive the entry procedure.
        // The presenter picks the display: the finished frame through the window's surface, or
        // OpenGL.
        SdlWindow window;
        SdlEvents events(window);
        GLDisplay glDisplay(window);
        SurfaceDisplay surfaceDisplay(window);
        Display& display = options.settings.renderer.presenter == RendererSettings::Presenter::Surface
                               ? static_cast<Display&>(surfaceDisplay)
                               : glDisplay;
        window.setFullscreenKind(options.settings.screen.modeSwitch ? SdlWindow::Fullscreen::ModeSwitch
                                                                    : SdlWindow::Fullscreen::Desktop);
        window.setVsync(options.settings.screen.vsync);
        const WindowFit::Aspect aspect =
            options.settings.screen.classicAspect ? WindowFit::Aspect::Classic : WindowFit::Aspect::Fill;
        glDisplay.setAspect(aspect);
        surfaceDisplay.setAspect(aspect);
        glDisplay.setPresenter(options.settings.renderer.presenter == RendererSettings::Presenter::Composed
                                   ? GLDisplay::Presenter::Composed
                                   : GLDisplay::Presenter::Quads);
        SdlAudioOutput audio;
        OpenMptSoundLibrary sound(&audio);
        SetupDialogWindow dialogWindow;
        DemoApplication application(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName,
                                    display, events,
                                    [&dialogWindow](SetupDialog& dialog) { return dialogWindow.run(dialog); });
        code = application.run(options);
    }
    SDL_Quit();
    return code;
}
