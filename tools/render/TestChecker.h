#pragma once

#include "geometry/Texture.h"

// Two-colour checkerboard of unit squares centred on integer coordinates, for the floor of
// the test world.
class TestChecker : public Texture {
public:
    Vector3 m_dark{0.15f, 0.15f, 0.2f};
    Vector3 m_light{0.9f, 0.9f, 0.85f};

    void sample(float u, float v, Vector3& out) const override;
};
