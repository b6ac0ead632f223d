#pragma once

#include <cmath>

#include "geometry/Vector3.h"

// Row-major 3x3 matrix: element (row r, column c) is m[3r + c]. As an orientation it maps
// local to world coordinates; its columns are the local axes in world coordinates.
// Default construction leaves the elements unset.
struct Matrix3
{
    float m[9];

    void setIdentity()
    {
        m[0] = 1.0f;
        m[1] = 0.0f;
        m[2] = 0.0f;
        m[3] = 0.0f;
        m[4] = 1.0f;
        m[5] = 0.0f;
        m[6] = 0.0f;
        m[7] = 0.0f;
        m[8] = 1.0f;
    }

    // The elementary rotations by angle (radians) about the X, Y and Z axes.
    static Matrix3 rotationAboutX(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix3 r;
        r.m[0] = 1.0f;
        r.m[1] = 0.0f;
        r.m[2] = 0.0f;
        r.m[3] = 0.0f;
        r.m[4] = c;
        r.m[5] = s;
        r.m[6] = 0.0f;
        r.m[7] = -s;
        r.m[8] = c;
        return r;
    }

    static Matrix3 rotationAboutY(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix3 r;
        r.m[0] = c;
        r.m[1] = 0.0f;
        r.m[2] = -s;
        r.m[3] = 0.0f;
        r.m[4] = 1.0f;
        r.m[5] = 0.0f;
        r.m[6] = s;
        r.m[7] = 0.0f;
        r.m[8] = c;
        return r;
    }

    static Matrix3 rotationAboutZ(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix3 r;
        r.m[0] = c;
        r.m[1] = s;
        r.m[2] = 0.0f;
        r.m[3] = -s;
        r.m[4] = c;
        r.m[5] = 0.0f;
        r.m[6] = 0.0f;
        r.m[7] = 0.0f;
        r.m[8] = 1.0f;
        return r;
    }

    // this = this * b (this on the left).
    void multiply(const Matrix3& b)
    {
        float r[9];
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
            {
                r[3 * row + col] =
                    m[3 * row] * b.m[col] + m[3 * row + 1] * b.m[3 + col] + m[3 * row + 2] * b.m[6 + col];
            }
        }
        for (int i = 0; i < 9; ++i)
            m[i] = r[i];
    }

    // this = inverse of this: transposed cofactors over the determinant. Not defined for a
    // singular matrix (callers only invert rotations).
    void invert()
    {
        const double a0 = m[0], a1 = m[1], a2 = m[2];
        const double a3 = m[3], a4 = m[4], a5 = m[5];
        const double a6 = m[6], a7 = m[7], a8 = m[8];
        const double c00 = a4 * a8 - a5 * a7;
        const double c01 = -(a3 * a8 - a5 * a6);
        const double c02 = a3 * a7 - a4 * a6;
        const double c10 = -(a1 * a8 - a2 * a7);
        const double c11 = a0 * a8 - a2 * a6;
        const double c12 = -(a0 * a7 - a1 * a6);
        const double c20 = a1 * a5 - a2 * a4;
        const double c21 = -(a0 * a5 - a2 * a3);
        const double c22 = a0 * a4 - a1 * a3;
        const double det = a0 * c00 + a1 * c01 + a2 * c02;
        const double inv = 1.0 / det;
        m[0] = static_cast<float>(c00 * inv);
        m[1] = static_cast<float>(c10 * inv);
        m[2] = static_cast<float>(c20 * inv);
        m[3] = static_cast<float>(c01 * inv);
        m[4] = static_cast<float>(c11 * inv);
        m[5] = static_cast<float>(c21 * inv);
        m[6] = static_cast<float>(c02 * inv);
        m[7] = static_cast<float>(c12 * inv);
        m[8] = static_cast<float>(c22 * inv);
    }

    // out = this * v.
    void transform(const Vector3& v, Vector3& out) const
    {
        const float ox = m[0] * v.x + m[1] * v.y + m[2] * v.z;
        const float oy = m[3] * v.x + m[4] * v.y + m[5] * v.z;
        const float oz = m[6] * v.x + m[7] * v.y + m[8] * v.z;
        out.x = ox;
        out.y = oy;
        out.z = oz;
    }
};
