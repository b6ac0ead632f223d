/*
 * Draws over a finished picture how it was traced: outlines of the blocks, coloured by size, or a
 * dot for each sample point. draw reads the points and blocks band by band from a FrameAnatomy,
 * scales their coordinates down to display pixels and paints them as single-colour quads. The mode
 * helpers cycle through the modes and convert them to and from words.
 */
#include "demo/AnatomyOverlay.h"

#include <algorithm>
#include <cstring>

#include "display/Display.h"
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
    // Samples ends the cycle, so Off follows it.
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
    // Compares with name()'s own words, so the two cannot drift apart. An unknown word leaves mode
    // untouched; text must not be null.
    for (Mode m : {Mode::Off, Mode::Blocks, Mode::Samples})
        if (std::strcmp(text, name(m)) == 0)
        {
            mode = m;
            return true;
        }
    return false;
}

Vector3 AnatomyOverlay::blockColour(int32_t sizeClass)
{
    // Finest first: red, orange, yellow, green, cyan, blue, then violet for anything larger.
    static const Vector3 kColours[] = {
        Vector3(1.0f, 0.15f, 0.1f), Vector3(1.0f, 0.55f, 0.1f), Vector3(1.0f, 0.95f, 0.2f), Vector3(0.3f, 1.0f, 0.3f),
        Vector3(0.2f, 0.9f, 1.0f),  Vector3(0.3f, 0.45f, 1.0f), Vector3(0.7f, 0.4f, 1.0f),
    };
    constexpr int32_t kCount = static_cast<int32_t>(sizeof kColours / sizeof kColours[0]);
    // Class 9 takes the last colour and a negative one the first, so the index stays inside the
    // table.
    return kColours[std::clamp(sizeClass, 0, kCount - 1)];
}

namespace
{

void solidQuad(Display& display, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& colour)
{
    display.drawGradientQuad(x, y, w, h, &colour, &colour, &colour, &colour);
}

// The traced picture's coordinate c in the shown picture's pixels (n samples per pixel),
// within 0 .. limit - 1.
int32_t shown(int32_t c, int32_t n, int32_t limit)
{
    // With n = 2 and limit = 640, coordinate 1279 gives 639 and 1300 is held at 639 too.
    return std::clamp(c / n, 0, limit - 1);
}

} // namespace

void AnatomyOverlay::draw(Display& display, const FrameAnatomy& anatomy, Mode mode)
{
    if (mode == Mode::Off)
        return;
    // At least 1, because shown() divides by it.
    const int32_t n = std::max(1, anatomy.samplesPerPixel());
    const int32_t width = display.width();
    const int32_t height = display.height();
    display.setBlendMode(Display::BlendMode::Off);
    if (mode == Mode::Samples)
    {
        display.fadeScreen(kSamplesShade);
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Point& p : anatomy.bandPoints(band))
                solidQuad(display, shown(p.x, n, width), shown(p.y, n, height), 1, 1, kSampleColour);
        return;
    }
    // The largest blocks first, so that where outlines meet the finer block's colour shows.
    for (int32_t size = FrameAnatomy::kSizeClasses - 1; size >= 0; --size)
    {
        const Vector3 colour = blockColour(size);
        for (int32_t band = 0; band < anatomy.bandCount(); ++band)
            for (const FrameAnatomy::Block& b : anatomy.bandBlocks(band))
            {
                if (FrameAnatomy::sizeClass(b) != size)
                    continue;
                const int32_t x0 = shown(b.x0, n, width), x1 = shown(b.x1, n, width);
                const int32_t y0 = shown(b.y0, n, height), y1 = shown(b.y1, n, height);
                // Both end pixels belong to the outline, hence the + 1: x0 = 8 and x1 = 15 at n =
                // 2 become 4 and 7, so w is 4. A block that shrinks to one pixel still gets width
                // 1.
                const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
                solidQuad(display, x0, y0, w, 1, colour); // top
                solidQuad(display, x0, y1, w, 1, colour); // bottom
                solidQuad(display, x0, y0, 1, h, colour); // left
                solidQuad(display, x1, y0, 1, h, colour); // right
            }
    }
}
