/*
 * Produces repeatable noise by hashing lattice corners to directions and blending the four corner
 * contributions smoothly across each cell. The fractal sum calls the single-octave function
 * repeatedly, doubling coordinates and periods together so that every octave closes over the same
 * tile. The seed is the only state, and no call changes it.
 */
#include "tools/assetgen/TileNoise.h"

#include <cmath>

namespace
{

// Gives 0 to period - 1 for negative values too: wrap(-1, 4) is 3. The period must be positive.
int wrap(int value, int period)
{
    const int r = value % period;
    return r < 0 ? r + period : r;
}

double fade(double t)
{
    // Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells meet without visible
    // creases.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

} // namespace

uint32_t TileNoise::hash(uint32_t a, uint32_t b, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u ^ (a * 0x85EBCA6Bu) ^ (b * 0xC2B2AE35u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double TileNoise::cellValue(int x, int y) const
{
    // Keeps the top 24 bits and divides by 2^24, so the result stays below 1.
    return static_cast<double>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), m_seed) >> 8) / 16777216.0;
}

double TileNoise::gradient(double x, double y, int periodX, int periodY) const
{
    // Uses floor because a plain cast rounds towards zero: x = -0.25 must fall in cell -1 with
    // offset 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const double dx = x - fx;
    const double dy = y - fy;

    // Sixteen gradient directions around the circle, chosen by hash.
    static const double kDirections[16][2] = {{1.0, 0.0},  {0.9239, 0.3827},   {0.7071, 0.7071},   {0.3827, 0.9239},
                                              {0.0, 1.0},  {-0.3827, 0.9239},  {-0.7071, 0.7071},  {-0.9239, 0.3827},
                                              {-1.0, 0.0}, {-0.9239, -0.3827}, {-0.7071, -0.7071}, {-0.3827, -0.9239},
                                              {0.0, -1.0}, {0.3827, -0.9239},  {0.7071, -0.7071},  {0.9239, -0.3827}};
    auto corner = [&](int cx, int cy, double ox, double oy)
    {
        // Corners are wrapped before hashing, which is what closes the tile: with period 4, corner
        // 4 gets the direction of corner 0.
        const uint32_t h =
            hash(static_cast<uint32_t>(wrap(cx, periodX)), static_cast<uint32_t>(wrap(cy, periodY)), m_seed);
        const double* g = kDirections[(h >> 7) & 15u];
        return g[0] * ox + g[1] * oy;
    };
    const double n00 = corner(x0, y0, dx, dy);
    const double n10 = corner(x0 + 1, y0, dx - 1.0, dy);
    const double n01 = corner(x0, y0 + 1, dx, dy - 1.0);
    const double n11 = corner(x0 + 1, y0 + 1, dx - 1.0, dy - 1.0);
    const double u = fade(dx);
    const double v = fade(dy);
    const double a = n00 + (n10 - n00) * u;
    const double b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 1.4142;
}

double TileNoise::fractal(double x, double y, int periodX, int periodY, int octaves) const
{
    double sum = 0.0;
    double amplitude = 1.0;
    double norm = 0.0;
    for (int k = 0; k < octaves; ++k)
    {
        sum += amplitude * gradient(x, y, periodX, periodY);
        norm += amplitude;
        x *= 2.0;
        y *= 2.0;
        periodX *= 2;
        periodY *= 2;
        amplitude *= 0.5;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the range independent of
    // the octave count, which must be at least 1.
    return sum / norm;
}
