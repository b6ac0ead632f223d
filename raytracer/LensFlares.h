#pragma once

#include <cstdint>

#include "geometry/Matrix3.h"
#include "geometry/Plane.h"
#include "geometry/Vector3.h"
#include "raytracer/FlareFader.h"

class Painter;
class Light;
class World;

// The lens flares over a traced frame: every light in view that no primitive hides gets a glow
// and a chain of five ghosts through the picture's centre, drawn additively with the textures
// "lightflare.tga" and "flare3.tga". In the remastered look a flare eases in and out (FlareFader)
// while its light comes into sight or leaves it, its ghosts show at half brightness and dim
// further where they cross an object of the scene.
class LensFlares
{
public:
    LensFlares();

    // Uploads the two textures to the display, once (a scene's first frame).
    void createTextures(Painter& display);
    bool hasTextures() const { return m_flareTexture != -1; }
    // The view plane's extents times this, as the frame's rays see it (1: the usual view).
    void setViewZoom(float zoom) { m_viewZoom = zoom; }
    // The flares of the world's lights seen from eye through the camera (camera to world).
    void draw(Painter& display, const World& world, const Matrix3& camera, const Vector3& eye);
    // The remastered flares at scene time timeMs: each light's flare as much as the fader shows.
    void drawEased(Painter& display, const World& world, const Matrix3& camera, const Vector3& eye, int32_t timeMs);
    // What drawEased does to the fader, drawing nothing (for measures of the flares over time).
    void followEased(const World& world, const Matrix3& camera, const Vector3& eye, int32_t width, int32_t height,
                     float viewScale, int32_t timeMs);
    const FlareFader& fader() const { return m_fader; }
    // The next eased frame shows every flare as much as it is in sight (another world's lights).
    void restartFading() { m_fader.restart(); }

    int32_t flareTexture() const { return m_flareTexture; }
    int32_t ghostTexture() const { return m_ghostTexture; }

private:
    // Where a light's flare goes on a width x height picture.
    struct Sight
    {
        bool inFront = false; // projects onto the view plane (in front of the eye)
        bool inSight = false; // inside the picture and hidden by no primitive
        int32_t px = 0, py = 0;
        float distance = 0.0f;
    };
    Sight locate(const World& world, const Light& light, const Matrix3& toCamera, const Vector3& eye, int32_t w,
                 int32_t h, float viewScale);
    // The glow and the ghost chain of a light at (px, py), the ghosts' tint scaled by ghostShare(g).
    template <typename GhostShare>
    void drawChain(Painter& display, const Light& light, const Sight& sight, float glowShare,
                   GhostShare&& ghostShare) const;
    // The eased pass over the lights; draws when display is not null.
    void easedPass(Painter* display, const World& world, const Matrix3& camera, const Vector3& eye, int32_t w,
                   int32_t h, float viewScale, int32_t timeMs);

    FlareFader m_fader;
    int32_t m_flareTexture = -1; // display texture of "lightflare.tga"; -1 until created
    int32_t m_ghostTexture = -1; // display texture of "flare3.tga"; -1 until created
    float m_viewZoom = 1.0f;
    Plane m_screenPlane; // camera-space plane z = 0, projects lights for the flares
};
