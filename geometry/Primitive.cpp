#include "geometry/Primitive.h"

#include <cmath>

Primitive::Primitive()
{
    m_rotation.setIdentity();
    m_inverseRotation.setIdentity();
}

Primitive::~Primitive() = default;

void Primitive::setMaterial(const Material& material) { m_material = material; }

void Primitive::onTransformChanged() {}

bool Primitive::intersect(const Ray&, float&) { return false; }

void Primitive::surfaceColour(Vector3&) {}

void Primitive::normalAt(const Vector3&, Vector3&) {}

void Primitive::setRayOrigin(const Vector3&) {}

bool Primitive::intersectFromOrigin(const Ray&, float&) { return false; }

void Primitive::rotateAboutY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = c;    r.m[1] = 0.0f; r.m[2] = -s;
    r.m[3] = 0.0f; r.m[4] = 1.0f; r.m[5] = 0.0f;
    r.m[6] = s;    r.m[7] = 0.0f; r.m[8] = c;
    m_rotation.multiply(r);
}

void Primitive::rotateAboutX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = 1.0f; r.m[1] = 0.0f; r.m[2] = 0.0f;
    r.m[3] = 0.0f; r.m[4] = c;    r.m[5] = s;
    r.m[6] = 0.0f; r.m[7] = -s;   r.m[8] = c;
    m_rotation.multiply(r);
}

void Primitive::rotateAboutZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = c;    r.m[1] = s;    r.m[2] = 0.0f;
    r.m[3] = -s;   r.m[4] = c;    r.m[5] = 0.0f;
    r.m[6] = 0.0f; r.m[7] = 0.0f; r.m[8] = 1.0f;
    m_rotation.multiply(r);
}

void Primitive::commitTransform()
{
    m_inverseRotation = m_rotation;
    m_inverseRotation.invert();
    onTransformChanged();
}
