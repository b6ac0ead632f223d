#pragma once

#include <cstdint>

class PacketWorld;

// Ray-packet intersection loops over a PacketWorld, one ray per vector lane (8 with AVX2,
// 16 with AVX-512, 4 with SSE4), chosen at run time for the processor. Every lane computes
// exactly what the scalar intersection routines compute, operation for operation, so the
// hits, distances and shadow answers are bit for bit the scalar tracer's.
//
// Arrays hold count rays; readable and writable up to count rounded up to kMaxLanes (the
// padding lanes' results are meaningless).
namespace PacketKernels {

constexpr int32_t kMaxLanes = 16;

// Nearest hit of rays from the prepared camera origin (the primitives' setRayOrigin point)
// along (dx, dy, dz): the primitive's index in the PacketWorld, or -1 for none, and the
// distance.
void nearestFromEye(const PacketWorld& world, const float* dx, const float* dy, const float* dz,
                    int32_t count, int32_t* hitIndex, float* hitT);

// Nearest hit of rays from their own origins (ox, oy, oz), as findNearest for rays that are
// not camera rays.
void nearestFrom(const PacketWorld& world, const float* ox, const float* oy, const float* oz,
                 const float* dx, const float* dy, const float* dz, int32_t count, int32_t* hitIndex,
                 float* hitT);

// Shadow test of each ray from (ox, oy, oz) towards a light along the unit (dx, dy, dz):
// shadowed[i] = 1 when a primitive that casts shadows, other than the one numbered
// shaded[i], is hit at a distance whose square is below distanceSq[i]; 0 otherwise.
void shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz,
              const float* dx, const float* dy, const float* dz, const float* distanceSq,
              const int32_t* shaded, int32_t count, int32_t* shadowed);

// Name of the instruction set the kernels run with on this processor.
const char* targetName();

} // namespace PacketKernels
