#include "raytracer/AnatomyOverlay.h"

#include <algorithm>
#include <cstring>

#include "display/Painter.h"
#include "raytracer/FrameAnatomy.h"

const Vector3 AnatomyOverlay::kSampleColour(1.0f, 0.92f, 0.35f);

AnatomyOverlay::Mode AnatomyOverlay::next(Mode mode)
{
    switch (mode)
    {
    case Mode::Off:
        return Mode::Blocks;
    case Mode::Blocks:
        return Mode::Samples;
    case Mode::Samples:
        break;
    }
    return Mode::Off;
}

const char* AnatomyOverlay::name(Mode mode)
{
    switch (mode)
    {
    case Mode::Blocks:
        return "blocks";
    case Mode::Samples:
        return "samples";
    case Mode::Off:
        break;
    }
    return "off";
}

bool AnatomyOverlay::parse(const char* text, Mode& mode)
{
    for (Mode m : {Mode::Off, Mode::Blocks, Mode::Samples})
        if (std::strcmp(text, name(m)) == 0)
        {
            mode = m;
            return true;
        }
    return false;
}

Vector3 AnatomyOverlay::blockColour(int32_t depth, int32_t deepest)
{
    // From the first level to the finest: a dim blue, cyan, green, yellow, red.
    static const Vector3 kColours[] = {
        Vector3(0.12f, 0.22f, 0.6f), Vector3(0.1f, 0.75f, 0.9f), Vector3(0.25f, 0.95f, 0.3f),
        Vector3(1.0f, 0.88f, 0.15f), Vector3(1.0f, 0.15f, 0.1f),
    };
    constexpr int32_t kLast = static_cast<int32_t>(sizeof kColours / sizeof kColours[0]) - 1;
    if (deepest <= 0)
        return kColours[0];
    const int32_t d = std::clamp(depth, 0, deepest);
    return kColours[(d * kLast + deepest / 2) / deepest];
}

namespace
{

void solidQuad(Painter& display, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& colour)
{
    display.drawGradientQuad(x, y, w, h, &colour, &colour, &colour, &colour);
}

// The traced picture's coordinate c in the shown picture's pixels (n samples per pixel),
// within 0 .. limit - 1.
int32_t shown(int32_t c, int32_t n, int32_t limit)
{
    return std::clamp(c / n, 0, limit - 1);
}

} // namespace

AnatomyOverlay::Edges AnatomyOverlay::edgesOf(const FrameAnatomy::Block& b, int32_t n, int32_t width, int32_t height)
{
    const int32_t x0 = shown(b.x0, n, width), x1 = shown(b.x1, n, width);
    const int32_t y0 = shown(b.y0, n, height), y1 = shown(b.y1, n, height);
    return Edges{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void AnatomyOverlay::draw(Painter& display, const FrameAnatomy& anatomy, Mode mode)
{
    if (mode == Mode::Off)
        return;
    const int32_t n = std::max(1, anatomy.samplesPerPixel());
    const int32_t width = display.width();
    const int32_t height = display.height();
    display.setBlendMode(Painter::BlendMode::Off);
    if (mode == Mode::Samples)
    {
        display.fadeScreen(kSamplesShade);
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Point& p : anatomy.bandPoints(band))
                solidQuad(display, shown(p.x, n, width), shown(p.y, n, height), 1, 1, kSampleColour);
        return;
    }
    display.fadeScreen(kBlocksShade);
    // Each block's top and left edge: a block's right and bottom edges are its neighbours' left
    // and top ones (blocks share their corner rows and columns). The first level first, so that
    // where outlines meet the finer block's colour shows.
    const int32_t deepest = anatomy.deepest();
    for (int32_t depth = 0; depth <= deepest; ++depth)
    {
        const Vector3 colour = blockColour(depth, deepest);
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Block& b : anatomy.bandBlocks(band))
            {
                if (std::min(anatomy.depth(b), deepest) != depth)
                    continue;
                const Edges e = edgesOf(b, n, width, height);
                solidQuad(display, e.x, e.y, e.w, 1, colour); // top
                solidQuad(display, e.x, e.y, 1, e.h, colour); // left
            }
    }
}
