/*
 * Gives a tracing thread a private set of primitives and lights and keeps it in step with the
 * scene. refresh compares the scene's pointers with those recorded at the last build; if they
 * match, it assigns over the existing copies, otherwise it builds everything anew. Assigning in
 * place leaves the copies at their addresses, so the pointer lists and the TraceWorld over them
 * stay valid between rebuilds. canReplicate has to hold first, because the static casts and copies
 * by value rely on exact types.
 */
#include "raytracer/WorldReplica.h"

#include <typeinfo>

#include "raytracer/Scene.h"

namespace
{

// Compares exact dynamic types, since a derived object would pass a dynamic_cast but lose its
// derived part when copied into a vector of Kind. An empty list passes.
template <typename Kind>
bool allOf(Primitive* const* list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (typeid(*list[i]) != typeid(Kind))
            return false;
    }
    return true;
}

} // namespace

bool WorldReplica::canReplicate(const Scene& scene)
{
    if (!allOf<Sphere>(scene.m_spheres, scene.m_sphereCount) || !allOf<Plane>(scene.m_planes, scene.m_planeCount) ||
        !allOf<Cylinder>(scene.m_cylinders, scene.m_cylinderCount))
        return false;
    for (int32_t i = 0; i < scene.m_lightCount; ++i)
    {
        if (typeid(*scene.m_lights[i]) != typeid(Light))
            return false;
    }
    return true;
}

// Compares addresses and not contents: moved or recoloured objects need no rebuild, as refresh
// copies their fields anyway. The order has to match the one in which rebuild fills m_sources:
// with 2 spheres, 1 plane and 1 light, entries 0 and 1 are the spheres, 2 the plane and 3 the
// light.
bool WorldReplica::sameLists(const Scene& scene) const
{
    const size_t total =
        static_cast<size_t>(scene.m_sphereCount + scene.m_planeCount + scene.m_cylinderCount + scene.m_lightCount);
    if (m_sources.size() != total)
        return false;
    size_t k = 0;
    for (int32_t i = 0; i < scene.m_sphereCount; ++i)
        if (m_sources[k++] != scene.m_spheres[i])
            return false;
    for (int32_t i = 0; i < scene.m_planeCount; ++i)
        if (m_sources[k++] != scene.m_planes[i])
            return false;
    for (int32_t i = 0; i < scene.m_cylinderCount; ++i)
        if (m_sources[k++] != scene.m_cylinders[i])
            return false;
    for (int32_t i = 0; i < scene.m_lightCount; ++i)
        if (m_sources[k++] != scene.m_lights[i])
            return false;
    return true;
}

void WorldReplica::rebuild(const Scene& scene)
{
    m_sources.clear();
    m_sphereCopies.clear();
    m_planeCopies.clear();
    m_cylinderCopies.clear();
    m_lightCopies.clear();
    m_spheres.clear();
    m_planes.clear();
    m_cylinders.clear();
    m_lights.clear();
    // Reserved first: the pointer lists point into these vectors.
    m_sphereCopies.reserve(static_cast<size_t>(scene.m_sphereCount));
    m_planeCopies.reserve(static_cast<size_t>(scene.m_planeCount));
    m_cylinderCopies.reserve(static_cast<size_t>(scene.m_cylinderCount));
    m_lightCopies.reserve(static_cast<size_t>(scene.m_lightCount));
    for (int32_t i = 0; i < scene.m_sphereCount; ++i)
    {
        m_sources.push_back(scene.m_spheres[i]);
        m_sphereCopies.push_back(*static_cast<const Sphere*>(scene.m_spheres[i]));
        m_spheres.push_back(&m_sphereCopies.back());
    }
    for (int32_t i = 0; i < scene.m_planeCount; ++i)
    {
        m_sources.push_back(scene.m_planes[i]);
        m_planeCopies.push_back(*static_cast<const Plane*>(scene.m_planes[i]));
        m_planes.push_back(&m_planeCopies.back());
    }
    for (int32_t i = 0; i < scene.m_cylinderCount; ++i)
    {
        m_sources.push_back(scene.m_cylinders[i]);
        m_cylinderCopies.push_back(*static_cast<const Cylinder*>(scene.m_cylinders[i]));
        m_cylinders.push_back(&m_cylinderCopies.back());
    }
    for (int32_t i = 0; i < scene.m_lightCount; ++i)
    {
        m_sources.push_back(scene.m_lights[i]);
        m_lightCopies.push_back(*scene.m_lights[i]);
        // The copied cache would refer to a primitive outside this replica, so it starts empty.
        m_lightCopies.back().m_shadowCache = nullptr;
        m_lights.push_back(&m_lightCopies.back());
    }
    // Taken after the last push_back, because the pointer lists are not reserved and may move
    // while they grow.
    m_world.spheres = m_spheres.data();
    m_world.sphereCount = scene.m_sphereCount;
    m_world.planes = m_planes.data();
    m_world.planeCount = scene.m_planeCount;
    m_world.cylinders = m_cylinders.data();
    m_world.cylinderCount = scene.m_cylinderCount;
    m_world.lights = m_lights.data();
    m_world.lightCount = scene.m_lightCount;
}

void WorldReplica::refresh(const Scene& scene)
{
    if (!sameLists(scene))
    {
        rebuild(scene);
        return;
    }
    // Equal lists mean equal counts, so index i names the same object in the scene and in the
    // copies.
    for (size_t i = 0; i < m_sphereCopies.size(); ++i)
        m_sphereCopies[i] = *static_cast<const Sphere*>(scene.m_spheres[i]);
    for (size_t i = 0; i < m_planeCopies.size(); ++i)
        m_planeCopies[i] = *static_cast<const Plane*>(scene.m_planes[i]);
    for (size_t i = 0; i < m_cylinderCopies.size(); ++i)
        m_cylinderCopies[i] = *static_cast<const Cylinder*>(scene.m_cylinders[i]);
    for (size_t i = 0; i < m_lightCopies.size(); ++i)
    {
        // The assignment below would replace the cache with the scene light's own, so the pointer
        // is saved and put back. It still holds because the primitive copies have not moved.
        Primitive* const cache = m_lightCopies[i].m_shadowCache;
        m_lightCopies[i] = *scene.m_lights[i];
        m_lightCopies[i].m_shadowCache = cache;
    }
}
