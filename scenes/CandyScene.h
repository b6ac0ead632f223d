#pragma once

#include <memory>

#include "assets/ImageTexture.h"
#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "Candy": a lollipop, a candy ball on a wooden stick, standing on a reflecting marble
// floor, lit by two coloured lights that wander around it.
class CandyScene : public Scene
{
public:
    CandyScene() = default;
    ~CandyScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

private:
    CameraPath m_path;
    // The materials refer to these; they live as long as the scene.
    std::unique_ptr<ImageTexture> m_marble;
    std::unique_ptr<ImageTexture> m_wood;
    std::unique_ptr<ImageTexture> m_candy;
};
