#pragma once

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// A procedural two-colour checkerboard of unit squares centred on integer coordinates,
// mirrored about u = 0 and v = 0. Its size fields stay 0.
class CheckerTexture : public Texture
{
public:
    CheckerTexture() = default;

    // Where the rounded coordinates have an odd sum (black at first).
    const Vector3& oddColour() const { return m_oddColour; }
    void setOddColour(const Vector3& colour) { m_oddColour = colour; }
    // Where the sum is even (white at first).
    const Vector3& evenColour() const { return m_evenColour; }
    void setEvenColour(const Vector3& colour) { m_evenColour = colour; }

    void sample(float u, float v, Vector3& out) const override;
    bool sampledFromAnyThread() const override { return true; }
    Sampling sampling() const override;

private:
    Vector3 m_oddColour{0.0f, 0.0f, 0.0f};
    Vector3 m_evenColour{1.0f, 1.0f, 1.0f};
};
