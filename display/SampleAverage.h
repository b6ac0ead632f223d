#pragma once

#include <cstdint>

// What a supersampled picture is made of: every n x n block of a picture traced at n times the
// size each way averaged into one pixel, each channel the block's mean rounded to the nearest
// level. A supersampled capture averages its frames this way, and so does the renderer for a
// window's picture traced with n x n samples per pixel.
class SampleAverage
{
public:
    // Averages the samples (width x n by height x n of them, bytesPerSample bytes each, R, G, B
    // first, rows top first) into rows rowBegin .. rowEnd - 1 of an RGBA picture of width x
    // height pixels (rows top first, alpha 255).
    static void average(const uint8_t* samples, int32_t bytesPerSample, int32_t width, int32_t n, uint8_t* rgba,
                        int32_t rowBegin, int32_t rowEnd);
};
