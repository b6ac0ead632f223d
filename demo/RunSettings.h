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
