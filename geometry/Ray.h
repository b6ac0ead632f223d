#pragma once

#include "geometry/Vector3.h"

// A ray in world coordinates; the direction is expected to be of unit length.
struct Ray
{
    Vector3 origin;
    Vector3 direction;
};
