#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raytracer/AnatomyOverlay.h"
#include "raytracer/RendererSettings.h"

// What quorvinal-render is asked to draw: one frame of the test world, or frames of the demo's
// timeline (when `timeline` holds times).
struct RenderOptions
{
    int32_t width = 640;
    int32_t height = 480;
    int32_t detail = 1; // finest block side in pixels: 1, 2, 4 or 8
    int32_t timeMs = 0; // scene time of the test world's frame
    bool lensFlares = true;
    bool openGl = false;           // timeline frames through the OpenGL display
    bool composed = true;          // ... with the ray-traced blocks composed on the processor
    bool surface = false;          // without openGl: the whole frame in 8-bit levels, as the surface presenter
    std::vector<int32_t> timeline; // timeline times in ms
    std::string output;            // PNG file to write; "%t" is replaced by the time
    int32_t threads = 0;           // tracing threads (0: one per core)
    bool packets = true;           // rays traced in packets, or one by one by the reference tracer
    RendererSettings::Look look = RendererSettings::Look::Classic;
    AnatomyOverlay::Mode show = AnatomyOverlay::Mode::Off; // how the frames are made, drawn over them

    RendererSettings settings() const
    {
        return RendererSettings{
            .finestBlockPixels = detail, .lensFlares = lensFlares, .threads = threads, .look = look};
    }
};
