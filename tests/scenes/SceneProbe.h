/*
 * Builds a scene by name, takes it through init, and turns the rotation and position of its
 * primitives into world points that a test can compare. A caller starts with makeScene, calls
 * update for the time it wants, and reads placements back through axisOf, capPoint and
 * sphereCentre, which map a local point p to rotation * p + position. Before the first update
 * these give the placement init left. The helpers share no state, and the caller owns the scene.
 */
#pragma once

// Helpers the scene tests share: building a scene by name, reading placements back in world
// terms, and snapshots of everything update writes.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Cylinder.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "scenes/DemoScenes.h"
#include "raytracer/Scene.h"

namespace probe
{

inline std::unique_ptr<Scene> makeScene(const std::string& name,
                                        RendererSettings::Look look = RendererSettings::Look::Classic)
{
    std::unique_ptr<Scene> scene = DemoScenes::make(DemoScenes::index(name));
    // A null scene skips init and is returned as it is, so the caller has to check for it.
    if (scene)
    {
        scene->init(look);
    }
    return scene;
}

inline Vector3 column(const Matrix3& m, int c)
{
    // The matrix is stored row by row, so a column takes every third float. Column c is where the
    // rotation sends local axis c.
    return Vector3(m.m[c], m.m[3 + c], m.m[6 + c]);
}

// A cylinder's world axis (its local Z) and the world points of its two cap centres.
inline Vector3 axisOf(const Primitive* p)
{
    return column(p->rotation(), 2);
}

inline Vector3 capPoint(const Primitive* p, float z)
{
    return p->position().plus(axisOf(p).scaled(z));
}

// The cast is unchecked: p must be a Sphere, as the entries of world().sphere(i) are.
inline Vector3 sphereCentre(const Primitive* p)
{
    const Sphere* s = static_cast<const Sphere*>(p);
    Vector3 rotated;
    p->rotation().transform(s->centre(), rotated);
    return rotated.plus(p->position());
}

inline float distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a.minus(b);
    return std::sqrt(d.dot(d));
}

// Everything update writes, as raw floats: transforms, light positions and the camera.
inline std::vector<float> snapshot(const Scene& scene)
{
    // Holds 21 floats per primitive (9 + 9 + 3), then 3 per light and 7 for the camera: sheep
    // gives 15 * 21 + 2 * 3 + 7 = 328.
    std::vector<float> v;
    for (int i = 0; i < scene.world().primitiveCount(); ++i)
    {
        const Primitive* p = scene.world().primitive(i);
        v.insert(v.end(), p->rotation().m, p->rotation().m + 9);
        v.insert(v.end(), p->inverseRotation().m, p->inverseRotation().m + 9);
        v.push_back(p->position().x);
        v.push_back(p->position().y);
        v.push_back(p->position().z);
    }
    for (int i = 0; i < scene.world().lightCount(); ++i)
    {
        const Vector3& l = scene.world().light(i)->position();
        v.push_back(l.x);
        v.push_back(l.y);
        v.push_back(l.z);
    }
    const Vector3 cp = scene.camera().getPosition();
    const Quaternion cq = scene.camera().getOrientation();
    v.insert(v.end(), {cp.x, cp.y, cp.z, cq.w, cq.x, cq.y, cq.z});
    return v;
}

} // namespace probe

// The local copy evaluates actual once, and do ... while (0) makes the macro a single statement.
#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tolerance)                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        const Vector3 vecNearActual_ = (actual);                                                                       \
        EXPECT_NEAR(vecNearActual_.x, (ex), (tolerance)) << "x of " #actual;                                           \
        EXPECT_NEAR(vecNearActual_.y, (ey), (tolerance)) << "y of " #actual;                                           \
        EXPECT_NEAR(vecNearActual_.z, (ez), (tolerance)) << "z of " #actual;                                           \
    } while (0)
