/*
 * Brings SDL's video subsystem up and down by reference count, and refuses a driver that draws
 * nowhere unless the user named a driver. A successful start takes one reference, which a stop
 * must give back. A failed start leaves no reference behind and its reason in error. screens pairs
 * the two itself, so it can be called before any window exists.
 */
#include "platform/sdl/SdlVideo.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

bool SdlVideo::isInvisibleDriver(const char* name)
{
    return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

int SdlVideo::s_screen = 0;

std::vector<std::string> SdlVideo::screens()
{
    std::vector<std::string> lines;
    std::string error;
    if (!start(error))
        return lines;
    // A negative count, SDL's error result, never enters the loop, so the list stays empty.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    {
        SDL_DisplayMode mode;
        const char* name = SDL_GetDisplayName(i);
        std::string line = std::to_string(i) + ":";
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0)
            line += " " + std::to_string(mode.w) + " x " + std::to_string(mode.h);
        if (name != nullptr && *name != '\0')
            line += std::string(", ") + name;
        lines.push_back(line);
    }
    stop();
    return lines;
}

bool SdlVideo::surfaceNeedsRenderer(const char* name)
{
    return name != nullptr && std::strcmp(name, "wayland") == 0;
}

bool SdlVideo::start(std::string& error)
{
    // The final 0 keeps a value already in the environment. Both are set before SDL_InitSubSystem
    // because SDL reads them as its video driver starts.
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool chosenByUser = requested != nullptr && *requested != '\0';
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool displayNamed = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');

    // A display server that is named but refuses the connection for a moment (one starting up,
    // or busy with many clients) gets a few more tries before the demo gives up on it.
    const int attempts = displayNamed ? 4 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The pauses grow: 100, 200 and 300 ms before the second, third and fourth tries, 600 ms
        // at most.
        if (attempt > 0)
            SDL_Delay(100 * static_cast<Uint32>(attempt));
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            error = std::string("no display available (") + SDL_GetError() + ")";
            continue;
        }
        if (chosenByUser || !isInvisibleDriver(SDL_GetCurrentVideoDriver()))
            return true;
        // Gives back the reference just taken, so that a failure leaves the caller nothing to
        // stop.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (displayNamed)
        {
            error = std::string("cannot connect to the display ") + (x11 && *x11 ? x11 : wayland);
        }
        else
        {
            error = "no display available (DISPLAY and WAYLAND_DISPLAY are not set)";
        }
    }
    return false;
}

void SdlVideo::stop()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
