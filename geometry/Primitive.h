#pragma once

#include "geometry/Material.h"
#include "geometry/Matrix3.h"
#include "geometry/Ray.h"
#include "geometry/Vector3.h"

// Base of everything the tracer can see. A primitive lives in its own local frame, placed
// in the world by its rotation (local to world) and position. Intersection tests keep
// per-hit state in the object, so a primitive serves one ray at a time.
class Primitive
{
public:
    Primitive();
    virtual ~Primitive();

    // Copies every field of the material.
    virtual void setMaterial(const Material& material);
    // Called by commitTransform after the inverse rotation is updated.
    virtual void onTransformChanged();
    // On a hit writes the distance along the ray and returns true. May write t on a miss too.
    virtual bool intersect(const Ray& ray, float& t);
    // Surface colour at the last hit (call normalAt first).
    virtual void surfaceColour(Vector3& out);
    // World normal at a point of the surface (the last hit).
    virtual void normalAt(const Vector3& point, Vector3& out);
    // Prepares origin-dependent terms for rays starting at this world point.
    virtual void setRayOrigin(const Vector3& point);
    // intersect for a ray starting at the point last given to setRayOrigin (ray.origin unread).
    virtual bool intersectFromOrigin(const Ray& ray, float& t);

    // Texture null, texture scales 1, the rest unset until setMaterial.
    Material& material() { return m_material; }
    const Material& material() const { return m_material; }
    // Whether it can shadow a point (the tracer's shadow test skips it otherwise).
    bool castsShadow() const { return m_castsShadow; }
    void setCastsShadow(bool casts) { m_castsShadow = casts; }
    // Whether lights shade it (otherwise it shows its surface colour as it is).
    bool lit() const { return m_lit; }
    void setLit(bool lit) { m_lit = lit; }
    const Vector3& position() const { return m_position; }
    void setPosition(const Vector3& position) { m_position = position; }
    // Local to world.
    const Matrix3& rotation() const { return m_rotation; }
    // World to local; valid after commitTransform.
    const Matrix3& inverseRotation() const { return m_inverseRotation; }

    void resetRotation() { m_rotation.setIdentity(); }
    // Each rotation right-multiplies the rotation, turning the object about its own axes.
    void rotateAboutY(float angle);
    void rotateAboutX(float angle);
    void rotateAboutZ(float angle);
    // The inverse rotation = inverse of the rotation, then onTransformChanged.
    void commitTransform();

    // World point to local coordinates.
    void toLocalPoint(const Vector3& p, Vector3& out) const { m_inverseRotation.transform(p.minus(m_position), out); }

private:
    bool m_castsShadow = true;
    bool m_lit = true;
    Matrix3 m_rotation;
    Matrix3 m_inverseRotation;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Material m_material;
};
