#pragma once

#include <cstdint>

// The camera's view for a picture of width x height pixels: how far the view plane (at
// distance 1) reaches to the sides and up and down. The classic picture is 4:3 with a horizontal
// half-extent of 0.5 and a vertical one of 0.5 x 0.8. A wider picture keeps the classic vertical
// extent and reaches further to the sides; a taller one keeps the horizontal extent and reaches
// further up and down. So nothing of the classic view is cropped, and shapes keep the
// proportions they have in the classic picture.
struct View
{
    // Vertical extent relative to the horizontal one in the classic picture.
    static constexpr float kClassicScale = 0.8f;

    double horizontal = 1.0; // the classic horizontal extent times this
    double vertical = 1.0;   // the classic vertical extent times this

    // The view for a picture size; exactly (1, 1) for every 4:3 size.
    static View forSize(int32_t width, int32_t height)
    {
        View view;
        if (width <= 0 || height <= 0)
            return view;
        // Compared in integers, so that every 4:3 size is exactly classic.
        const int64_t wide = static_cast<int64_t>(width) * 3;
        const int64_t tall = static_cast<int64_t>(height) * 4;
        if (wide > tall)
            view.horizontal = static_cast<double>(wide) / static_cast<double>(tall);
        else if (tall > wide)
            view.vertical = static_cast<double>(tall) / static_cast<double>(wide);
        return view;
    }

    // Half-extents of the view plane, for a display's view scale (kClassicScale in the demo).
    double halfWidth() const { return 0.5 * horizontal; }
    double halfHeight(float viewScale) const { return 0.5 * static_cast<double>(viewScale) * vertical; }
};
