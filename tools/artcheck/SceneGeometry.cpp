/*
 * Projects spheres, cylinders and lights through a scene's camera and answers questions about
 * their boxes, glows and visibility. The constructor copies the camera's orientation and position,
 * so an object describes one moment and must be built anew once the camera moves. project()
 * carries the rest: outlines grow a Box from projected surface points, lightSight() adds a ray
 * test against the primitives, and visibleGlows() turns the seen lights into discs for
 * glowOverCore(). Points that do not project are left out of a box, so it bounds only what lies in
 * front of the camera.
 */
#include "tools/artcheck/SceneGeometry.h"

#include <algorithm>
#include <cmath>

#include "assets/ImageTexture.h"
#include "geometry/Cylinder.h"
#include "geometry/Ray.h"
#include "geometry/Sphere.h"
#include "raytracer/Scene.h"

namespace
{

// The matrix is stored row by row, so column c is elements c, 3 + c and 6 + c: the direction of
// local axis c after the rotation.
Vector3 column(const Matrix3& m, int c)
{
    return Vector3(m.m[c], m.m[3 + c], m.m[6 + c]);
}

// Glow quad side over the picture's height is 1.5 intensity / distance; its bright part
// reaches glowBrightReach() of the half side.
constexpr double kGlowHalfSidePerIntensity = 1.5 * 0.5 * 2.0 * SceneGeometry::kHalfHeight;

// Ranges from 0 to 765. The top byte is ignored, and the order of the other three does not matter
// to the sum.
uint32_t texelBrightness(uint32_t texel)
{
    return (texel & 0xFF) + ((texel >> 8) & 0xFF) + ((texel >> 16) & 0xFF);
}

} // namespace

double SceneGeometry::glowBrightReach()
{
    // Worked out at the first call and kept for the whole run. A failed load is kept too, as 0, so
    // the image must be loadable by then.
    static const double reach = []
    {
        ImageTexture glow;
        if (glow.loadTGA("lightflare.tga") != 1 || glow.width() < 2 || glow.height() < 1)
            return 0.0;
        const int width = static_cast<int>(glow.width());
        const uint32_t* row = glow.pixels() + static_cast<size_t>(glow.height() / 2) * glow.width();
        const int middle = width / 2;
        const uint32_t peak = texelBrightness(row[middle]);
        const double halfSide = 0.5 * (width - 1);
        int x = middle;
        // Multiplying by 5 tests for a fifth of the peak without rounding. With 64 texels the half
        // side is 31.5; if texel 48 is the first dim one, the reach is 16.5 / 31.5, about 0.52. If
        // none is dim, x ends at 64 and the result is capped at 1.
        while (x < width && 5 * texelBrightness(row[x]) >= peak)
            ++x;
        // The texel centres lie at x - (width - 1) / 2 from the image's centre.
        return std::min(1.0, (x - halfSide) / halfSide);
    }();
    return reach;
}

SceneGeometry::SceneGeometry(const Scene& scene)
{
    Quaternion q = scene.camera().getOrientation();
    q.toMatrix(m_matrix);
    m_eye = scene.camera().getPosition();
}

bool SceneGeometry::project(const Vector3& world, double& x, double& y) const
{
    const Vector3 d = world.minus(m_eye);
    const double cz = column(m_matrix, 2).dot(d);
    // Keeps the division away from zero and stops points behind the camera from appearing
    // mirrored. x and y are not set then, so callers must check the result.
    if (cz <= 1e-3)
        return false;
    // A point 1 right, 0.5 up and 4 forward gives x = 0.25 and y = -0.125.
    x = column(m_matrix, 0).dot(d) / cz;
    y = column(m_matrix, 1).dot(d) / cz;
    return true;
}

void SceneGeometry::includePoint(Box& box, const Vector3& point) const
{
    double x, y;
    if (!project(point, x, y))
        return;
    // The first point replaces the box; merging it with the default zeros would pull the picture's
    // centre into the outline.
    if (!box.valid)
    {
        box = {true, x, x, y, y};
        return;
    }
    box.minX = std::min(box.minX, x);
    box.maxX = std::max(box.maxX, x);
    box.minY = std::min(box.minY, y);
    box.maxY = std::max(box.maxY, y);
}

void SceneGeometry::include(Box& box, const Vector3& centre, float radius) const
{
    // The sphere's outline from 26 points round it: the axes, the face and the body diagonals.
    for (int i = -1; i <= 1; ++i)
    {
        for (int j = -1; j <= 1; ++j)
        {
            for (int k = -1; k <= 1; ++k)
            {
                if (i == 0 && j == 0 && k == 0)
                    continue;
                // Scales each offset to the length of the radius: for a body diagonal and radius
                // 3, n is about 1.73. The points lie on the sphere, so the box may fall slightly
                // inside the true outline.
                const float n = radius / std::sqrt(static_cast<float>(i * i + j * j + k * k));
                double x, y;
                if (!project(centre.plus(Vector3(i * n, j * n, k * n)), x, y))
                    continue;
                if (!box.valid)
                {
                    box = {true, x, x, y, y};
                }
                else
                {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
            }
        }
    }
}

SceneGeometry::Box SceneGeometry::outline(const Scene& scene, const std::vector<int>& spheres,
                                          const std::vector<int>& cylinders) const
{
    Box box;
    for (int i : spheres)
    {
        const Sphere* s = scene.world().sphere(i);
        Vector3 centre;
        // The centre is given in the sphere's own frame, so it is rotated before the position is
        // added.
        s->rotation().transform(s->centre(), centre);
        include(box, centre.plus(s->position()), s->radius());
    }
    for (int i : cylinders)
    {
        const Cylinder* c = scene.world().cylinder(i);
        // A cylinder's outline is its two cap circles' outline: points round each rim.
        const Vector3 u = column(c->rotation(), 0);
        const Vector3 v = column(c->rotation(), 1);
        const Vector3 axis = column(c->rotation(), 2);
        constexpr int kRimPoints = 32;
        for (const float z : {c->zMin(), c->zMax()})
        {
            const Vector3 middle = c->position().plus(axis.scaled(z));
            for (int k = 0; k < kRimPoints; ++k)
            {
                const double a = 2.0 * 3.141592653589793 * k / kRimPoints;
                const Vector3 rim = middle.plus(u.scaled(static_cast<float>(c->radius() * std::cos(a))))
                                        .plus(v.scaled(static_cast<float>(c->radius() * std::sin(a))));
                includePoint(box, rim);
            }
        }
    }
    return box;
}

SceneGeometry::Box SceneGeometry::clipped(const Box& box)
{
    if (!box.valid)
        return box;
    Box inside = box;
    inside.minX = std::max(box.minX, -kHalfWidth);
    inside.maxX = std::min(box.maxX, kHalfWidth);
    inside.minY = std::max(box.minY, -kHalfHeight);
    inside.maxY = std::min(box.maxY, kHalfHeight);
    // A box that only touches the picture's edge has no width or height left and counts as
    // outside.
    if (inside.minX >= inside.maxX || inside.minY >= inside.maxY)
        return Box{};
    return inside;
}

SceneGeometry::Box SceneGeometry::subjectBox(const Scene& scene, const std::vector<int>& skipCylinders) const
{
    return clipped(subjectOutline(scene, skipCylinders));
}

SceneGeometry::Box SceneGeometry::subjectOutline(const Scene& scene, const std::vector<int>& skipCylinders) const
{
    std::vector<int> spheres;
    for (int i = 0; i < scene.world().sphereCount(); ++i)
        spheres.push_back(i);
    std::vector<int> cylinders;
    for (int i = 0; i < scene.world().cylinderCount(); ++i)
    {
        if (std::find(skipCylinders.begin(), skipCylinders.end(), i) == skipCylinders.end())
            cylinders.push_back(i);
    }
    return outline(scene, spheres, cylinders);
}

SceneGeometry::Sight SceneGeometry::lightSight(Scene& scene, int index) const
{
    const Light* light = scene.world().light(index);
    double x, y;
    if (!project(light->position(), x, y) || std::fabs(x) > kHalfWidth || std::fabs(y) > kHalfHeight)
        return Sight::OutOfPicture;
    const Vector3 d = light->position().minus(m_eye);
    const float r2 = d.dot(d);
    const float r = std::sqrt(r2);
    // With a unit direction t is the distance from the eye, which the test below needs.
    Ray ray{m_eye, d.scaled(1.0f / r)};
    for (int p = 0; p < scene.world().primitiveCount(); ++p)
    {
        float t = 0.0f;
        // Only hits nearer than the light hide it: for a light 5 away, t = 3 gives 9 < 25 and t =
        // 6 does not. One such hit is enough, so the nearest is not looked for.
        if (scene.world().primitive(p)->intersect(ray, t) && t * t < r2)
            return Sight::Hidden;
    }
    return Sight::Seen;
}

std::vector<SceneGeometry::Glow> SceneGeometry::visibleGlows(Scene& scene) const
{
    std::vector<Glow> glows;
    for (int i = 0; i < scene.world().lightCount(); ++i)
    {
        if (lightSight(scene, i) != Sight::Seen)
            continue;
        const Light* light = scene.world().light(i);
        double x = 0.0, y = 0.0;
        // The result can be ignored, because lightSight() has already projected this point with
        // success.
        project(light->position(), x, y);
        const Vector3 d = light->position().minus(m_eye);
        const float r = std::sqrt(d.dot(d));
        // The constant comes to 0.6, so intensity 2 at distance 6 with a reach of 0.5 gives a
        // radius of 0.1. Without the glow image the radius is 0, and glowOverCore() finds no
        // overlap.
        glows.push_back({x, y, kGlowHalfSidePerIntensity * glowBrightReach() * light->intensity() / r});
    }
    return glows;
}

bool SceneGeometry::glowOverCore(const Box& subject, const std::vector<Glow>& glows)
{
    if (!subject.valid)
        return false;
    const double cx = 0.5 * (subject.minX + subject.maxX);
    const double cy = 0.5 * (subject.minY + subject.maxY);
    // A quarter of the full width is half of the core's width: a box from -0.2 to 0.2 has its core
    // from -0.1 to 0.1.
    const double hw = 0.25 * (subject.maxX - subject.minX);
    const double hh = 0.25 * (subject.maxY - subject.minY);
    for (const Glow& g : glows)
    {
        // Distance from the glow's centre to the core along each axis, 0 when level with it. For
        // that core a glow at x = 0.25 is 0.15 away, so radius 0.2 reaches it and 0.1 does not.
        const double dx = std::max(0.0, std::fabs(g.x - cx) - hw);
        const double dy = std::max(0.0, std::fabs(g.y - cy) - hh);
        if (dx * dx + dy * dy < g.radius * g.radius)
            return true;
    }
    return false;
}
