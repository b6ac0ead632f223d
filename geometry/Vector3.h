#pragma once

#include <cstdint>

// Single-precision 3D vector; also an RGB colour (red in x, green in y, blue in z).
// A plain value type: default construction leaves the components unset.
struct Vector3
{
    float x;
    float y;
    float z;

    Vector3() = default;
    constexpr Vector3(float xv, float yv, float zv) : x(xv), y(yv), z(zv) {}

    // Unpacks a 32-bit texel whose bytes in memory are R, G, B, A; the top byte is ignored.
    void setFromPacked(uint32_t p)
    {
        const float k = 0.003921569f;
        x = static_cast<float>(p & 0xFFu) * k;
        y = static_cast<float>((p >> 8) & 0xFFu) * k;
        z = static_cast<float>((p >> 16) & 0xFFu) * k;
    }

    Vector3 minus(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 scaled(float s) const { return Vector3(x * s, y * s, z * s); }

    // Helpers the tracer uses; none of them normalises implicitly.
    Vector3 plus(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 times(const Vector3& o) const { return Vector3(x * o.x, y * o.y, z * o.z); }
    float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
};
