#include "raytracer/LensFlares.h"

#include <cmath>

#include "assets/ImageTexture.h"
#include "display/Display.h"
#include "display/View.h"
#include "geometry/Light.h"
#include "geometry/Ray.h"
#include "raytracer/World.h"

namespace
{

// Ghost chain of a flare: side of each ghost as a divisor of the window width.
constexpr int32_t kGhostSideDivisors[5] = {10, 20, 12, 20, 3};

} // namespace

LensFlares::LensFlares()
{
    m_screenPlane.rotateAboutX(1.5707964f);
    m_screenPlane.commitTransform();
}

void LensFlares::createTextures(Display& display)
{
    // Only the display's copies stay; a failed load uploads whatever the texture holds.
    ImageTexture* glow = new ImageTexture();
    glow->loadTGA("lightflare.tga");
    m_flareTexture = display.uploadTexture(glow->m_width, glow->m_height, glow->m_pixels);
    delete glow;
    ImageTexture* ghost = new ImageTexture();
    ghost->loadTGA("flare3.tga");
    m_ghostTexture = display.uploadTexture(ghost->m_width, ghost->m_height, ghost->m_pixels);
    delete ghost;
}

void LensFlares::draw(Display& display, const World& world, const Matrix3& camera, const Vector3& eye)
{
    const int32_t w = display.width();
    const int32_t h = display.height();
    // The view plane's extent (wider than 0.5 to each side on a wide picture), and the classic
    // 4:3 width for the picture's height, which sizes the ghosts the same on any picture shape.
    const View view = View::forSize(w, h);
    const float halfWidth = static_cast<float>(view.halfWidth());
    const float planeWidth = static_cast<float>(2.0 * view.halfWidth());
    const float viewScale = static_cast<float>(display.viewScale() * view.vertical);
    const int32_t classicWidth = static_cast<int32_t>((static_cast<int64_t>(h) * 4) / 3);
    Matrix3 toCamera = camera;
    toCamera.invert();

    display.setBlendMode(Display::BlendMode::Additive);
    for (int32_t i = 0; i < world.lightCount(); ++i)
    {
        const Light* light = world.light(i);
        const Vector3 d = light->m_position.minus(eye);
        const float rSq = d.dot(d);
        if (!(rSq > 0.0f))
            continue; // a light at the eye has no direction
        const float r = std::sqrt(rSq);
        const Vector3 u = d.scaled(1.0f / r);

        // Project onto the view plane at distance 1 in front of the eye.
        Ray projection;
        projection.origin = Vector3(0.0f, 0.0f, -1.0f);
        toCamera.transform(u, projection.direction);
        float t = 0.0f;
        if (!m_screenPlane.intersect(projection, t))
            continue; // parallel to the view plane, or behind the eye
        const float sx = t * projection.direction.x;
        const float sy = t * projection.direction.y;
        if (sx < -halfWidth || sx > halfWidth || sy < -0.5f * viewScale || sy > 0.5f * viewScale)
            continue;

        Ray sight;
        sight.origin = eye;
        sight.direction = u;
        bool hidden = false;
        for (int32_t k = 0; k < world.primitiveCount() && !hidden; ++k)
        {
            float th = 0.0f;
            if (world.primitive(k)->intersect(sight, th) && th * th < rSq)
                hidden = true;
        }
        if (hidden)
            continue;

        const int32_t px = static_cast<int32_t>(static_cast<float>(w) * (sx / planeWidth + 0.5f));
        const int32_t py = static_cast<int32_t>(static_cast<float>(h) * (sy / viewScale + 0.5f));
        const float glow = 1.5f * static_cast<float>(h) * light->m_intensity / r;
        display.drawTexturedQuad(static_cast<int32_t>(px - glow / 2.0f), static_cast<int32_t>(py - glow / 2.0f),
                                 static_cast<int32_t>(glow), static_cast<int32_t>(glow), m_flareTexture,
                                 &light->m_colour);

        const int32_t vx = 2 * (w / 2) - 2 * px;
        const int32_t vy = 2 * (h / 2) - 2 * py;
        for (int32_t g = 1; g <= 5; ++g)
        {
            const float f = 0.2f * static_cast<float>(g);
            const int32_t gx = static_cast<int32_t>(f * static_cast<float>(vx) + static_cast<float>(px));
            const int32_t gy = static_cast<int32_t>(f * static_cast<float>(vy) + static_cast<float>(py));
            const int32_t side = classicWidth / kGhostSideDivisors[g - 1];
            const float halfSide = static_cast<float>(side) / 2.0f;
            display.drawTexturedQuad(static_cast<int32_t>(static_cast<float>(gx) - halfSide),
                                     static_cast<int32_t>(static_cast<float>(gy) - halfSide), side, side,
                                     m_ghostTexture, &light->m_colour);
        }
    }
    display.setBlendMode(Display::BlendMode::Off);
}
