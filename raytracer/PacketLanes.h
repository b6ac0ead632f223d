#pragma once

#include <cstdint>

// What the packet kernels pass between them: rays held one per vector lane (8 with AVX2,
// 16 with AVX-512, 4 with SSE4), chosen at run time for the processor. Every lane computes
// exactly what the scalar intersection routines compute, operation for operation, so the
// hits, distances and shadow answers are bit for bit the scalar tracer's.
//
// Arrays hold count rays; readable and writable up to count rounded up to kMaxLanes (the
// padding lanes' results are meaningless).
namespace PacketKernels
{

constexpr int32_t kMaxLanes = 16;
constexpr int32_t kLitCapacity = 64;

// The lit hits of a chunk of rays, one lane each, and the running sums of their lighting.
// Lanes past the count are padding.
struct LitLanes
{
    float px[kLitCapacity], py[kLitCapacity], pz[kLitCapacity]; // hit points
    float nx[kLitCapacity], ny[kLitCapacity], nz[kLitCapacity]; // unit normals
    float sx[kLitCapacity], sy[kLitCapacity], sz[kLitCapacity]; // surface colours
    float ex[kLitCapacity], ey[kLitCapacity], ez[kLitCapacity]; // towards the eye
    float ambient[kLitCapacity], specular[kLitCapacity], shininess[kLitCapacity];
    float hx[kLitCapacity], hy[kLitCapacity], hz[kLitCapacity]; // specular colours
    int32_t shaded[kLitCapacity];                               // the hit's primitive
    float sumX[kLitCapacity], sumY[kLitCapacity], sumZ[kLitCapacity];
    // One light at a time:
    float lx[kLitCapacity], ly[kLitCapacity], lz[kLitCapacity]; // unit direction to it
    float distanceSq[kLitCapacity];
    int32_t shadowed[kLitCapacity];
    float litX[kLitCapacity], litY[kLitCapacity], litZ[kLitCapacity];
    float base[kLitCapacity]; // cosine raised to the shininess, where power says so
    int32_t power[kLitCapacity];
    float powered[kLitCapacity];
};

// What the shading of each ray's nearest hit needs, one lane per ray.
struct SurfaceLanes
{
    float px[kLitCapacity], py[kLitCapacity], pz[kLitCapacity]; // hit points: origin + t x direction
    float ex[kLitCapacity], ey[kLitCapacity], ez[kLitCapacity]; // towards the eye: direction x -1
    float nx[kLitCapacity], ny[kLitCapacity], nz[kLitCapacity]; // unit normals in the world
    float u[kLitCapacity], v[kLitCapacity];                     // texture coordinates, before the material's scale
    // The mirror ray (mirrors()): its direction and origin.
    float rx[kLitCapacity], ry[kLitCapacity], rz[kLitCapacity];
    float qx[kLitCapacity], qy[kLitCapacity], qz[kLitCapacity];
};

// What each ray's material gives its shading, one lane per ray.
struct MaterialLanes
{
    float sx[kLitCapacity], sy[kLitCapacity], sz[kLitCapacity]; // surface colours, as Material::colourAt
    float reflectivity[kLitCapacity];                           // the mirror's weight; 0 for a miss
    // The colour so far: the surface colour of an unlit hit, black otherwise.
    float sumX[kLitCapacity], sumY[kLitCapacity], sumZ[kLitCapacity];
};

} // namespace PacketKernels
