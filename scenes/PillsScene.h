#pragma once

#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "Blue and yellow / purple pills": three glossy capsules tumbling over a round black mirror
// on a brown floor; one light circles above them. Each pill is a cylinder closed by two
// sphere caps that follow the cylinder's axis.
class PillsScene : public Scene
{
public:
    PillsScene() = default;
    ~PillsScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

private:
    CameraPath m_path;
    // Turns the body (cylinder index) by R = Ry(a) Rx(b) about centre and puts the two caps
    // (sphere indices) on the ends of its axis.
    void placePill(int body, int firstCap, const Vector3& centre, double a, double b);
};
