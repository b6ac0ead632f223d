#pragma once

#include <string>
#include <vector>

// Starting SDL's video subsystem for a window the user must see. Without a display SDL falls
// back to its invisible "offscreen" (or "dummy") driver, where a dialog would wait forever for
// an answer nobody can give; that counts as no display unless the user asked for that driver
// through SDL_VIDEODRIVER.
class SdlVideo
{
public:
    // The name the desktop knows the program by: its desktop entry's and icon's, and so its
    // windows' class on X11 and app id on Wayland.
    static constexpr const char* kDesktopId = "org.quorvinal.Quorvinal";

    // Starts the subsystem (one reference, released by stop), its windows named by kDesktopId
    // (unless SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS says otherwise). False, with the reason in
    // error, when there is no display to show windows on.
    static bool start(std::string& error);
    static void stop();

    // The screen (SDL's display index, from 0) the program's windows open on and take their
    // sizes and modes from; the first unless set.
    static void setScreen(int index) { s_screen = index; }
    static int screen() { return s_screen; }
    // The screens there are, one line each ("0: 1920 x 1080, DP-1"); empty without a display.
    static std::vector<std::string> screens();

    // Whether a driver name is one that shows nothing on screen.
    static bool isInvisibleDriver(const char* name);
    // Whether a driver has no window surface of its own (Wayland's): SDL then makes the surface
    // a renderer's texture, which must not be turned off.
    static bool surfaceNeedsRenderer(const char* name);

private:
    static int s_screen;
};
