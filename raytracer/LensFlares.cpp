/*
 * Draws lens flares for the lights of a world: locate projects a light onto the picture and tests
 * whether a primitive hides it, and drawChain paints the glow and then the ghosts that ghostPlace
 * lays out. The plain path, draw, keeps no state between frames and shows a flare fully or not at
 * all. The eased path runs through easedPass, which feeds each light's visibility to the shared
 * fader and scales the flare by the answer, with or without a display. Textures must be created
 * before drawing, and the view zoom must match that of the traced frame, or flares drift off their
 * lights.
 */
#include "raytracer/LensFlares.h"

#include <cmath>

#include "assets/ImageTexture.h"
#include "display/Painter.h"
#include "display/View.h"
#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Ray.h"
#include "geometry/Sphere.h"
#include "raytracer/World.h"

namespace
{

// Ghost chain of a flare: side of each ghost as a divisor of the window width.
constexpr int32_t kGhostSideDivisors[5] = {10, 20, 12, 20, 3};
// Must equal the number of divisors above, since ghostPlace reads entry g - 1 without a check.
constexpr int32_t kGhostCount = 5;

// Remastered ghosts: their brightness beside the glow's, and how much of it an object under the
// whole ghost takes away.
constexpr float kGhostShare = 0.5f;
constexpr float kGhostDimOverObject = 0.7f;

// The ghost g (1 .. 5) of a flare at (px, py): its centre and side.
void ghostPlace(int32_t g, int32_t px, int32_t py, int32_t w, int32_t h, int32_t& gx, int32_t& gy, int32_t& side)
{
    // (vx, vy) runs from the light to its mirror image through the picture's centre, and ghost g
    // sits g fifths along it. With w = 640 and px = 100, vx is 440, so ghost 1 lands at x = 188
    // and ghost 5 at 540. The halving drops the odd pixel of an odd size.
    const int32_t vx = 2 * (w / 2) - 2 * px;
    const int32_t vy = 2 * (h / 2) - 2 * py;
    const float f = 0.2f * static_cast<float>(g);
    gx = static_cast<int32_t>(f * static_cast<float>(vx) + static_cast<float>(px));
    gy = static_cast<int32_t>(f * static_cast<float>(vy) + static_cast<float>(py));
    // Sides follow the height through a 4:3 width, so widening the picture does not enlarge the
    // ghosts. A height of 480 gives 640, hence sides of 64, 32, 53, 32 and 213. The 64-bit product
    // keeps h * 4 from overflowing.
    const int32_t classicWidth = static_cast<int32_t>((static_cast<int64_t>(h) * 4) / 3);
    side = classicWidth / kGhostSideDivisors[g - 1];
}

// Share (0..1) of five points of a ghost (its centre and four points around it) behind which a
// sphere or a cylinder of the world lies: how much of the ghost would cross an object.
float shareOverObjects(const World& world, const Matrix3& camera, const Vector3& eye, int32_t gx, int32_t gy,
                       int32_t side, int32_t w, int32_t h, float viewScale, float zoom)
{
    const View view = View::forSize(w, h);
    // These extents must stay equal to the ones in locate, or the sampled points would no longer
    // lie where the ghost is drawn.
    const float planeWidth = static_cast<float>(2.0 * view.halfWidth()) * zoom;
    const float verticalScale = static_cast<float>(viewScale * view.vertical) * zoom;
    const float reach = 0.3f * static_cast<float>(side);
    const float offsets[5][2] = {{0, 0}, {-reach, 0}, {reach, 0}, {0, -reach}, {0, reach}};
    int32_t covered = 0;
    for (const auto& o : offsets)
    {
        // Inverse of the pixel mapping in locate: pixel 480 of 640 gives 0.25, a quarter of the
        // plane's width right of the centre.
        const float x = (static_cast<float>(gx) + o[0]) / static_cast<float>(w) - 0.5f;
        const float y = (static_cast<float>(gy) + o[1]) / static_cast<float>(h) - 0.5f;
        Vector3 direction;
        camera.transform(Vector3(x * planeWidth, y * verticalScale, 1.0f), direction);
        Ray ray;
        ray.origin = eye;
        ray.direction = direction.scaled(1.0f / std::sqrt(direction.dot(direction)));
        bool hit = false;
        float t = 0.0f;
        // Whether something is hit is enough, so the distance is ignored and both loops stop at
        // the first hit. Planes are not tried, so a floor or wall does not dim a ghost.
        for (int32_t k = 0; k < world.sphereCount() && !hit; ++k)
            hit = world.sphere(k)->intersect(ray, t);
        for (int32_t k = 0; k < world.cylinderCount() && !hit; ++k)
            hit = world.cylinder(k)->intersect(ray, t);
        covered += hit ? 1 : 0;
    }
    // Moves in steps of a fifth: two covered points give 0.4.
    return static_cast<float>(covered) / 5.0f;
}

} // namespace

LensFlares::LensFlares()
{
    // A plane's own normal is its local y axis; the quarter turn about x makes it the plane z = 0
    // that locate projects onto.
    m_screenPlane.rotateAboutX(1.5707964f);
    m_screenPlane.commitTransform();
}

void LensFlares::createTextures(Painter& display)
{
    // Only the display's copies stay; a failed load uploads whatever the texture holds.
    ImageTexture* glow = new ImageTexture();
    glow->loadTGA("lightflare.tga");
    // hasTextures looks at this handle alone, so both uploads belong in the same call.
    m_flareTexture = display.uploadTexture(glow->width(), glow->height(), glow->pixels());
    delete glow;
    ImageTexture* ghost = new ImageTexture();
    ghost->loadTGA("flare3.tga");
    m_ghostTexture = display.uploadTexture(ghost->width(), ghost->height(), ghost->pixels());
    delete ghost;
}

LensFlares::Sight LensFlares::locate(const World& world, const Light& light, const Matrix3& toCamera,
                                     const Vector3& eye, int32_t w, int32_t h, float viewScale)
{
    Sight sight;
    // The view plane's extent (wider than 0.5 to each side on a wide picture).
    const View view = View::forSize(w, h);
    const float halfWidth = static_cast<float>(view.halfWidth()) * m_viewZoom;
    const float planeWidth = static_cast<float>(2.0 * view.halfWidth()) * m_viewZoom;
    const float verticalScale = static_cast<float>(viewScale * view.vertical) * m_viewZoom;
    const Vector3 d = light.position().minus(eye);
    const float rSq = d.dot(d);
    // The negated comparison also turns away a NaN distance.
    if (!(rSq > 0.0f))
        return sight; // a light at the eye has no direction
    const float r = std::sqrt(rSq);
    const Vector3 u = d.scaled(1.0f / r);

    // Project onto the view plane at distance 1 in front of the eye.
    Ray projection;
    // With the eye at z = -1, the plane z = 0 lies at distance 1, so a direction (0.6, 0, 0.8)
    // meets it at t = 1.25 and sx = 0.75.
    projection.origin = Vector3(0.0f, 0.0f, -1.0f);
    toCamera.transform(u, projection.direction);
    float t = 0.0f;
    if (!m_screenPlane.intersect(projection, t))
        return sight; // parallel to the view plane, or behind the eye
    const float sx = t * projection.direction.x;
    const float sy = t * projection.direction.y;
    sight.inFront = true;
    sight.distance = r;
    sight.px = static_cast<int32_t>(static_cast<float>(w) * (sx / planeWidth + 0.5f));
    sight.py = static_cast<int32_t>(static_cast<float>(h) * (sy / verticalScale + 0.5f));
    // Position and distance are already filled in here, so an eased flare can go on fading after
    // its light has left the picture.
    if (sx < -halfWidth || sx > halfWidth || sy < -0.5f * verticalScale || sy > 0.5f * verticalScale)
        return sight;

    Ray ray;
    ray.origin = eye;
    ray.direction = u;
    for (int32_t k = 0; k < world.primitiveCount(); ++k)
    {
        float th = 0.0f;
        // u has unit length, so th is a distance and its square compares directly with rSq. A
        // primitive beyond the light does not hide it.
        if (world.primitive(k)->intersect(ray, th) && th * th < rSq)
            return sight;
    }
    sight.inSight = true;
    return sight;
}

// Needs a sight with inFront set: otherwise distance is still 0 and the glow's size divides by it.
// ghostShare is called once per ghost with its centre and side.
template <typename GhostShare>
void LensFlares::drawChain(Painter& display, const Light& light, const Sight& sight, float glowShare,
                           GhostShare&& ghostShare) const
{
    const int32_t w = display.width();
    const int32_t h = display.height();
    // The glow shrinks with distance: height 480, intensity 1 and distance 10 give 72 pixels.
    const float glow = 1.5f * static_cast<float>(h) * light.intensity() / sight.distance;
    const Vector3 glowTint = light.colour().scaled(glowShare);
    display.drawTexturedQuad(static_cast<int32_t>(sight.px - glow / 2.0f), static_cast<int32_t>(sight.py - glow / 2.0f),
                             static_cast<int32_t>(glow), static_cast<int32_t>(glow), m_flareTexture, &glowTint);
    for (int32_t g = 1; g <= kGhostCount; ++g)
    {
        int32_t gx = 0, gy = 0, side = 0;
        ghostPlace(g, sight.px, sight.py, w, h, gx, gy, side);
        const float halfSide = static_cast<float>(side) / 2.0f;
        const Vector3 tint = light.colour().scaled(ghostShare(gx, gy, side));
        display.drawTexturedQuad(static_cast<int32_t>(static_cast<float>(gx) - halfSide),
                                 static_cast<int32_t>(static_cast<float>(gy) - halfSide), side, side, m_ghostTexture,
                                 &tint);
    }
}

void LensFlares::draw(Painter& display, const World& world, const Matrix3& camera, const Vector3& eye)
{
    Matrix3 toCamera = camera;
    toCamera.invert();
    display.setBlendMode(Painter::BlendMode::Additive);
    for (int32_t i = 0; i < world.lightCount(); ++i)
    {
        const Light& light = *world.light(i);
        const Sight sight = locate(world, light, toCamera, eye, display.width(), display.height(), display.viewScale());
        if (sight.inSight)
            drawChain(display, light, sight, 1.0f, [](int32_t, int32_t, int32_t) { return 1.0f; });
    }
    // Blending is left off, whatever mode was set before the call.
    display.setBlendMode(Painter::BlendMode::Off);
}

void LensFlares::drawEased(Painter& display, const World& world, const Matrix3& camera, const Vector3& eye,
                           int32_t timeMs)
{
    easedPass(&display, world, camera, eye, display.width(), display.height(), display.viewScale(), timeMs);
}

// Shares its pass with drawEased, so the same sizes, view scale and times take the fader through
// the same steps.
void LensFlares::followEased(const World& world, const Matrix3& camera, const Vector3& eye, int32_t width,
                             int32_t height, float viewScale, int32_t timeMs)
{
    easedPass(nullptr, world, camera, eye, width, height, viewScale, timeMs);
}

void LensFlares::easedPass(Painter* display, const World& world, const Matrix3& camera, const Vector3& eye, int32_t w,
                           int32_t h, float viewScale, int32_t timeMs)
{
    Matrix3 toCamera = camera;
    toCamera.invert();
    // Comes before the first follow of the frame, so that the lights are followed at this frame's
    // time.
    m_fader.beginFrame(timeMs);
    if (display != nullptr)
        display->setBlendMode(Painter::BlendMode::Additive);
    for (int32_t i = 0; i < world.lightCount(); ++i)
    {
        const Light& light = *world.light(i);
        const Sight sight = locate(world, light, toCamera, eye, w, h, viewScale);
        // Called before any skip, so the fader hears of each light in each frame, drawn or not.
        // The light's index is its identity there, which is why another world needs restartFading.
        const float shown = m_fader.follow(i, sight.inSight);
        // A flare fading out behind the eye has no place to be drawn at.
        if (display == nullptr || shown <= 0.0f || !sight.inFront)
            continue;
        drawChain(*display, light, sight, shown,
                  [&](int32_t gx, int32_t gy, int32_t side)
                  {
                      const float over =
                          shareOverObjects(world, camera, eye, gx, gy, side, w, h, viewScale, m_viewZoom);
                      // With shown = 1, a ghost over no object gets 0.5, one with two of five
                      // points covered 0.5 * (1 - 0.28) = 0.36, and a fully covered one 0.15.
                      return shown * kGhostShare * (1.0f - kGhostDimOverObject * over);
                  });
    }
    if (display != nullptr)
        display->setBlendMode(Painter::BlendMode::Off);
}
