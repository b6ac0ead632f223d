#include "geometry/Plane.h"

Plane::~Plane() = default;

void Plane::onTransformChanged()
{
    m_normal = Vector3(-m_rotation.m[1], -m_rotation.m[4], -m_rotation.m[7]);
}

bool Plane::intersect(const Ray& ray, float& t)
{
    Vector3 d;
    m_inverseRotation.transform(ray.direction, d);
    if (d.y == 0.0f)
        return false;
    Vector3 o;
    toLocalPoint(ray.origin, o);
    t = -o.y / d.y;
    if (t < 0.0f)
        return false;
    m_u = t * d.x + o.x;
    m_v = d.z * t + o.z;
    return true;
}

void Plane::surfaceColour(Vector3& out)
{
    m_material.colourAt(m_u, m_v, out);
}

void Plane::normalAt(const Vector3&, Vector3& out)
{
    out = m_normal;
}

void Plane::setRayOrigin(const Vector3& point)
{
    toLocalPoint(point, m_prepOrigin);
    m_prepHeight = -m_prepOrigin.y;
}

bool Plane::intersectFromOrigin(const Ray& ray, float& t)
{
    Vector3 d;
    m_inverseRotation.transform(ray.direction, d);
    if (d.y == 0.0f)
        return false;
    t = m_prepHeight / d.y;
    if (t < 0.0f)
        return false;
    m_u = t * d.x + m_prepOrigin.x;
    m_v = d.z * t + m_prepOrigin.z;
    return true;
}
