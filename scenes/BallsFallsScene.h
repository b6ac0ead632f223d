#pragma once

#include <memory>

#include "assets/ImageTexture.h"
#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "Balance": a see-saw on a green mirror floor. Two rails on two posts tilt back and forth,
// a silver ball runs along them, a rod swings below one end and a red wheel turns beside
// them. Drawn from its start until the demo ends, so its camera flight loops.
class BallsFallsScene : public Scene
{
public:
    BallsFallsScene() = default;
    ~BallsFallsScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

protected:
    // The wheel's texture, filtered for how far it is seen from.
    void filterTextures(const Vector3& eye, float samplesAtUnitDistance) override;

private:
    CameraPath m_path;
    // The wheel's material refers to it; it lives as long as the scene.
    std::unique_ptr<ImageTexture> m_wheel;
    // Texels across a world unit of the wheel's face (the densest part: its coordinates run
    // over twice the radius per radius there).
    static constexpr float kWheelRadius = 0.35f;
    static constexpr float kWheelTextureScale = 128.0f;
    static constexpr int32_t kWheelIndex = 4; // among the cylinders
    static constexpr float kWheelTexelsPerUnit = kWheelTextureScale / kWheelRadius;
};
