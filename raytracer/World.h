#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Vector3.h"

class Backdrop;
class Cylinder;
class Light;
class Plane;
class Primitive;
class Sphere;

// What a scene's rays can meet: its primitives and point lights, owned from the moment they are
// added. Primitives are kept by kind (spheres, planes, cylinders, then any other kind) in the
// order added; the tracer tries the kinds in that order, and the first of equally near hits wins.
class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void addSphere(Sphere* sphere);
    void addPlane(Plane* plane);
    void addCylinder(Cylinder* cylinder);
    // A primitive of any other kind: traced through its virtual operations, by the scalar
    // tracer only.
    void addPrimitive(Primitive* primitive);
    void addLight(Light* light);

    // Every primitive, in the order added.
    int32_t primitiveCount() const { return static_cast<int32_t>(m_primitives.size()); }
    Primitive* primitive(int32_t i) const { return m_primitives[i].get(); }
    int32_t sphereCount() const { return static_cast<int32_t>(m_spheres.size()); }
    Sphere* sphere(int32_t i) const { return m_spheres[i]; }
    int32_t planeCount() const { return static_cast<int32_t>(m_planes.size()); }
    Plane* plane(int32_t i) const { return m_planes[i]; }
    int32_t cylinderCount() const { return static_cast<int32_t>(m_cylinders.size()); }
    Cylinder* cylinder(int32_t i) const { return m_cylinders[i]; }
    // Primitives of other kinds.
    int32_t otherCount() const { return static_cast<int32_t>(m_others.size()); }
    Primitive* other(int32_t i) const { return m_others[i]; }
    int32_t lightCount() const { return static_cast<int32_t>(m_lights.size()); }
    Light* light(int32_t i) const { return m_lights[i].get(); }

    // Whether every primitive is a sphere, plane or cylinder, the kinds rays can be traced
    // against in packets.
    bool onlyKnownKinds() const { return m_others.empty(); }
    // Whether every texture on the primitives can be sampled from several threads at once.
    bool texturesSharable() const;

    // What rays that leave the world meet: the backdrop (kept alive by whoever sets it), or
    // black when there is none.
    void setBackdrop(const Backdrop* backdrop) { m_backdrop = backdrop; }
    const Backdrop* backdrop() const { return m_backdrop; }

    // Sets every primitive's texture to bilinear (on) or nearest-texel sampling.
    void setBilinearTextures(bool on) const;

    // Prepares every primitive for rays from this point (the frame's camera position).
    void setRayOrigin(const Vector3& point) const;

private:
    // Adds to the list of the kind and to every primitive.
    template <typename Kind>
    void add(std::vector<Kind*>& list, Kind* primitive);

    std::vector<std::unique_ptr<Primitive>> m_primitives; // every primitive, owned
    std::vector<Sphere*> m_spheres;
    std::vector<Plane*> m_planes;
    std::vector<Cylinder*> m_cylinders;
    std::vector<Primitive*> m_others;
    std::vector<std::unique_ptr<Light>> m_lights;
    const Backdrop* m_backdrop = nullptr;
};
