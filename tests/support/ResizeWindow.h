#pragma once

#include <SDL.h>

#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindow.h"

// Gives the window a new size as a user dragging its border would; the events' answer to the
// size event (true: the program should end).
inline bool resizeWindow(SdlWindow& window, int width, int height)
{
    SDL_SetWindowSize(window.sdlWindow(), width, height);
    SDL_Event resized;
    SDL_zero(resized);
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    return SdlEvents(window).handleEvent(resized);
}
