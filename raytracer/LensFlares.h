#pragma once

#include <cstdint>

#include "geometry/Matrix3.h"
#include "geometry/Plane.h"
#include "geometry/Vector3.h"

class Display;
class World;

// The lens flares over a traced frame: every light in view that no primitive hides gets a glow
// and a chain of five ghosts through the picture's centre, drawn additively with the textures
// "lightflare.tga" and "flare3.tga".
class LensFlares
{
public:
    LensFlares();

    // Uploads the two textures to the display, once (a scene's first frame).
    void createTextures(Display& display);
    bool hasTextures() const { return m_flareTexture != -1; }
    // The flares of the world's lights seen from eye through the camera (camera to world).
    void draw(Display& display, const World& world, const Matrix3& camera, const Vector3& eye);

    int32_t flareTexture() const { return m_flareTexture; }
    int32_t ghostTexture() const { return m_ghostTexture; }

private:
    int32_t m_flareTexture = -1; // display texture of "lightflare.tga"; -1 until created
    int32_t m_ghostTexture = -1; // display texture of "flare3.tga"; -1 until created
    Plane m_screenPlane;         // camera-space plane z = 0, projects lights for the flares
};
