#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

#include "raytracer/FrameAnatomy.h"

class Painter;

// Shows how the renderer made a frame, drawn over the frame: every finished block's outline,
// coloured by its size (first-level blocks blue through green and yellow to the finest in red),
// so that a viewer sees where the rays went (edges, shadows, textures) and where one quad
// covers a wall; or every traced point as a dot over the darkened picture. A scene draws it
// into its picture right after tracing (before the grade, the present step and the flares),
// with the display's own quads, so it shows on every presenter, in screenshots and in captures.
class AnatomyOverlay
{
public:
    enum class Mode
    {
        Off,
        Blocks,
        Samples
    };
    // The mode after `mode` as the viewer's key steps through them: off, blocks, samples, off.
    static Mode next(Mode mode);
    // "off", "blocks", "samples"; and back (false for any other name).
    static const char* name(Mode mode);
    static bool parse(const char* name, Mode& mode);

    // How strongly the picture is darkened under the sample dots.
    static constexpr float kSamplesShade = 0.6f;
    // How strongly the picture is darkened under the outlines.
    static constexpr float kBlocksShade = 0.3f;
    // The colour of a block's outline by how often it was cut (FrameAnatomy::depth) out of the
    // most a block of its frame could be.
    static Vector3 blockColour(int32_t depth, int32_t deepest);
    // Where a block's outline lies in the shown picture (n samples per pixel each way): its
    // top edge is (x, y) .. (x + w - 1, y), its left edge (x, y) .. (x, y + h - 1).
    struct Edges
    {
        int32_t x, y, w, h;
    };
    static Edges edgesOf(const FrameAnatomy::Block& block, int32_t n, int32_t width, int32_t height);
    static const Vector3 kSampleColour;

    // Draws the anatomy of a frame over the display's picture in this mode (nothing when Off).
    static void draw(Painter& painter, const FrameAnatomy& anatomy, Mode mode);
};
