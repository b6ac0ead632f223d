#include <SDL.h>

#include "shell/CommandLine.h"
#include "shell/DemoApplication.h"
#include "shell/DemoSettings.h"
#include "shell/GLDisplay.h"
#include "shell/OpenMptSoundLibrary.h"
#include "shell/SdlLoopPlatform.h"
#include "shell/SetupDialogWindow.h"

// The one display of the program; it outlives the entry procedure.
GLDisplay demoDisplay;

int main(int argc, char** argv) {
    CommandLine commandLine;
    switch (commandLine.parse(argc, argv)) {
        case CommandLine::Action::Exit:
            return 0;
        case CommandLine::Action::Error:
            return CommandLine::kExitUsage;
        case CommandLine::Action::Run:
            break;
    }

    int code = 0;
    {
        OpenMptSoundLibrary sound;
        SdlLoopPlatform platform(demoDisplay);
        SetupDialogWindow dialogWindow;
        DemoApplication application(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName,
                                    demoDisplay, platform,
                                    [&dialogWindow](SetupDialog& dialog) { return dialogWindow.run(dialog); },
                                    demoSettings);
        code = application.run(commandLine.options());
    }
    SDL_Quit();
    return code;
}
