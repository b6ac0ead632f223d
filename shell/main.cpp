#include <SDL.h>

#include "demo/DemoSettings.h"
#include "music/OpenMptSoundLibrary.h"
#include "platform/GLDisplay.h"
#include "platform/SdlAudioOutput.h"
#include "platform/SdlMessageBox.h"
#include "platform/SdlWindow.h"
#include "platform/SetupDialogWindow.h"
#include "shell/CommandLine.h"
#include "shell/DemoApplication.h"

// The one window and display of the program; they outlive the entry procedure.
SdlWindow demoWindow;
GLDisplay demoDisplay(demoWindow);

int main(int argc, char** argv)
{
    CommandLine commandLine;
    switch (commandLine.parse(argc, argv))
    {
    case CommandLine::Action::Exit:
        return 0;
    case CommandLine::Action::Error:
        return CommandLine::kExitUsage;
    case CommandLine::Action::Run:
        break;
    }

    // Messages are boxes on screen when someone is there to answer the dialog; an unattended
    // run (--no-dialog) writes them to standard error and never waits.
    if (!commandLine.options().skipDialog)
    {
        SdlMessageBox::install();
    }
    demoDisplay.setPresenter(commandLine.options().composedFrames ? GLDisplay::Presenter::Composed
                                                                  : GLDisplay::Presenter::Quads);
    int code = 0;
    {
        SdlAudioOutput audio;
        OpenMptSoundLibrary sound(&audio);
        SetupDialogWindow dialogWindow;
        DemoApplication application(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName,
                                    demoDisplay, demoWindow,
                                    [&dialogWindow](SetupDialog& dialog) { return dialogWindow.run(dialog); },
                                    demoSettings);
        code = application.run(commandLine.options());
    }
    SDL_Quit();
    return code;
}
