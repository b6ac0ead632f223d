/*
 * Measures frames of 8-bit RGB pixels: how much is almost black or white, and how well text stands
 * out. The contrast figures all go through relativeLuminance, which weighs linearised channels,
 * and contrastRatio. One text measure compares each pixel with the same pixel without text, the
 * other with the mean of the untouched pixels around it.
 */
#include "tools/artcheck/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace
{

// Undoes the sRGB curve, so that luminances can be weighed and averaged as light. Level 128 gives
// about 0.22, not 0.5.
double linear(uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double FrameStats::nearBlackFraction(const uint8_t* rgb, int pixelCount)
{
    if (pixelCount <= 0)
        return 0.0;
    int dark = 0;
    for (int i = 0; i < pixelCount; ++i)
    {
        const uint8_t* p = rgb + 3 * i;
        // The brightest channel decides, so a deep pure blue is not counted as dark.
        if (std::max({p[0], p[1], p[2]}) < kNearBlackLevel)
            ++dark;
    }
    return static_cast<double>(dark) / pixelCount;
}

double FrameStats::whiteFraction(const uint8_t* rgb, int pixelCount)
{
    if (pixelCount <= 0)
        return 0.0;
    int white = 0;
    for (int i = 0; i < pixelCount; ++i)
    {
        const uint8_t* p = rgb + 3 * i;
        if (std::min({p[0], p[1], p[2]}) >= kWhiteLevel)
            ++white;
    }
    return static_cast<double>(white) / pixelCount;
}

double FrameStats::relativeLuminance(const uint8_t* rgb)
{
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double FrameStats::contrastRatio(double luminanceA, double luminanceB)
{
    const double light = std::max(luminanceA, luminanceB);
    const double dark = std::min(luminanceA, luminanceB);
    // The 0.05 keeps the divisor above zero for black; white on black gives 1.05 / 0.05 = 21.
    return (light + 0.05) / (dark + 0.05);
}

FrameStats::TextContrast FrameStats::textContrast(const uint8_t* withText, const uint8_t* background, int pixelCount,
                                                  const uint8_t* textColour, double minimumChange)
{
    TextContrast result;
    const double text = relativeLuminance(textColour);
    for (int i = 0; i < pixelCount; ++i)
    {
        const double over = relativeLuminance(withText + 3 * i);
        const double under = relativeLuminance(background + 3 * i);
        // The difference is signed, so pixels the text darkened are not counted as text.
        if (over - under < minimumChange)
            continue;
        ++result.textPixels;
        // Takes the full text colour rather than the pixel as drawn, so a soft letter edge is
        // judged like the letter's core. White passes up to a background luminance of 0.30.
        if (contrastRatio(text, under) >= 3.0)
            ++result.readablePixels;
    }
    return result;
}

FrameStats::TextContrast FrameStats::textContrastOverSurroundings(const uint8_t* frame, const uint8_t* textAlone,
                                                                  int width, int height, const uint8_t* textColour)
{
    TextContrast result;
    const double text = relativeLuminance(textColour);
    // Integer arithmetic with a floor: 60 rows give 3, 720 rows give 4 and 960 rows give 6.
    const int reach = std::max(kSurroundReach, kSurroundReach * height / 480);
    // Only exact black counts. A faint letter edge is therefore neither text nor surroundings, and
    // its mixed colour stays out of the mean.
    auto untouched = [&](int i)
    {
        return textAlone[3 * i] == 0 && textAlone[3 * i + 1] == 0 && textAlone[3 * i + 2] == 0;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int i = y * width + x;
            // For white text this keeps grey levels from 188 up.
            if (relativeLuminance(textAlone + 3 * i) < 0.5 * text)
                continue;
            ++result.textPixels;
            double sum = 0.0;
            int count = 0;
            for (int yy = std::max(0, y - reach); yy <= std::min(height - 1, y + reach); ++yy)
                for (int xx = std::max(0, x - reach); xx <= std::min(width - 1, x + reach); ++xx)
                {
                    const int j = yy * width + xx;
                    if (!untouched(j))
                        continue;
                    sum += relativeLuminance(frame + 3 * j);
                    ++count;
                }
            // The count is tested first, since deep inside a thick stroke there may be no
            // untouched pixel and the mean would divide by zero.
            if (count > 0 && contrastRatio(text, sum / count) >= 3.0)
                ++result.readablePixels;
        }
    return result;
}
