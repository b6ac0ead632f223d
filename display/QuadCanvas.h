#pragma once

#include <cstdint>

#include "display/GradientQuad.h"
#include "geometry/Vector3.h"

// A picture the traced quads of a frame can be filled into band by band from several threads at
// once, each band clipped to rows of its own, instead of being drawn one by one: the contract
// between a renderer's workers and a display that holds its picture on the processor.
class QuadCanvas
{
public:
    // The part of the smooth-shaded quad over the pixels x .. x + w - 1, y .. y + h - 1 (clipped
    // to the picture; corners top-left, top-right, bottom-right, bottom-left) that lies in the
    // clip, with the values drawing the whole quad gives there. Threads may fill disjoint rows at
    // once.
    virtual void fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                      const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft,
                                      const GradientQuad::Clip& clip) = 0;
    // Quads are being filled in this frame: called once, before the threads fill their rows.
    virtual void markFilled() = 0;

protected:
    ~QuadCanvas() = default;
};
