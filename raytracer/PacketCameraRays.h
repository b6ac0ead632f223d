#pragma once

#include <cstdint>

// The directions of camera rays, a vector of them at a time.
namespace PacketKernels
{

// Unit directions of camera rays through view-plane points (u[x[i]], v[y[i]], 1), each
// component divided by the length rounded to float (in double precision, as SampleGrid
// computes them), then turned by the row-major camera matrix as Matrix3::transform does.
// False, with nothing written, where the instruction set has no double-precision lanes.
bool cameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz);

} // namespace PacketKernels
