#pragma once

#include "geometry/Quaternion.h"
#include "geometry/Vector3.h"

// A position and an orientation behind four accessors; every scene's camera is one.
// As a camera it looks along its local +Z axis, +X to the right of the picture, +Y down.
// Embedded by value in its owner. The orientation is stored exactly as given (not normalised).
class Transform
{
public:
    void setPosition(const Vector3& position) { m_position = position; }
    Vector3 getPosition() const { return m_position; }
    void setOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    Quaternion getOrientation() const { return m_orientation; }

private:
    Quaternion m_orientation;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
};
