/*
 * Supplies the neutral defaults, under which a primitive is never hit, and the handling of its
 * orientation. Rotations change m_rotation alone, so commitTransform has to follow them before the
 * next intersection test.
 */
#include "geometry/Primitive.h"

Primitive::Primitive()
{
    m_rotation.setIdentity();
    m_inverseRotation.setIdentity();
}

Primitive::~Primitive() = default;

void Primitive::setMaterial(const Material& material)
{
    m_material = material;
}

void Primitive::onTransformChanged() {}

bool Primitive::intersect(const Ray&, float&)
{
    return false;
}

void Primitive::surfaceColour(Vector3&) {}

void Primitive::normalAt(const Vector3&, Vector3&) {}

void Primitive::setRayOrigin(const Vector3&) {}

bool Primitive::intersectFromOrigin(const Ray&, float&)
{
    return false;
}

void Primitive::rotateAboutY(float angle)
{
    m_rotation.multiply(Matrix3::rotationAboutY(angle));
}

void Primitive::rotateAboutX(float angle)
{
    m_rotation.multiply(Matrix3::rotationAboutX(angle));
}

void Primitive::rotateAboutZ(float angle)
{
    m_rotation.multiply(Matrix3::rotationAboutZ(angle));
}

void Primitive::commitTransform()
{
    m_inverseRotation = m_rotation;
    m_inverseRotation.invert();
    // Comes last, since an override may read either matrix.
    onTransformChanged();
}
