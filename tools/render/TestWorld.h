#pragma once

#include "raytracer/Scene.h"
#include "assets/CheckerTexture.h"

// A small fixed world for headless renders, tests and benchmarks: a mirror sphere between
// two coloured spheres that circle it, an upright capped cylinder, a checkered floor that
// receives shadows, and two point lights. World y points down; the floor is at y = 1.
class TestWorld : public Scene
{
public:
    TestWorld() = default;
    ~TestWorld() override = default;

    void init() override;
    // Circles the two coloured spheres around the mirror at 0.5 radians per second.
    void update(int32_t timeMs) override;

    // The settings of the demo's detail list: 1, 2, 4 or 8 pixels; false for anything else.
    bool setDetail(int32_t pixels);

    Primitive* mirror() const { return m_spheres[0]; }
    Primitive* floor() const { return m_planes[0]; }

private:
    CheckerTexture m_floorTexture;
};
