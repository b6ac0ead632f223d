#pragma once

#include <cstdint>

#include "raytracer/RendererSettings.h"
#include "tools/artcheck/FrameStats.h"

// The readability of the intro's and the title cards' text in a look: timeline frames every
// `every` ms of the intro and of each card, compared with the same text drawn alone over black,
// give the share of text pixels at 3:1 or more against their surroundings, as
// FrameStats::textContrastOverSurroundings judges the credits but over a reach that spans the
// titles' wider strokes; one line per part (worst frame, frames under 98 %, share of all its
// text pixels), every frame's with verbose.
class TitleContrast
{
public:
    static constexpr double kReadableShare = 0.98;
    // Pixels round a text pixel (per 480 rows of the frame) whose mean is its surroundings: more
    // than half the widest stroke of the largest title.
    static constexpr int kSurroundReach = 12;

    // A pixel is text where textAlone (the text over black) is at half the text colour's
    // luminance or more; it is readable where the text colour stands at 3:1 or more against the
    // mean luminance of the frame's pixels within the reach that the text does not touch (black
    // in textAlone). A text pixel with no such pixel near counts as unreadable.
    static FrameStats::TextContrast overSurroundings(const uint8_t* frame, const uint8_t* textAlone, int width,
                                                     int height, const uint8_t* textColour);

    // Prints the figures; returns 1 (having said why) when the fonts cannot be made, else 0.
    static int measure(int32_t width, int32_t height, RendererSettings::Look look, int32_t every, bool verbose);
};
