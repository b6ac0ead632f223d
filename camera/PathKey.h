#pragma once

#include <cstdint>

#include "geometry/Quaternion.h"
#include "geometry/Vector3.h"

// One camera key of a path: position, orientation and time, plus the spline tangents that
// CameraPath::prepare computes from the neighbouring keys.
struct PathKey
{
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 tangentIn{0.0f, 0.0f, 0.0f};  // used when this key ends a segment
    Vector3 tangentOut{0.0f, 0.0f, 0.0f}; // used when this key starts a segment
    Quaternion orientation;               // identity
    Quaternion orientationTangentIn;
    Quaternion orientationTangentOut;
    int32_t time = 0; // ms: when the segment that starts at this key ends
};
