#pragma once

#include <cstdint>

// The setup dialog's choices that neither the display nor the sound system keeps.
struct DemoSettings
{
    bool soundEnabled = false;
    int32_t finestBlockPoints = 0; // smallest renderer block in sample points: 2, 3, 5 or 9
    int32_t initialBlockSize = 0;  // first-level block side in pixels: 4, 8, 16 or 32
    bool lensFlares = true;
};

// The one record of a run, filled by the setup dialog and read by the start-up.
extern DemoSettings demoSettings;
