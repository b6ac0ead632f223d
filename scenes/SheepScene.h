#pragma once

#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "SheepWorld": a green globe with a fruit tree and a sheep on top, lit by two lights that
// circle it half a turn apart.
class SheepScene : public Scene
{
public:
    SheepScene() = default;
    ~SheepScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

private:
    CameraPath m_path;
};
