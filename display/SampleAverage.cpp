/*
 * Shrinks an n x n supersampled picture by integer block means. It keeps no state and writes just
 * the requested rows, so threads can share one picture by taking disjoint row ranges.
 */
#include "display/SampleAverage.h"

#include <cstddef>

void SampleAverage::average(const uint8_t* samples, int32_t bytesPerSample, int32_t width, int32_t n, uint8_t* rgba,
                            int32_t rowBegin, int32_t rowEnd)
{
    const size_t sampleRow = static_cast<size_t>(width) * n * bytesPerSample;
    const int32_t count = n * n;
    for (int32_t y = rowBegin; y < rowEnd; ++y)
    {
        // Row indices count from the top of the whole picture, so both pointers must address its
        // first row, not the band's.
        const uint8_t* block = samples + static_cast<size_t>(y) * n * sampleRow;
        uint8_t* q = rgba + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, block += static_cast<size_t>(n) * bytesPerSample, q += 4)
        {
            int32_t sum[3] = {0, 0, 0};
            for (int32_t j = 0; j < n; ++j)
            {
                const uint8_t* p = block + j * sampleRow;
                for (int32_t i = 0; i < n; ++i, p += bytesPerSample)
                {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            // Adding half the divisor rounds to nearest, halves upwards: with n = 2, a sum of 10
            // gives (10 + 2) / 4 = 3.
            for (int k = 0; k < 3; ++k)
                q[k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
            q[3] = 255;
        }
    }
}
