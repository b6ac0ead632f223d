#pragma once

#include "geometry/Quaternion.h"
#include "geometry/Vector3.h"

// A position and an orientation behind four virtual accessors; every scene's camera is one.
// As a camera it looks along its local +Z axis, +X to the right of the picture, +Y down.
// Embedded by value in its owner; it has no virtual destructor and is never deleted through
// a base pointer. The orientation is stored exactly as given (not normalised).
class Transform
{
public:
    Quaternion m_orientation;
    Vector3 m_position{0.0f, 0.0f, 0.0f};

    virtual void setPosition(const Vector3& position) { m_position = position; }
    virtual Vector3 getPosition() const { return m_position; }
    virtual void setOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    virtual Quaternion getOrientation() const { return m_orientation; }
};
