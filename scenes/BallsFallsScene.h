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
    CameraPath m_path;

    BallsFallsScene() = default;
    ~BallsFallsScene() override = default;

    void init() override;
    void update(int32_t t) override;

private:
    // The wheel's material refers to it; it lives as long as the scene.
    std::unique_ptr<ImageTexture> m_wheel;
};
