/*
 * Prices a picture as a fixed sum plus a rate per pixel; largestLike() solves that formula for the
 * pixel count, then lets fits() confirm each candidate size.
 */
#include "platform/web/portable/PictureBudget.h"

#include <cassert>
#include <cmath>

int64_t PictureBudget::cost(int32_t width, int32_t height)
{
    assert(width > 0 && height > 0);
    // The cast widens the product to 64 bits before it can overflow: 640x480 costs 100663296 +
    // 307200 * 48 = 115408896 bytes.
    return kFixedBytes + static_cast<int64_t>(width) * height * kBytesPerPixel;
}

bool PictureBudget::fits(int32_t width, int32_t height) const
{
    return cost(width, height) <= m_freeBytes;
}

void PictureBudget::largestLike(int32_t width, int32_t height, int32_t& fitWidth, int32_t& fitHeight) const
{
    assert(width > 0 && height > 0);
    fitWidth = 0;
    fitHeight = 0;
    const int64_t pixels = (m_freeBytes - kFixedBytes) / kBytesPerPixel;
    if (pixels <= 0)
        return;
    // The scale that spends the pixels left, then down to whole multiples of 16 until it fits.
    const double scale = std::sqrt(static_cast<double>(pixels) / (static_cast<double>(width) * height));
    // The scale is capped at 1, so the result is never wider than asked.
    int32_t w = static_cast<int32_t>(std::floor(width * std::fmin(scale, 1.0) / 16.0)) * 16;
    while (w >= 16)
    {
        const int32_t h = static_cast<int32_t>(std::lround(static_cast<double>(w) * height / width));
        if (h >= 1 && fits(w, h))
        {
            fitWidth = w;
            fitHeight = h;
            return;
        }
        w -= 16;
    }
}
