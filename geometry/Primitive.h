#pragma once

#include "geometry/Material.h"
#include "geometry/Matrix3.h"
#include "geometry/Ray.h"
#include "geometry/Vector3.h"

// Base of everything the tracer can see. A primitive lives in its own local frame, placed
// in the world by m_rotation (local to world) and m_position. Intersection tests keep
// per-hit state in the object, so a primitive serves one ray at a time.
class Primitive
{
public:
    bool m_castsShadow = true;
    bool m_lit = true;
    Matrix3 m_rotation;        // local to world
    Matrix3 m_inverseRotation; // world to local; valid after commitTransform
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Material m_material; // texture null, texture scales 1, the rest unset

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

    Material* material() { return &m_material; }
    // Each rotation right-multiplies m_rotation, turning the object about its own axes.
    void rotateAboutY(float angle);
    void rotateAboutX(float angle);
    void rotateAboutZ(float angle);
    // m_inverseRotation = inverse of m_rotation, then onTransformChanged.
    void commitTransform();

    // World point to local coordinates.
    void toLocalPoint(const Vector3& p, Vector3& out) const { m_inverseRotation.transform(p.minus(m_position), out); }
};
