#pragma once

#include <cstdint>

#include "geometry/Ray.h"
#include "geometry/Vector3.h"

class Light;
class Primitive;
class World;
struct Material;

// The reference ray tracer: one ray at a time through the primitives' own tests, which keep
// the state of their last hit in the primitives (and each light's last occluder in the light),
// so a world is traced by one thread at a time. Nearest hit, per-light shading with a shadow
// test, and one mirror bounce.
class RayTracer
{
public:
    // Offset of a reflected ray's origin along its direction, off the surface it leaves.
    static constexpr float kReflectionOffset = 1e-5f;

    // Colour seen along the ray; primary only for camera rays from the point last given to the
    // world's setRayOrigin. depth counts the rays this one was reflected from (0 for a camera
    // ray); only rays of depth 0 are reflected further.
    static void trace(const World& world, Vector3& colour, const Ray& ray, bool primary, int32_t depth = 0);
    static bool findNearest(const World& world, const Ray& ray, Primitive*& hit, float& distance, bool primary);
    static bool isShadowed(const World& world, Primitive* shaded, const Vector3& point, Light* light,
                           const Vector3& toLight, float distanceSq);
    // One light's share of the colour at a surface point.
    static void shadeLight(Vector3& out, const Vector3& surface, const Vector3& normal, bool shadowed,
                           const Light* light, const Material& material, const Vector3& toLight, const Vector3& toEye,
                           float distanceSq);
    // A reflected ray's origin (origin: kReflectionOffset along the ray from the surface) also
    // stepped kReflectionOffset off the surface along its normal, to the side of the eye
    // (normalDotToEye, the normal's dot with the direction towards the eye). A world with a
    // backdrop needs it: the step along a ray that grazes the surface runs almost along it, and
    // far out, where a mirror floor meets the horizon, it is smaller than the hit point's
    // rounding, so the ray would meet the surface it leaves and show black instead of the
    // backdrop. (Without a backdrop it would meet black all the same.)
    static Vector3 offTheSurface(const Vector3& origin, const Vector3& normal, float normalDotToEye)
    {
        const float k = normalDotToEye >= 0.0f ? kReflectionOffset : -kReflectionOffset;
        return Vector3(origin.x + normal.x * k, origin.y + normal.y * k, origin.z + normal.z * k);
    }
    // The direction a ray arriving from toEye leaves a surface with this normal in.
    static Vector3 mirrored(const Vector3& normal, const Vector3& toEye)
    {
        return normal.scaled(2.0f * normal.dot(toEye)).minus(toEye);
    }
};
