/*
 * Stores a scene's primitives and lights and applies scene-wide settings to them. Each add call
 * takes ownership of its pointer, so the object must come from new and be added once. The loops go
 * over the owning list and so also reach primitives outside the three known kinds.
 */
#include "raytracer/World.h"

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"

// Defined here because unique_ptr needs the complete Primitive and Light types to delete them, and
// the header only declares them.
World::World() = default;
World::~World() = default;

template <typename Kind>
void World::add(std::vector<Kind*>& list, Kind* primitive)
{
    m_primitives.emplace_back(primitive);
    list.push_back(primitive);
}

void World::addSphere(Sphere* sphere)
{
    add(m_spheres, sphere);
}

void World::addPlane(Plane* plane)
{
    add(m_planes, plane);
}

void World::addCylinder(Cylinder* cylinder)
{
    add(m_cylinders, cylinder);
}

void World::addPrimitive(Primitive* primitive)
{
    add(m_others, primitive);
}

void World::addLight(Light* light)
{
    m_lights.emplace_back(light);
}

bool World::texturesSharable() const
{
    for (const std::unique_ptr<Primitive>& p : m_primitives)
    {
        const Texture* texture = p->material().texture;
        if (texture != nullptr && !texture->sampledFromAnyThread())
            return false;
    }
    return true;
}

void World::setRayOrigin(const Vector3& point) const
{
    for (const std::unique_ptr<Primitive>& p : m_primitives)
        p->setRayOrigin(point);
}

void World::setBilinearTextures(bool on) const
{
    for (const std::unique_ptr<Primitive>& p : m_primitives)
        if (Texture* texture = p->material().texture)
            texture->setBilinear(on);
}
