#pragma once

// The bounding box of the inked (not black) pixels of a picture, whatever stores its pixels.
#include <algorithm>

struct InkBox
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// isInk(x, y) says whether the pixel at (x, y) is not black.
template <typename IsInk>
InkBox inkBox(int width, int height, IsInk isInk)
{
    InkBox b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isInk(x, y))
            {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}
