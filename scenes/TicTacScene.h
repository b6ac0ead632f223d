#pragma once

#include <memory>

#include "assets/CheckerTexture.h"
#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "Tick-tock": a swinging-ball pendulum toy on a checkerboard floor. The two outer balls
// swing out and back in turn, the left one in the first half of every 3000 ms, the right
// one in the second half; one light drifts above.
class TicTacScene : public Scene
{
public:
    TicTacScene() = default;
    ~TicTacScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

private:
    CameraPath m_path;
    // The floor's material refers to it; it lives as long as the scene.
    std::unique_ptr<CheckerTexture> m_checker;
};
