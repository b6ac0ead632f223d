#include "shell/SdlLoopPlatform.h"

#include <SDL.h>

#include "shell/GLDisplay.h"

bool SdlLoopPlatform::pollEvent(bool& quit)
{
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        return false;
    }
    if (event.type == SDL_QUIT) {
        quit = true;
    } else {
        // Escape or the close button: the quit event is posted, and the loop ends now rather
        // than one frame later when SDL would hand that event out.
        quit = m_display.handleEvent(event);
    }
    return true;
}

uint32_t SdlLoopPlatform::ticks()
{
    return SDL_GetTicks();
}
