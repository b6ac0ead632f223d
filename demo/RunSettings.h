#pragma once

#include <cstdint>

#include "raytracer/RendererSettings.h"

// One run's settings in native units: how the frames are made, the screen they show on (or
// the size a capture makes), the sound that plays and the part of the timeline captured. The command line, the setup
// dialog and the browser's form fill it; the application owns it for the run and the demo reads it from there.
struct RunSettings
{
    RendererSettings renderer;

    struct Screen
    {
        int32_t width = 320; // pixels
        int32_t height = 240;
        int32_t bitsPerPixel = 32;
        bool fullscreen = true;
        bool vsync = true;                // frames wait for the screen's refresh
        bool desktopSize = false;         // the picture as large as the desktop
        bool modeSwitch = false;          // full screen switches the screen's mode instead of covering the desktop
        bool classicAspect = false;       // the 4:3 picture between black bars instead of filling the window
        double refreshMs = 1000.0 / 60.0; // the screen's refresh interval, for automatic detail
    };
    Screen screen;

    struct Sound
    {
        int32_t mixingRate = 22050; // hertz
        int32_t device = 0;         // the sound system's device number; -1 for none
    };
    Sound sound;

    // The part of the timeline a capture makes: [fromMs, toMs).
    struct Range
    {
        int32_t fromMs = 0;
        int32_t toMs = 311000; // the end of the demo
    };
    Range range;
};
