#pragma once

#include <cstdint>
#include <vector>

#include "demo/ShadowedText.h"
#include "display/ImageDisplay.h"

// A picture of one background colour with one line of white bold text drawn over it as a look
// draws text (ShadowedText), read back as RGB: what the text-contrast measures are tried on.
// font is 0 when the typeface cannot be made (nothing is drawn then).
struct ShadowedTextFrame
{
    ImageDisplay display;
    int32_t font = 0;
    std::vector<uint8_t> rgb;

    ShadowedTextFrame(int32_t width, int32_t height, int32_t pixelHeight, float x, float baseline, const char* text,
                      const Vector3& background, RendererSettings::Look look)
        : rgb(static_cast<size_t>(width) * height * 3)
    {
        display.configure(width, height, 0.8f, 32, false);
        font = display.createFont("Arial", pixelHeight, true, false, false);
        display.clear(background);
        if (font != 0)
            ShadowedText(look).draw(display, x, baseline, font, text, Vector3(1, 1, 1));
        display.readRgb(rgb.data());
    }
};
