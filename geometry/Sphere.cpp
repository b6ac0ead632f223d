/*
 * Tests rays against a sphere and shades the hit, moving world points and directions into the
 * local frame and solving a quadratic there. normalAt stores the local normal that surfaceColour
 * reads, and setRayOrigin stores the terms that intersectFromOrigin reads, so each pair must run
 * in that order.
 */
#include "geometry/Sphere.h"

Sphere::~Sphere() = default;

bool Sphere::intersect(const Ray& ray, float& t)
{
    Vector3 o;
    toLocalPoint(ray.origin, o);
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    const Vector3 l = o.minus(m_centre);
    // With a unit direction the quadratic's leading factor is 1, so it is left out. Head-on from 5
    // away with radius 1: b = -10, c4 = 96, t = 4.
    const float b = 2.0f * l.dot(d);
    const float c4 = (l.dot(l) - m_radiusSq) * 4.0f;
    return nearerRoot(b, c4, t);
}

Vector3 Sphere::localNormal(const Vector3& point) const
{
    Vector3 p;
    toLocalPoint(point, p);
    return Vector3((p.x - m_centre.x) / m_radius, (p.y - m_centre.y) / m_radius, (p.z - m_centre.z) / m_radius);
}

void Sphere::colourFor(const Vector3& localNormal, Vector3& out) const
{
    material().colourAt(localNormal.x * 0.5f + 0.5f, localNormal.y * 0.5f + 0.5f, out);
}

void Sphere::surfaceColour(Vector3& out)
{
    colourFor(m_hitNormal, out);
}

void Sphere::normalAt(const Vector3& point, Vector3& out)
{
    m_hitNormal = localNormal(point);
    rotation().transform(m_hitNormal, out);
}

void Sphere::surfaceAt(const Vector3& point, Vector3& normal, Vector3& colour) const
{
    const Vector3 n = localNormal(point);
    rotation().transform(n, normal);
    colourFor(n, colour);
}

void Sphere::setRayOrigin(const Vector3& point)
{
    toLocalPoint(point, m_prepOrigin);
    const Vector3 l = m_prepOrigin.minus(m_centre);
    m_prepConstant = (l.dot(l) - m_radiusSq) * 4.0f;
    m_prepLinear = l.plus(l);
}

bool Sphere::intersectFromOrigin(const Ray& ray, float& t)
{
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    return nearerRoot(d.dot(m_prepLinear), m_prepConstant, t);
}
