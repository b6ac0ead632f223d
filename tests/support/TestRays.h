#pragma once

// What the shape tests share: a ray from an origin and a direction, and the value a result
// holds until an intersection writes it.
#include "geometry/Ray.h"

constexpr float kUnset = -777.0f;

inline Ray makeRay(Vector3 o, Vector3 d)
{
    return Ray{o, d};
}
