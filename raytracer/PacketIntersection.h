#pragma once

#include <cstdint>

#include "raytracer/PacketLanes.h"
#include "raytracer/PacketWorld.h"

// Where rays meet a PacketWorld's primitives, a vector of rays at a time: the nearest hit,
// the surface there, and whether a light is blocked.
namespace PacketKernels
{

// Nearest hit of rays from the prepared camera origin (the primitives' setRayOrigin point)
// along (dx, dy, dz): the primitive's index in the PacketWorld, or -1 for none, and the
// distance.
void nearestFromEye(const PacketWorld& world, const float* dx, const float* dy, const float* dz, int32_t count,
                    int32_t* hitIndex, float* hitT);

// Nearest hit of rays from their own origins (ox, oy, oz), as findNearest for rays that are
// not camera rays.
void nearestFrom(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
                 const float* dy, const float* dz, int32_t count, int32_t* hitIndex, float* hitT);

// Shadow test of each ray from (ox, oy, oz) towards a light along the unit (dx, dy, dz):
// shadowed[i] = 1 when a primitive that casts shadows, other than the one numbered
// shaded[i], is hit at a distance whose square is below distanceSq[i]; 0 otherwise. The
// scalar test tries the light's cached occluder first: that changes its speed, not its answer,
// as only primitives that cast shadows are ever cached (and m_castsShadow is not changed once
// a scene is built).
void shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const float* distanceSq, const int32_t* shaded, int32_t count,
              int32_t* shadowed);

// The surfaces at the nearest hits nearest*() found (hitIndex, hitT) of rays from (ox, oy, oz)
// along (dx, dy, dz), as the primitives' surfaceAt gives them: camera rays (fromEye, their
// origins all the prepared camera origin) take the primitives' prepared values as the scalar
// tracer does. Lanes without a hit are left meaningless.
void surfaces(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const int32_t* hitIndex, const float* hitT, int32_t count, bool fromEye,
              SurfaceLanes& out);

// Name of the instruction set the kernels run with on this processor.
const char* targetName();

} // namespace PacketKernels
