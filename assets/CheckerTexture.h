#pragma once

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// A procedural two-colour checkerboard of unit squares centred on integer coordinates,
// mirrored about u = 0 and v = 0. Its size fields stay 0.
class CheckerTexture : public Texture
{
public:
    Vector3 m_oddColour{0.0f, 0.0f, 0.0f};  // where the rounded coordinates have an odd sum
    Vector3 m_evenColour{1.0f, 1.0f, 1.0f}; // where the sum is even

    CheckerTexture() = default;

    void sample(float u, float v, Vector3& out) const override;
    bool sampledFromAnyThread() const override { return true; }
    Sampling sampling() const override;
};
