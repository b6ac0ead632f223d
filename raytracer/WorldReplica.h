#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/CacheLineAllocator.h"
#include "raytracer/TraceWorld.h"

class Scene;

// One worker's own copy of a scene's primitives and lights: everything a ray writes (the
// primitives' per-hit fields, the lights' shadow caches) lands here instead of in the scene.
// Textures stay shared; they are only read. The copies take whole cache lines of their own.
// Only exact spheres, planes, cylinders and lights can be copied; a scene holding anything else
// is traced on one thread.
class alignas(64) WorldReplica
{
public:
    // True when the scene's lists hold only kinds a replica can copy.
    static bool canReplicate(const Scene& scene);

    // Copies every placement, shape and material field of the scene's primitives and lights
    // (after update and the camera's setRayOrigin). Rebuilds the copies when the scene's lists
    // changed since the last call; otherwise keeps each light's shadow cache. The scene must
    // satisfy canReplicate.
    void refresh(const Scene& scene);

    const TraceWorld& world() const { return m_world; }

private:
    bool sameLists(const Scene& scene) const;
    void rebuild(const Scene& scene);

    std::vector<const void*> m_sources; // the scene's lists, in order, when last built
    std::vector<Sphere, CacheLineAllocator<Sphere>> m_sphereCopies;
    std::vector<Plane, CacheLineAllocator<Plane>> m_planeCopies;
    std::vector<Cylinder, CacheLineAllocator<Cylinder>> m_cylinderCopies;
    std::vector<Light, CacheLineAllocator<Light>> m_lightCopies;
    std::vector<Primitive*> m_spheres;
    std::vector<Primitive*> m_planes;
    std::vector<Primitive*> m_cylinders;
    std::vector<Light*> m_lights;
    TraceWorld m_world;
};
