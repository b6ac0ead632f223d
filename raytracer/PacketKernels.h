#pragma once

#include <cstdint>

#include "raytracer/PacketWorld.h"

// Ray-packet intersection loops over a PacketWorld, one ray per vector lane (8 with AVX2,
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

// The surfaces at the nearest hits nearest*() found (hitIndex, hitT) of rays from (ox, oy, oz)
// along (dx, dy, dz), as the primitives' surfaceAt gives them: camera rays (fromEye, their
// origins all the prepared camera origin) take the primitives' prepared values as the scalar
// tracer does. Lanes without a hit are left meaningless.
void surfaces(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const int32_t* hitIndex, const float* hitT, int32_t count, bool fromEye,
              SurfaceLanes& out);

// RayTracer::mirrored of every lane's normal and direction to the eye, and the mirror ray's
// origin offset along it from the hit point.
void mirrors(SurfaceLanes& lanes, int32_t count, float offset);

// The materials at the nearest hits (hitIndex, with surfaces() filled in at): every lane's
// surface colour (textures sampled as Texture::sample does), mirror weight and starting sum;
// and the lit hits packed into lit in order (shaded their primitive, sums zero), with the lane
// each came from in litLane. Returns how many hits are lit.
int32_t materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane);

// Texture::sample of one of the world's textures at each (u[i], v[i]).
void textureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue);

// The light's direction and squared distance from every hit point.
void lightDirections(LitLanes& lanes, int32_t count, float lightX, float lightY, float lightZ);

// Scene::shadeLight for every lane, after shadowed is filled, in two steps around the power
// function (which stays the C library's, called per lane between them): the first leaves
// the diffuse part in lit and the highlight's cosine in base, with power = 1 where a highlight
// is due; the caller sets powered = powf(base, shininess) there; the second adds the
// highlight, colours, attenuates and adds the light's share to the sums.
void shadeLightBegin(LitLanes& lanes, int32_t count, float intensity);
void shadeLightEnd(LitLanes& lanes, int32_t count, float red, float green, float blue, float intensity,
                   float attenuation);

// Unit directions of camera rays through view-plane points (u[x[i]], v[y[i]], 1), each
// component divided by the length rounded to float (in double precision, as SampleGrid
// computes them), then turned by the row-major camera matrix as Matrix3::transform does.
// False, with nothing written, where the instruction set has no double-precision lanes.
bool cameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz);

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

// Name of the instruction set the kernels run with on this processor.
const char* targetName();

} // namespace PacketKernels
