#include "tools/assetgen/TextureArt.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/TileNoise.h"

namespace
{

constexpr double kTwoPi = 6.283185307179586;

double clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

double fract(double v)
{
    return v - std::floor(v);
}

// Hue (0..1 around the wheel) to a fully saturated RGB colour.
Vec3d hue(double h)
{
    h = fract(h) * 6.0;
    const double r = clamp01(std::fabs(h - 3.0) - 1.0);
    const double g = clamp01(2.0 - std::fabs(h - 2.0));
    const double b = clamp01(2.0 - std::fabs(h - 4.0));
    return {r, g, b};
}

// Coverage of a filled ellipse centred at (cx, cy) with half axes a, b, turned by angle,
// at the texel (x, y), with a one-texel soft edge.
double ellipseCoverage(double x, double y, double cx, double cy, double a, double b, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = x - cx;
    const double dy = y - cy;
    const double lx = (c * dx + s * dy) / a;
    const double ly = (-s * dx + c * dy) / b;
    const double r = std::sqrt(lx * lx + ly * ly);
    const double edge = (r - 1.0) * std::min(a, b);
    return clamp01(0.5 - edge);
}

// Coverage of a thick line segment from (x0, y0) to (x1, y1) at the texel (x, y).
double segmentCoverage(double x, double y, double x0, double y0, double x1, double y1, double halfWidth)
{
    const double vx = x1 - x0;
    const double vy = y1 - y0;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0.0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0.0;
    t = clamp01(t);
    const double px = x0 + vx * t - x;
    const double py = y0 + vy * t - y;
    return clamp01(halfWidth + 0.5 - std::sqrt(px * px + py * py));
}

} // namespace

Image TextureArt::marble()
{
    const int size = 128;
    Image image(size, size);
    const TileNoise clouds(11);
    const TileNoise veins(12);
    const TileNoise fine(13);
    // Well below white: the floor sums two lights (each up to full strength straight under
    // it) and the mirrored lollipop, so a mid-grey stone keeps its veins under the hot spots.
    const Vec3d light(0.50, 0.49, 0.49);
    const Vec3d shade(0.38, 0.37, 0.41);
    const Vec3d vein(0.15, 0.15, 0.22);
    const Vec3d blush(0.47, 0.39, 0.40);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double nx = x / 32.0;
            const double ny = y / 32.0;
            const double cloud = clouds.fractal(nx, ny, 4, 4, 5);
            Vec3d c = lerp(shade, light, clamp01(0.55 + 0.9 * cloud));
            c = lerp(c, blush, clamp01(0.5 * veins.fractal(nx * 0.5, ny * 0.5, 2, 2, 3) + 0.1));
            // Main veins: thin lines where a turbulent diagonal wave crosses zero.
            const double warp = 3.2 * veins.fractal(nx, ny, 4, 4, 5);
            const double wave = std::sin(kTwoPi * (x + y) / size + warp);
            const double line = std::pow(1.0 - std::fabs(wave), 10.0);
            c = lerp(c, vein, 0.75 * line);
            // Faint secondary veins at another angle.
            const double warp2 = 2.5 * fine.fractal(nx * 2.0, ny * 2.0, 8, 8, 3);
            const double wave2 = std::sin(kTwoPi * (2.0 * x - y) / size + warp2);
            c = lerp(c, vein, 0.3 * std::pow(1.0 - std::fabs(wave2), 16.0));
            image.at(x, y) = c;
        }
    }
    return image;
}

Image TextureArt::wood()
{
    const int size = 96;
    Image image(size, size);
    const TileNoise warp(21);
    const TileNoise grain(22);
    const Vec3d early(0.86, 0.64, 0.38);
    const Vec3d late(0.52, 0.30, 0.13);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Rings across u, bent slowly along v: the lines run along the stick.
            const double bend = 1.3 * warp.fractal(x / 24.0, y / 48.0, 4, 2, 4);
            const double t = 12.0 * x / size + bend;
            const double ring = fract(t);
            const double dark = smoothstep(0.55, 0.8, ring) * (1.0 - smoothstep(0.85, 1.0, ring));
            Vec3d c = lerp(early, late, 0.85 * dark);
            // Fine streaks: fast across u, slow along v.
            const double streak = grain.fractal(x / 3.0, y / 24.0, 32, 4, 2);
            c = c * (1.0 + 0.12 * streak);
            image.at(x, y) = c;
        }
    }
    return image;
}

Image TextureArt::candy()
{
    const int size = 144;
    Image image(size, size);
    const TileNoise swirl(31);
    // Saturated but below full strength: the ball's lit side sums two lights, its gloss and the
    // mirrored marble, and would otherwise wash out to white.
    static const Vec3d kPalette[6] = {{0.66, 0.12, 0.34}, {0.66, 0.36, 0.04}, {0.64, 0.56, 0.08},
                                      {0.24, 0.56, 0.12}, {0.06, 0.48, 0.60}, {0.40, 0.19, 0.66}};
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Diagonal bands, six per repeat, each colour once; the waves have whole periods.
            double t = static_cast<double>(x + y) / size + 0.07 * std::sin(kTwoPi * (x - y) / size) +
                       0.02 * swirl.fractal(x / 72.0, y / 72.0, 2, 2, 2);
            t = fract(t) * 6.0;
            const int band = static_cast<int>(std::floor(t)) % 6;
            const double f = t - std::floor(t);
            // Rounded ribbon shading across each band with a soft sugary sheen on its crest.
            const double across = std::sin(f * 3.141592653589793);
            Vec3d c = kPalette[band] * (0.8 + 0.2 * across);
            c = lerp(c, Vec3d(0.8, 0.8, 0.8), 0.2 * std::pow(across, 8.0));
            image.at(x, y) = c;
        }
    }
    return image;
}

Image TextureArt::musicStaff()
{
    const int width = 309;
    const int height = 73;
    Image image(width, height);
    const TileNoise fibre(41);
    const Vec3d paper(0.95, 0.91, 0.80);
    // Pale sepia ink with soft edges: under nearest-texel sampling every texel shows as a flat
    // block when the camera is close, and hard two-tone edges make a floor of bricks; small
    // steps between neighbouring texels read as a printed page instead.
    const Vec3d ink(0.66, 0.56, 0.48);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Broad, faint fibres only: fine noise would speckle under point sampling.
            const double n = fibre.fractal(x * 6.0 / width, y * 2.0 / height, 6, 2, 2);
            image.at(x, y) = paper * (0.98 + 0.02 * n);
        }
    }

    // Five staff lines, five texels thick and twelve apart, filling the strip's height: the
    // floor is seen at grazing angles without filtering, and at 640 x 480 thinner or closer
    // lines fall between pixels and shimmer. The bottom line is line 0.
    const int bottomLine = 60;
    const int spacing = 12;
    for (int line = 0; line < 5; ++line)
    {
        const int y = bottomLine - line * spacing;
        for (int x = 0; x < width; ++x)
        {
            static const double kProfile[5] = {0.4, 0.8, 1.0, 0.8, 0.4};
            for (int d = -2; d <= 2; ++d)
                image.blend(x, y + d, ink, kProfile[d + 2]);
        }
    }
    const int topLine = bottomLine - 4 * spacing;

    // Bar lines split the strip into three measures of 103 texels; the strip repeats
    // seamlessly because the first bar line sits at x = 0.
    for (int bar = 0; bar < 3; ++bar)
    {
        const int x = bar * 103;
        for (int y = topLine - 2; y <= bottomLine + 2; ++y)
        {
            static const double kProfile[4] = {0.5, 1.0, 1.0, 0.5};
            for (int d = 0; d < 4; ++d)
                image.blend(x + d, y, ink, kProfile[d]);
        }
    }

    // Notes: step 0 is the bottom line, each step half a spacing up. A beamed note shares
    // its stem direction with the next note, to which the beam joins it.
    struct Note
    {
        double x;
        int step;
        bool up;
        bool beamToNext;
    };
    static const Note kNotes[] = {{16, 2, true, false},  {38, 4, false, false},  {60, 6, false, true},
                                  {82, 5, false, false}, {121, 7, false, false}, {142, 3, true, true},
                                  {164, 2, true, false}, {186, 1, true, false},  {222, 3, true, true},
                                  {244, 5, true, false}, {266, 6, false, false}, {288, 4, false, false}};
    const int noteCount = static_cast<int>(sizeof(kNotes) / sizeof(kNotes[0]));
    const double stemLength = 26.0;
    struct StemEnd
    {
        double x;
        double y;
        bool up;
    };
    StemEnd ends[noteCount];
    for (int i = 0; i < noteCount; ++i)
    {
        const Note& n = kNotes[i];
        const double cy = bottomLine + 0.5 - n.step * spacing * 0.5;
        const bool up = n.up;
        const double sx = up ? n.x + 7.4 : n.x - 7.4;
        const double sy = up ? cy - stemLength : cy + stemLength;
        ends[i] = {sx, sy, up};
        for (int y = 0; y < height; ++y)
        {
            for (int x = static_cast<int>(n.x) - 13; x <= static_cast<int>(n.x) + 13; ++x)
            {
                image.blend(x, y, ink, ellipseCoverage(x, y, n.x, cy, 8.6, 6.0, -0.4));
                image.blend(x, y, ink, segmentCoverage(x, y, sx, cy, sx, sy, 1.6));
            }
        }
    }
    // Beams between stem ends; a note that is not beamed and not a beam's end gets a flag.
    for (int i = 0; i < noteCount; ++i)
    {
        const bool beamedFromPrevious = i > 0 && kNotes[i - 1].beamToNext;
        if (kNotes[i].beamToNext && i + 1 < noteCount)
        {
            const StemEnd& a = ends[i];
            const StemEnd& b = ends[i + 1];
            for (int y = 0; y < height; ++y)
            {
                for (int x = static_cast<int>(a.x) - 4; x <= static_cast<int>(b.x) + 4; ++x)
                    image.blend(x, y, ink, segmentCoverage(x, y, a.x, a.y, b.x, b.y, 3.0));
            }
        }
        else if (!beamedFromPrevious && (i % 3) == 1)
        {
            const StemEnd& a = ends[i];
            const double dir = a.up ? 1.0 : -1.0;
            for (int y = 0; y < height; ++y)
            {
                for (int x = static_cast<int>(a.x) - 3; x <= static_cast<int>(a.x) + 13; ++x)
                    image.blend(x, y, ink, segmentCoverage(x, y, a.x, a.y, a.x + 9.0, a.y + dir * 11.0, 2.0));
            }
        }
    }
    return image;
}

Image TextureArt::compactDisc()
{
    const int size = 200;
    Image image(size, size);
    // The cap maps the disc's centre to texel (64, 64) and its rim to a radius of 128 texels;
    // coordinates below 0 are mirrored, so whatever lies round texel (64, 64) shows again as
    // half-circles at the rim, left of and above the centre. The disc therefore has no hub
    // rings: the data area runs in to a spindle hole of a few texels in the rim's own colour,
    // which its mirrored copies at the rim blend into.
    const double cx = 64.0;
    const double cy = 64.0;
    const Vec3d rim(0.70, 0.72, 0.76);
    const TileNoise speck(51);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double dx = x - cx;
            const double dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx);
            Vec3d c;
            if (r < 5.0 || r > 122.0)
            {
                c = rim;
            }
            else
            {
                // Data area: silver with a rainbow sheen that sweeps twice around the disc.
                const double sheen = 0.5 + 0.5 * std::cos(2.0 * angle);
                const Vec3d rainbow = hue(angle / kTwoPi * 2.0 + r / 160.0);
                c = lerp(Vec3d(0.78, 0.80, 0.84), rainbow, 0.22 + 0.3 * sheen);
                c = c * (0.93 + 0.07 * std::cos(r * 2.1)); // grooves
                c = c * (0.97 + 0.03 * speck.fractal(x / 25.0, y / 25.0, 8, 8, 2));
            }
            image.at(x, y) = c;
        }
    }
    return image;
}

Image TextureArt::redWheel()
{
    // Small tiles, eight to the image's side: the wheel's face spans 128 texels, so a tile is
    // about a sixteenth of its diameter.
    const int size = 96;
    const int tile = 12;
    Image image(size, size);
    const TileNoise mottle(61);
    const Vec3d bright(0.92, 0.12, 0.10);
    const Vec3d deep(0.45, 0.02, 0.05);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const int tx = x / tile;
            const int ty = y / tile;
            Vec3d c = ((tx + ty) & 1) ? deep : bright;
            // Bevelled tile edges: lit from the top left.
            const int lx = x % tile;
            const int ly = y % tile;
            if (lx < 1 || ly < 1)
                c = c * 1.3;
            else if (lx >= tile - 1 || ly >= tile - 1)
                c = c * 0.65;
            // A small light diamond in every bright tile makes the turn easy to follow.
            const double ddx = std::fabs(lx - (tile - 1) * 0.5);
            const double ddy = std::fabs(ly - (tile - 1) * 0.5);
            if (!((tx + ty) & 1) && ddx + ddy < 2.5)
                c = Vec3d(1.0, 0.75, 0.55);
            c = c * (0.94 + 0.06 * mottle.fractal(x / 12.0, y / 12.0, 8, 8, 3));
            image.at(x, y) = c;
        }
    }
    return image;
}

Image TextureArt::lightFlare()
{
    const int size = 64;
    Image image(size, size);
    const double centre = (size - 1) * 0.5;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r = std::sqrt(dx * dx + dy * dy) / centre;
            double glow = 0.0;
            if (r < 1.0)
            {
                // A hot spot that falls below a fifth of its peak within 0.28 of the radius,
                // in a faint wide halo: the glare washes out little of what lies round the
                // light, while the halo still spreads its colour over the whole quad.
                const double fall = 1.0 - r * r;
                glow = 0.84 * std::exp(-r * r / 0.032) + 0.16 * fall * fall * fall;
            }
            image.at(x, y) = Vec3d(1.0, 0.93, 0.80) * glow;
        }
    }
    return image;
}

Image TextureArt::ghostRing()
{
    const int size = 128;
    Image image(size, size);
    const double centre = (size - 1) * 0.5;
    auto bump = [](double r, double at, double width)
    {
        const double d = (r - at) / width;
        return std::exp(-0.5 * d * d);
    };
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Red outermost, blue innermost: the fringes of a lens ghost.
            Vec3d c(0.50 * bump(r, 46.0, 3.2), 0.45 * bump(r, 44.0, 3.2), 0.55 * bump(r, 41.5, 3.4));
            if (r < 44.0)
            {
                const double fill = 1.0 - r / 44.0;
                c = c + Vec3d(0.05, 0.07, 0.10) * (1.0 - fill * fill);
            }
            // Fades to black well before the border.
            c = c * (1.0 - smoothstep(52.0, 60.0, r));
            image.at(x, y) = c;
        }
    }
    return image;
}
