#pragma once

#include <memory>

#include "assets/ImageTexture.h"
#include "camera/CameraPath.h"
#include "raytracer/Scene.h"

// "Music": two joined black notes floating over a compact disc that lies on a sheet of
// music sliding slowly sideways; one light swings through the notes.
class MusicScene : public Scene
{
public:
    MusicScene() = default;
    ~MusicScene() override = default;

    void init(RendererSettings::Look look) override;
    void update(int32_t t) override;

private:
    CameraPath m_path;
    // The materials refer to these; they live as long as the scene.
    std::unique_ptr<ImageTexture> m_staff;
    std::unique_ptr<ImageTexture> m_disc;
};
