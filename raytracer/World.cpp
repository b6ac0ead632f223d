#include "raytracer/World.h"

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"

World::~World()
{
    for (Primitive* p : m_primitives)
        delete p;
    for (Light* l : m_lights)
        delete l;
}

void World::addSphere(Sphere* sphere)
{
    m_primitives.push_back(sphere);
    m_spheres.push_back(sphere);
}

void World::addPlane(Plane* plane)
{
    m_primitives.push_back(plane);
    m_planes.push_back(plane);
}

void World::addCylinder(Cylinder* cylinder)
{
    m_primitives.push_back(cylinder);
    m_cylinders.push_back(cylinder);
}

void World::addPrimitive(Primitive* primitive)
{
    m_primitives.push_back(primitive);
    m_others.push_back(primitive);
}

void World::addLight(Light* light)
{
    m_lights.push_back(light);
}

bool World::texturesSharable() const
{
    for (const Primitive* p : m_primitives)
    {
        const Texture* texture = p->m_material.m_texture;
        if (texture != nullptr && !texture->sampledFromAnyThread())
            return false;
    }
    return true;
}

void World::setRayOrigin(const Vector3& point) const
{
    for (Primitive* p : m_primitives)
        p->setRayOrigin(point);
}
