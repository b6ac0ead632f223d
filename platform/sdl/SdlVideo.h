#pragma once

#include <string>

// Starting SDL's video subsystem for a window the user must see. Without a display SDL falls
// back to its invisible "offscreen" (or "dummy") driver, where a dialog would wait forever for
// an answer nobody can give; that counts as no display unless the user asked for that driver
// through SDL_VIDEODRIVER.
class SdlVideo
{
public:
    // Starts the subsystem (one reference, released by stop). False, with the reason in
    // error, when there is no display to show windows on.
    static bool start(std::string& error);
    static void stop();

    // Whether a driver name is one that shows nothing on screen.
    static bool isInvisibleDriver(const char* name);
};
