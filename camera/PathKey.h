#pragma once

#include <cstdint>

#include "geometry/Quaternion.h"
#include "geometry/Vector3.h"

// One camera key of a path: position, orientation and time, plus the spline tangents that
// CameraPath::prepare computes from the neighbouring keys.
class PathKey
{
public:
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_tangentIn{0.0f, 0.0f, 0.0f};  // used when this key ends a segment
    Vector3 m_tangentOut{0.0f, 0.0f, 0.0f}; // used when this key starts a segment
    Quaternion m_orientation;               // identity
    Quaternion m_orientationTangentIn;
    Quaternion m_orientationTangentOut;
    int32_t m_time = 0; // ms: when the segment that starts at this key ends

    PathKey();
};
