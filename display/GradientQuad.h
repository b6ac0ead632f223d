#pragma once

#include <algorithm>
#include <cstdint>

#include "geometry/Vector3.h"

// Which pixels of an image a smooth-shaded quad covers and with which blends, for the pictures
// that fill quads on the processor (the compositor's levels, the CPU display's floats): the
// pixels x .. x + w - 1, y .. y + h - 1 (inclusive corners, each corner pixel its own colour)
// clipped to the image and to a range of rows; each row runs from the blend of the left corners
// to the blend of the right ones, in single precision, as the OpenGL display draws it.
struct GradientQuad
{
    // The pixels a fill may change: columns left .. right - 1 of rows top .. bottom - 1.
    struct Clip
    {
        int32_t left, top, right, bottom;
    };

    int32_t x, y, w, h;
    Vector3 topLeft, topRight, bottomRight, bottomLeft;

    // Visits the quad's rows inside a width x height image and the clip, with the values the
    // whole quad has there. A
    // quad of at most three pixels a side with one colour at every corner has blend weights of 0,
    // 1/2 and 1 only, so where oneColour(colour) says each blend then gives the colour itself,
    // fill(py, px, count) stores the colour on each row's pixels px .. px + count - 1. Otherwise
    // span(py, px, i0, i1, left, right, sx) gets each row: its pixels px .. px + i1 - i0, whose
    // colours are left x (1 - s) + right x s with s = i x sx for i = i0 .. i1.
    template <typename OneColour, typename Fill, typename Span>
    void rows(int32_t width, int32_t height, const Clip& clip, OneColour oneColour, Fill fill, Span span) const
    {
        if (w <= 0 || h <= 0)
            return;
        const int32_t columnBegin = std::max(clip.left, 0), columnEnd = std::min(clip.right, width);
        const int32_t rowBegin = std::max(clip.top, 0), rowEnd = std::min(clip.bottom, height);
        const int32_t i0 = std::max(0, columnBegin - x), i1 = std::min(w - 1, columnEnd - 1 - x);
        const int32_t j0 = std::max(0, rowBegin - y), j1 = std::min(h - 1, rowEnd - 1 - y);
        if (i0 > i1 || j0 > j1)
            return; // nothing of the quad in these rows of the image
        if (w <= 3 && h <= 3 && same(topLeft, topRight) && same(topLeft, bottomRight) && same(topLeft, bottomLeft) &&
            oneColour(topLeft))
        {
            for (int32_t j = j0; j <= j1; ++j)
                fill(y + j, x + i0, i1 - i0 + 1);
            return;
        }
        const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
        const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
        for (int32_t j = j0; j <= j1; ++j)
        {
            const float t = static_cast<float>(j) * sy;
            const Vector3 left = topLeft.scaled(1.0f - t).plus(bottomLeft.scaled(t));
            const Vector3 right = topRight.scaled(1.0f - t).plus(bottomRight.scaled(t));
            span(y + j, x + i0, i0, i1, left, right, sx);
        }
    }

    static bool same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};
