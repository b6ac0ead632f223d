#pragma once

#include "geometry/Primitive.h"

// Infinite plane y = 0 in the local frame; its normal is the negated local Y axis, so an
// unrotated plane is a floor facing up (world y points down). Both sides are hit.
// Texture coordinates are the local x and z of the hit.
class Plane : public Primitive
{
public:
    Plane() = default;
    ~Plane() override;

    void onTransformChanged() override;
    bool intersect(const Ray& ray, float& t) override;
    void surfaceColour(Vector3& out) override;
    void normalAt(const Vector3& point, Vector3& out) override;
    void setRayOrigin(const Vector3& point) override;
    bool intersectFromOrigin(const Ray& ray, float& t) override;

    // The world normal and surface colour where the ray meets the plane, as intersect (or,
    // with fromOrigin, intersectFromOrigin), normalAt and surfaceColour give them, without
    // touching the per-hit fields (any thread may ask).
    void surfaceAt(const Ray& ray, bool fromOrigin, Vector3& normal, Vector3& colour) const;

    // The world normal, set by onTransformChanged.
    const Vector3& normal() const { return m_normal; }
    // The point given to setRayOrigin (local) and minus its local y.
    const Vector3& prepOrigin() const { return m_prepOrigin; }
    float prepHeight() const { return m_prepHeight; }
    // The local x and z of the last hit.
    float u() const { return m_u; }
    float v() const { return m_v; }

private:
    Vector3 m_normal;
    Vector3 m_prepOrigin;
    float m_u;
    float m_v;
    float m_prepHeight;

    // The test of intersect or intersectFromOrigin, the hit's texture coordinates into u and v.
    bool test(const Ray& ray, bool fromOrigin, float& t, float& u, float& v) const;
};
