/*
 * Solves for the ray's crossing with local y = 0 in one const routine that the per-hit calls and
 * surfaceAt share. intersect and intersectFromOrigin store the texture coordinates that
 * surfaceColour reads, so the colour belongs to the last hit.
 */
#include "geometry/Plane.h"

Plane::~Plane() = default;

void Plane::onTransformChanged()
{
    // Column 1 of the rotation is the local Y axis in world coordinates; with no rotation this
    // gives (0, -1, 0).
    m_normal = Vector3(-rotation().m[1], -rotation().m[4], -rotation().m[7]);
}

bool Plane::test(const Ray& ray, bool fromOrigin, float& t, float& u, float& v) const
{
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    if (d.y == 0.0f)
        return false;
    Vector3 o;
    if (fromOrigin)
    {
        o = m_prepOrigin;
        // The same quotient as below with the negation done once per origin: a local y of -2 and
        // d.y = 0.5 give t = 4.
        t = m_prepHeight / d.y;
    }
    else
    {
        toLocalPoint(ray.origin, o);
        t = -o.y / d.y;
    }
    // On a miss u and v keep their former values, though t may already be overwritten.
    if (t < 0.0f)
        return false;
    u = t * d.x + o.x;
    v = d.z * t + o.z;
    return true;
}

bool Plane::intersect(const Ray& ray, float& t)
{
    return test(ray, false, t, m_u, m_v);
}

void Plane::surfaceColour(Vector3& out)
{
    material().colourAt(m_u, m_v, out);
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
    return test(ray, true, t, m_u, m_v);
}

void Plane::surfaceAt(const Ray& ray, bool fromOrigin, Vector3& normal, Vector3& colour) const
{
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    test(ray, fromOrigin, t, u, v);
    normal = m_normal;
    material().colourAt(u, v, colour);
}
