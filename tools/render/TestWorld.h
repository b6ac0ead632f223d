#pragma once

#include "geometry/Sphere.h"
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

    void init(RendererSettings::Look look) override;
    // Circles the two coloured spheres around the mirror at 0.5 radians per second.
    void update(int32_t timeMs) override;

    Primitive* mirror() const { return world().sphere(0); }
    Primitive* floor() const { return world().plane(0); }

private:
    CheckerTexture m_floorTexture;
};
