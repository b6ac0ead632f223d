#pragma once

#include <cstdint>

class Painter;

// The five text fonts of the demo ("Arial" bold), sized by the display height, and the pixel
// sizes they were made with.
struct DemoFonts
{
    static constexpr int32_t kCount = 5;
    enum Index
    {
        Group = 0,
        Presents,
        Title,
        SceneTitle,
        Credits
    };

    int32_t handle[kCount] = {0, 0, 0, 0, 0}; // fonts returned by createFont
    int32_t size[kCount] = {0, 0, 0, 0, 0};   // their pixel heights

    // Pixel heights for a display height, in Index order. The setup dialog's heights 240, 384,
    // 480, 600 and 768 have fixed sizes; any other height is scaled from the 480 sizes.
    static void sizesForHeight(int32_t displayHeight, int32_t sizes[kCount]);

    // Creates the five fonts in Index order on the display. False as soon as one cannot be made
    // (createFont returned 0); the display has then reported why.
    bool create(Painter& display);

    int32_t groupFont() const { return handle[Group]; }
    int32_t presentsFont() const { return handle[Presents]; }
    int32_t titleFont() const { return handle[Title]; }
    int32_t sceneTitleFont() const { return handle[SceneTitle]; }
    int32_t creditsFont() const { return handle[Credits]; }
};
