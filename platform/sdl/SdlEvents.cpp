#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include "platform/sdl/SdlWindow.h"

namespace
{

void postQuit()
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace

bool SdlEvents::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    {
        m_window.noteResized();
        return false;
    }
    if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
        (event.key.keysym.mod & KMOD_ALT) != 0)
    {
        m_window.toggleFullscreen();
        return false;
    }
    const bool close = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE;
    const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
    if (close || escape)
    {
        postQuit();
        return true;
    }
    return false;
}

bool SdlEvents::pollEvent(bool& quit)
{
    SDL_Event event;
    m_lastKey = ViewerKey::None;
    if (SDL_PollEvent(&event) == 0)
    {
        return false;
    }
    m_lastKey = viewerKeyOf(event);
    if (event.type == SDL_QUIT)
    {
        quit = true;
    }
    else
    {
        // Escape or the close button: the quit event is posted, and the loop ends now rather
        // than one frame later when SDL would hand that event out.
        quit = handleEvent(event);
    }
    return true;
}

uint32_t SdlEvents::ticks()
{
    return SDL_GetTicks();
}

void SdlEvents::waitForEvent(int32_t timeoutMs)
{
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

ViewerKey SdlEvents::viewerKeyOf(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN)
    {
        return ViewerKey::None;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    const bool repeat = event.key.repeat != 0;
    switch (key)
    {
    case SDLK_LEFT:
        return ViewerKey::Left;
    case SDLK_RIGHT:
        return ViewerKey::Right;
    default:
        break;
    }
    if (repeat)
    {
        return ViewerKey::None;
    }
    switch (key)
    {
    case SDLK_SPACE:
        return ViewerKey::Space;
    case SDLK_PAGEUP:
        return ViewerKey::PageUp;
    case SDLK_PAGEDOWN:
        return ViewerKey::PageDown;
    case SDLK_HOME:
        return ViewerKey::Home;
    case SDLK_TAB:
        return ViewerKey::Tab;
    case SDLK_F1:
        return ViewerKey::F1;
    case SDLK_F12:
        return ViewerKey::F12;
    default:
        return ViewerKey::None;
    }
}
