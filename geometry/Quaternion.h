#pragma once

#include <cmath>

#include "geometry/Matrix3.h"

// Orientation quaternion, scalar part first. Need not be unit length: toMatrix normalises
// it in place first.
struct Quaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Quaternion() = default;
    constexpr Quaternion(float wv, float xv, float yv, float zv) : w(wv), x(xv), y(yv), z(zv) {}

    // Normalises this quaternion, then writes its rotation matrix into out.
    void toMatrix(Matrix3& out)
    {
        const float n = static_cast<float>(1.0 / std::sqrt(static_cast<double>(w) * w + static_cast<double>(x) * x +
                                                           static_cast<double>(y) * y + static_cast<double>(z) * z));
        w *= n;
        x *= n;
        y *= n;
        z *= n;
        out.m[0] = 1.0f - 2.0f * (y * y + z * z);
        out.m[1] = 2.0f * (x * y + w * z);
        out.m[2] = 2.0f * (x * z - w * y);
        out.m[3] = 2.0f * (x * y - w * z);
        out.m[4] = 1.0f - 2.0f * (x * x + z * z);
        out.m[5] = 2.0f * (y * z + w * x);
        out.m[6] = 2.0f * (x * z + w * y);
        out.m[7] = 2.0f * (y * z - w * x);
        out.m[8] = 1.0f - 2.0f * (x * x + y * y);
    }
};
