/*
 * Judges a shot's framing by tests on boxes and discs in view units. ghostRings() turns glows into
 * discs in a fixed order, which bigRingInPicture() needs to find the last ghost of each chain;
 * overBox() takes them in any order. The placement tests read an outline box and fail on an
 * invalid one. They need the outline unclipped, since a valid clipped box lies inside the picture
 * by construction and whole() would accept it. seen() goes back to the world and tests a sight
 * line.
 */
#include "tools/artcheck/ShotFraming.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/ImageTexture.h"
#include "geometry/Ray.h"
#include "geometry/Sphere.h"
#include "raytracer/Scene.h"

std::vector<ShotFraming::Disc> ShotFraming::ghostRings(const std::vector<SceneGeometry::Glow>& glows)
{
    std::vector<Disc> rings;
    const double reach = ghostRingReach();
    for (const SceneGeometry::Glow& glow : glows)
    {
        for (int g = 1; g <= kGhostCount; ++g)
        {
            // The factors are 0.6, 0.2, -0.2, -0.6 and -1, so from the third ghost on they lie
            // across the centre from the light: a glow at x = 0.4 puts its big ring at -0.4.
            const double along = 1.0 - 0.4 * g;
            // Half of the ghost's side: the picture is 1 wide, so divisor 3 gives about 0.167 and
            // divisor 10 gives 0.05.
            const double halfSide = SceneGeometry::kHalfWidth / kGhostSideDivisors[g - 1];
            rings.push_back({along * glow.x, along * glow.y, reach * halfSide});
        }
    }
    return rings;
}

double ShotFraming::ghostRingReach()
{
    static const double reach = []
    {
        ImageTexture ghost;
        if (ghost.loadTGA("flare3.tga") != 1 || ghost.width() < 2 || ghost.height() < 1)
            return 0.0;
        const int width = static_cast<int>(ghost.width());
        const uint32_t* row = ghost.pixels() + static_cast<size_t>(ghost.height() / 2) * ghost.width();
        const auto brightness = [](uint32_t texel)
        {
            return (texel & 0xFF) + ((texel >> 8) & 0xFF) + ((texel >> 16) & 0xFF);
        };
        // The peak is sought along the whole row, as a ring's middle need not be its brightest
        // place.
        uint32_t peak = 0;
        for (int x = 0; x < width; ++x)
            peak = std::max(peak, brightness(row[x]));
        int x = 0;
        // Coming from the edge, the scan meets the ring's outer side first, whatever its middle
        // looks like. With 64 texels and the first bright one at 7, the reach is 24.5 / 31.5,
        // about 0.78.
        while (x < width / 2 && 5 * brightness(row[x]) < peak)
            ++x;
        // The texel centres lie at x - (width - 1) / 2 from the image's centre.
        const double halfSide = 0.5 * (width - 1);
        return std::min(1.0, (halfSide - x) / halfSide);
    }();
    return reach;
}

namespace
{

bool discTouchesBox(const ShotFraming::Disc& d, double minX, double maxX, double minY, double maxY)
{
    // At most one of the differences is positive, and none when the disc's centre is level with
    // the box. The strict comparison below means that a disc of radius 0, as without the ghost
    // image, touches nothing.
    const double dx = std::max({0.0, minX - d.x, d.x - maxX});
    const double dy = std::max({0.0, minY - d.y, d.y - maxY});
    return dx * dx + dy * dy < d.radius * d.radius;
}

} // namespace

bool ShotFraming::overBox(const std::vector<Disc>& rings, const SceneGeometry::Box& box)
{
    if (!box.valid)
        return false;
    for (const Disc& d : rings)
    {
        if (discTouchesBox(d, box.minX, box.maxX, box.minY, box.maxY))
            return true;
    }
    return false;
}

bool ShotFraming::bigRingInPicture(const std::vector<Disc>& rings)
{
    // Visits rings 4, 9, 14 and so on. A list that was filtered or reordered after ghostRings()
    // would give other ghosts here.
    for (size_t i = kGhostCount - 1; i < rings.size(); i += kGhostCount)
    {
        if (discTouchesBox(rings[i], -SceneGeometry::kHalfWidth, SceneGeometry::kHalfWidth, -SceneGeometry::kHalfHeight,
                           SceneGeometry::kHalfHeight))
            return true;
    }
    return false;
}

bool ShotFraming::wholeAndCentred(const SceneGeometry::Box& outline)
{
    if (!outline.valid)
        return false;
    const double third = 2.0 * SceneGeometry::kHalfWidth / 3.0;
    const double centre = 0.5 * (outline.minX + outline.maxX);
    // The centre may be up to 1/6 from the middle: an outline from -0.1 to 0.4 has it at 0.15 and
    // passes, one from 0 to 0.4 has it at 0.2 and fails.
    return outline.minX >= -SceneGeometry::kHalfWidth && outline.maxX <= SceneGeometry::kHalfWidth &&
           outline.minY >= -SceneGeometry::kHalfHeight && outline.maxY <= SceneGeometry::kHalfHeight &&
           std::fabs(centre) <= 0.5 * third;
}

bool ShotFraming::whole(const SceneGeometry::Box& outline)
{
    return outline.valid && outline.minX >= -SceneGeometry::kHalfWidth && outline.maxX <= SceneGeometry::kHalfWidth &&
           outline.minY >= -SceneGeometry::kHalfHeight && outline.maxY <= SceneGeometry::kHalfHeight;
}

bool ShotFraming::centredIn(const SceneGeometry::Box& outline, double share)
{
    if (!outline.valid)
        return false;
    const double cx = 0.5 * (outline.minX + outline.maxX);
    const double cy = 0.5 * (outline.minY + outline.maxY);
    return std::fabs(cx) <= share * SceneGeometry::kHalfWidth && std::fabs(cy) <= share * SceneGeometry::kHalfHeight;
}

bool ShotFraming::onThird(const SceneGeometry::Box& outline)
{
    if (!outline.valid)
        return false;
    const double width = 2.0 * SceneGeometry::kHalfWidth;
    const double cx = 0.5 * (outline.minX + outline.maxX);
    const double cy = 0.5 * (outline.minY + outline.maxY);
    // The thirds stand at 1/6 either side of the middle, and the inner fabs folds both into one
    // test. The centre passes from about 0.097 to 0.237 on either side.
    return std::fabs(std::fabs(cx) - width / 6.0) <= kThirdReach * width &&
           std::fabs(cy) <= kMiddleShare * SceneGeometry::kHalfHeight;
}

bool ShotFraming::hasHeadroom(const SceneGeometry::Box& outline)
{
    // y grows downwards, so minY is the top. The limit is -0.36, which is 0.04 below the edge at
    // -0.4, or 5 % of the height of 0.8; the factor 2 turns a share of the height into one of the
    // half height.
    return outline.valid && outline.minY >= -SceneGeometry::kHalfHeight * (1.0 - 2.0 * kHeadroom);
}

bool ShotFraming::seen(Scene& scene, const SceneGeometry& view, const std::vector<int>& spheres)
{
    if (spheres.empty())
        return false;
    // Only the first sphere is aimed at, so the list's order matters; the others merely do not
    // block the view.
    const Sphere* target = scene.world().sphere(spheres.front());
    Vector3 centre;
    target->rotation().transform(target->centre(), centre);
    centre = centre.plus(target->position());
    double x, y;
    if (!view.project(centre, x, y) || std::fabs(x) > SceneGeometry::kHalfWidth ||
        std::fabs(y) > SceneGeometry::kHalfHeight)
        return false;
    // The eye comes from the scene but the projection from view, so view must have been built from
    // this scene's present camera.
    const Vector3 eye = scene.camera().getPosition();
    const Vector3 d = centre.minus(eye);
    const float r = std::sqrt(d.dot(d));
    const Ray sight{eye, d.scaled(1.0f / r)};
    for (int p = 0; p < scene.world().primitiveCount(); ++p)
    {
        const Primitive* primitive = scene.world().primitive(p);
        bool own = false;
        // Without this exemption the target's own front surface, which lies before its centre,
        // would count as hiding it.
        for (int s : spheres)
            own = own || primitive == scene.world().sphere(s);
        float t = 0.0f;
        if (!own && scene.world().primitive(p)->intersect(sight, t) && t < r)
            return false;
    }
    return true;
}
