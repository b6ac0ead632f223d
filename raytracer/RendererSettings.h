#pragma once

#include <cstdint>
#include <string>

// How the demo's frames are made, in the units the renderer works in: chosen once (in the
// setup dialog or on the command line) and handed on by value.
struct RendererSettings
{
    // How the traced blocks reach the screen: composed into one image on the processor and
    // shown by OpenGL under its flares, text and fades, drawn as one smooth-shaded OpenGL quad
    // each, or composed with everything drawn over them into one finished image on the
    // processor and shown through the window's surface without OpenGL (which does not wait for
    // the screen's refresh). Automatic: the window surface where OpenGL is drawn on the
    // processor (a software driver, or none), where it costs a frame more than the surface
    // does, otherwise composed.
    enum class Presenter
    {
        Automatic,
        Composed,
        Quads,
        Surface
    };

    // How the finished picture looks: as the demo always drew it, or remastered (flares that
    // ease in and out, a tone curve with bloom and vignette, text over a soft shadow).
    enum class Look
    {
        Classic,
        Remastered
    };

    int32_t finestBlockPixels = 1; // smallest block side the renderer splits down to: 1, 2, 4 or 8
    int32_t firstBlockPixels = 4;  // side of the blocks a frame starts from
    bool lensFlares = true;
    int32_t threads = 0; // threads that trace a frame; 0: one per core
    Presenter presenter = Presenter::Automatic;
    bool autoDetail = false; // the finest block follows the frame times, starting at the finest
    // Samples per pixel each way, averaged (2: 2 x 2 samples), on a display that composes its
    // picture on the processor; 1: one sample per pixel.
    int32_t supersample = 1;
    Look look = Look::Classic;

    bool remastered() const { return look == Look::Remastered; }
    // The look named "classic" or "remastered"; false for any other name.
    static bool lookNamed(const std::string& name, Look& look)
    {
        if (name != "classic" && name != "remastered")
            return false;
        look = name == "classic" ? Look::Classic : Look::Remastered;
        return true;
    }

    // Whether a finest block size is one the renderer offers.
    static bool isDetail(int32_t pixels) { return pixels == 1 || pixels == 2 || pixels == 4 || pixels == 8; }
};
