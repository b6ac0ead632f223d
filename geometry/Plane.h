#pragma once

#include "geometry/Primitive.h"

// Infinite plane y = 0 in the local frame; its normal is the negated local Y axis, so an
// unrotated plane is a floor facing up (world y points down). Both sides are hit.
// Texture coordinates are the local x and z of the hit.
class Plane : public Primitive
{
public:
    Vector3 m_normal;     // world normal, set by onTransformChanged
    Vector3 m_prepOrigin; // the point given to setRayOrigin, local
    float m_u;            // local x of the last hit
    float m_v;            // local z of the last hit
    float m_prepHeight;   // minus the local y of the prepared origin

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

private:
    // The test of intersect or intersectFromOrigin, the hit's texture coordinates into u and v.
    bool test(const Ray& ray, bool fromOrigin, float& t, float& u, float& v) const;
};
