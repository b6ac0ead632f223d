#pragma once

#include "geometry/Primitive.h"

// Closed cylinder about the local Z axis between zMin and zMax, capped at both ends.
class Cylinder : public Primitive
{
public:
    Cylinder() = default;
    ~Cylinder() override;

    bool intersect(const Ray& ray, float& t) override;
    void surfaceColour(Vector3& out) override;
    void normalAt(const Vector3& point, Vector3& out) override;
    void setRayOrigin(const Vector3& point) override;
    bool intersectFromOrigin(const Ray& ray, float& t) override;

    void setRadius(float r)
    {
        m_radius = r;
        m_radiusSq = r * r;
    }

    // The world normal and surface colour where the ray meets the cylinder, as intersect (or,
    // with fromOrigin, intersectFromOrigin), normalAt and surfaceColour give them, without
    // touching the per-hit fields (any thread may ask).
    void surfaceAt(const Ray& ray, bool fromOrigin, const Vector3& point, Vector3& normal, Vector3& colour) const;

    float radius() const { return m_radius; }
    float radiusSq() const { return m_radiusSq; }
    float zMin() const { return m_zMin; }
    float zMax() const { return m_zMax; }
    // The caps' local z.
    void setExtent(float zMin, float zMax)
    {
        m_zMin = zMin;
        m_zMax = zMax;
    }
    // Whether the last test ended on a cap, and which: -1 for the cap at zMax, +1 at zMin.
    bool capHit() const { return m_capHit; }
    float capSign() const { return m_capSign; }
    // The texture coordinates and local normal from the last normalAt.
    float u() const { return m_u; }
    float v() const { return m_v; }
    const Vector3& hitNormal() const { return m_hitNormal; }
    // The point given to setRayOrigin, local.
    const Vector3& prepOrigin() const { return m_prepOrigin; }

private:
    float m_radius = 1.0f;
    float m_zMax = 1.0f;
    float m_zMin = -1.0f;
    bool m_capHit;
    float m_capSign;
    float m_radiusSq = 1.0f;
    float m_u;
    float m_v;
    Vector3 m_prepOrigin;
    Vector3 m_hitNormal;

    // The test for a ray with local origin o and local direction d; whether it ended on a cap,
    // and which, into capHit and capSign.
    bool intersectLocal(const Vector3& o, const Vector3& d, float& t, bool& capHit, float& capSign) const;
    // The local normal and texture coordinates at a world point of the surface.
    void localSurface(const Vector3& point, bool capHit, float capSign, Vector3& normal, float& u, float& v) const;
};
