/*
 * Intersects rays with a capped cylinder in its local frame, where one routine serves both the
 * general test and the test from a prepared origin. The test records whether it ended on a cap;
 * normalAt reads that and stores the texture coordinates that surfaceColour then uses, so the
 * three must run in that order for the same hit. surfaceAt repeats the work in local variables
 * instead.
 */
#include "geometry/Cylinder.h"

#include <cmath>

Cylinder::~Cylinder() = default;

bool Cylinder::intersectLocal(const Vector3& o, const Vector3& d, float& t, bool& capHit, float& capSign) const
{
    const float a = d.x * d.x + d.y * d.y;
    if (a == 0.0f)
        return false; // parallel to the axis: never a hit, caps included
    capHit = false;
    const float h = d.y * o.x - d.x * o.y;
    // Squared distance from the axis to the ray's line, seen along z. A line beyond the radius
    // misses the caps too, as they are no wider than the side.
    const float hh = h * h / a;
    if (hh > m_radiusSq)
        return false;
    const float s = std::sqrt(a);
    const float tMid = -(o.x * d.x + o.y * d.y) / a;
    // With radius 1, o = (-3, 0, 0) and d = (1, 0, 0), tMid is 3 and half is 1, so the near
    // crossing is at t = 2.
    const float half = std::sqrt(m_radiusSq - hh) / s;
    const float tNear = tMid - half;
    const float tFar = tMid + half;
    t = tNear < tFar ? tNear : tFar;
    const float z = o.z + d.z * t;
    if (m_zMin < z && z < m_zMax)
        return t >= 0.0f;

    // Outside the side's z range: the caps decide.
    capHit = true;
    const float tTop = -(o.z - m_zMax) / d.z;
    const float tBot = -(o.z - m_zMin) / d.z;
    // A cap plane behind the origin is ruled out, leaving the other one to the shared checks at
    // the end.
    if (tTop < 0.0f)
    {
        t = tBot;
        capSign = 1.0f;
    }
    else if (tBot < 0.0f)
    {
        t = tTop;
        capSign = -1.0f;
    }
    else
    {
        const float txX = o.x + d.x * tTop, txY = o.y + d.y * tTop;
        const float bxX = o.x + d.x * tBot, bxY = o.y + d.y * tBot;
        const bool topInside = txX * txX + txY * txY < m_radiusSq;
        const bool botInside = bxX * bxX + bxY * bxY < m_radiusSq;
        if (!topInside && !botInside)
            return false;
        // When the ray passes through both discs, the one with the smaller t is met first.
        if (topInside && (!botInside || tTop < tBot))
        {
            t = tTop;
            capSign = -1.0f;
        }
        else
        {
            t = tBot;
            capSign = 1.0f;
        }
        return true;
    }
    if (t < 0.0f)
        return false;
    const float px = o.x + d.x * t;
    const float py = o.y + d.y * t;
    return px * px + py * py < m_radiusSq;
}

bool Cylinder::intersect(const Ray& ray, float& t)
{
    Vector3 o;
    toLocalPoint(ray.origin, o);
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    return intersectLocal(o, d, t, m_capHit, m_capSign);
}

bool Cylinder::intersectFromOrigin(const Ray& ray, float& t)
{
    // The ray's own origin is not read: setRayOrigin must have been given it beforehand.
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    return intersectLocal(m_prepOrigin, d, t, m_capHit, m_capSign);
}

void Cylinder::surfaceColour(Vector3& out)
{
    material().colourAt(m_u, m_v, out);
}

void Cylinder::localSurface(const Vector3& point, bool capHit, float capSign, Vector3& normal, float& u, float& v) const
{
    Vector3 p;
    toLocalPoint(point, p);
    if (capHit)
    {
        // The minus makes the normal point outwards: capSign is -1 at zMax, which gives +z.
        normal = Vector3(0.0f, 0.0f, -capSign);
        // The cap's centre maps to (0.5, 0.5), and the rim at p.x = radius to u = 1.5.
        u = p.x / m_radius + 0.5f;
        v = p.y / m_radius + 0.5f;
    }
    else
    {
        normal = Vector3(p.x / m_radius, p.y / m_radius, 0.0f);
        u = p.x;
        v = p.z;
    }
}

void Cylinder::normalAt(const Vector3& point, Vector3& out)
{
    localSurface(point, m_capHit, m_capSign, m_hitNormal, m_u, m_v);
    rotation().transform(m_hitNormal, out);
}

void Cylinder::surfaceAt(const Ray& ray, bool fromOrigin, const Vector3& point, Vector3& normal, Vector3& colour) const
{
    Vector3 o;
    if (fromOrigin)
        o = m_prepOrigin;
    else
        toLocalPoint(ray.origin, o);
    Vector3 d;
    inverseRotation().transform(ray.direction, d);
    float t = 0.0f;
    bool capHit = false;
    float capSign = 0.0f;
    // The result is not checked, so the caller must pass a ray that hits.
    intersectLocal(o, d, t, capHit, capSign);
    Vector3 local;
    float u = 0.0f;
    float v = 0.0f;
    localSurface(point, capHit, capSign, local, u, v);
    rotation().transform(local, normal);
    material().colourAt(u, v, colour);
}

void Cylinder::setRayOrigin(const Vector3& point)
{
    toLocalPoint(point, m_prepOrigin);
}
