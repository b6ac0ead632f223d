#pragma once

#include <cstdint>

// Figures over whole frames given as 8-bit RGB triples, row by row.
class FrameStats
{
public:
    // A pixel is near-black when its brightest channel is below this (of 255).
    static constexpr int kNearBlackLevel = 16;

    // Share (0..1) of the pixels that are near-black.
    static double nearBlackFraction(const uint8_t* rgb, int pixelCount);

    // Share (0..1) of the pixels clipped to white: every channel at kWhiteLevel or more.
    static constexpr int kWhiteLevel = 250;
    static double whiteFraction(const uint8_t* rgb, int pixelCount);

    // Relative luminance (0..1) of an sRGB colour, linearised as for contrast ratios.
    static double relativeLuminance(const uint8_t* rgb);

    // Contrast ratio (1..21) between two relative luminances, whichever is lighter.
    static double contrastRatio(double luminanceA, double luminanceB);

    struct TextContrast
    {
        int textPixels = 0;     // pixels the text changed
        int readablePixels = 0; // of those, the ones at 3:1 or more against the background
        double readableShare() const { return textPixels ? double(readablePixels) / textPixels : 1.0; }
    };

    // Compares a frame with text drawn over it with the same frame without the text. A pixel is
    // text where the text made it at least `minimumChange` (0..1) lighter in luminance; it is
    // readable where the text colour stands at 3:1 or more against the background pixel.
    static TextContrast textContrast(const uint8_t* withText, const uint8_t* background, int pixelCount,
                                     const uint8_t* textColour, double minimumChange = 0.1);

    // Text against what surrounds it in the frame itself (so a shadow drawn with the text counts):
    // a pixel is text where the text alone, drawn over black (textAlone), is at half the text
    // colour's luminance or more; it is readable where the text colour stands at 3:1 or more
    // against the mean luminance of the frame's pixels within kSurroundReach (per 480 rows of
    // the frame: the fonts grow with it) that the text does not touch (black in textAlone). A
    // text pixel with no such pixel near counts as unreadable.
    static constexpr int kSurroundReach = 3;
    static TextContrast textContrastOverSurroundings(const uint8_t* frame, const uint8_t* textAlone, int width,
                                                     int height, const uint8_t* textColour);
};
