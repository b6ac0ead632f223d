#pragma once

#include <cstdint>

// Where the picture lies in a window's drawable: filling it (the view widens with it), or the
// classic 4:3 picture centred between black bars.
struct WindowFit
{
    enum class Aspect
    {
        Fill,
        Classic
    };

    int32_t width = 0; // the picture's size
    int32_t height = 0;
    int32_t x = 0; // its offset from the drawable's left and top (or bottom) edge
    int32_t y = 0;

    // The picture for a drawable of drawableWidth x drawableHeight pixels; a drawable of no
    // size yet (a window not shown) counts as one of the picture's size, width x height.
    static WindowFit of(Aspect aspect, int32_t drawableWidth, int32_t drawableHeight, int32_t width, int32_t height)
    {
        if (drawableWidth <= 0 || drawableHeight <= 0)
        {
            drawableWidth = width;
            drawableHeight = height;
        }
        WindowFit fit{drawableWidth, drawableHeight, 0, 0};
        if (aspect == Aspect::Classic)
        {
            if (static_cast<int64_t>(drawableWidth) * 3 > static_cast<int64_t>(drawableHeight) * 4)
                fit.width = static_cast<int32_t>(static_cast<int64_t>(drawableHeight) * 4 / 3);
            else
                fit.height = static_cast<int32_t>(static_cast<int64_t>(drawableWidth) * 3 / 4);
        }
        fit.x = (drawableWidth - fit.width) / 2;
        fit.y = (drawableHeight - fit.height) / 2;
        return fit;
    }
};
