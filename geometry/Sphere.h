#pragma once

#include <cmath>

#include "geometry/Primitive.h"

// Sphere about its centre in the local frame. Texture coordinates come from the local unit
// normal: u = n.x / 2 + 1/2, v = n.y / 2 + 1/2.
class Sphere : public Primitive
{
public:
    Sphere() = default;
    ~Sphere() override;

    bool intersect(const Ray& ray, float& t) override;
    void surfaceColour(Vector3& out) override;
    void normalAt(const Vector3& point, Vector3& out) override;
    void setRayOrigin(const Vector3& point) override;
    bool intersectFromOrigin(const Ray& ray, float& t) override;
    void setCentre(const Vector3& centre) { m_centre = centre; }

    // The world normal and surface colour at a point of the surface, as normalAt and
    // surfaceColour give them, without touching the per-hit fields (any thread may ask).
    void surfaceAt(const Vector3& point, Vector3& normal, Vector3& colour) const;

    void setRadius(float r)
    {
        m_radius = r;
        m_radiusSq = r * r;
    }

    // The quadratic's nearer root from b and the constant term c4 = 4 (|L|^2 - r^2);
    // the test shared by intersect, intersectFromOrigin and the tracer's inline loops.
    static bool nearerRoot(float b, float c4, float& t)
    {
        const float disc = b * b - c4;
        if (disc < 0.0f)
            return false;
        if (disc == 0.0f)
        {
            t = -b * 0.5f;
        }
        else
        {
            const float root = std::sqrt(disc);
            const float t1 = (root - b) * 0.5f;
            const float t2 = (-b - root) * 0.5f;
            t = t1 < t2 ? t1 : t2;
        }
        return t >= 0.0f;
    }

    const Vector3& centre() const { return m_centre; }
    float radius() const { return m_radius; }
    float radiusSq() const { return m_radiusSq; }
    // The terms setRayOrigin prepared: 2 (prepared origin - centre), local, and
    // 4 (|prepared origin - centre|^2 - radius^2).
    const Vector3& prepLinear() const { return m_prepLinear; }
    float prepConstant() const { return m_prepConstant; }
    // The local normal from the last normalAt.
    const Vector3& hitNormal() const { return m_hitNormal; }

private:
    Vector3 m_prepLinear;
    float m_prepConstant;
    float m_radius;
    float m_radiusSq;
    Vector3 m_centre;
    Vector3 m_prepOrigin; // the point given to setRayOrigin, local
    Vector3 m_hitNormal;

    // Local unit normal at a world point of the surface, and the colour for it.
    Vector3 localNormal(const Vector3& point) const;
    void colourFor(const Vector3& localNormal, Vector3& out) const;
};
