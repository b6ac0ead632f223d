/*
 * Small value type whose operators return new vectors, with a linear blend that the image code
 * uses for mixing colours.
 */
#pragma once

#include <cmath>

// Double-precision vector for designing assets; the demo itself works in floats.
struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3d() = default;
    constexpr Vec3d(double xv, double yv, double zv) : x(xv), y(yv), z(zv) {}

    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3d cross(const Vec3d& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    // Needs a non-zero length: a zero vector turns into NaN components.
    Vec3d normalised() const { return *this * (1.0 / length()); }
};

inline Vec3d lerp(const Vec3d& a, const Vec3d& b, double t)
{
    // t is not limited here, so values outside 0..1 extrapolate; Image::blend clamps its coverage
    // first for that reason.
    return a + (b - a) * t;
}
