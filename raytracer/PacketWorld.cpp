#include "raytracer/PacketWorld.h"

#include "geometry/Cylinder.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/World.h"

namespace
{

void copyMatrix(const Matrix3& m, float out[9])
{
    for (int i = 0; i < 9; ++i)
        out[i] = m.m[i];
}

void copyPlacement(const Primitive& p, float inverse[9], float position[3])
{
    copyMatrix(p.m_inverseRotation, inverse);
    position[0] = p.m_position.x;
    position[1] = p.m_position.y;
    position[2] = p.m_position.z;
}

void copyVector(const Vector3& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

void PacketWorld::build(const World& world)
{
    m_spheres.resize(static_cast<size_t>(world.sphereCount()));
    for (int32_t i = 0; i < world.sphereCount(); ++i)
    {
        const Sphere& s = *world.sphere(i);
        SphereData& d = m_spheres[i];
        copyPlacement(s, d.inverse, d.position);
        copyMatrix(s.m_rotation, d.rotation);
        copyVector(s.m_centre, d.centre);
        d.radius = s.m_radius;
        d.radiusSq = s.m_radiusSq;
        copyVector(s.m_prepLinear, d.prepLinear);
        d.prepConstant = s.m_prepConstant;
        d.castsShadow = s.m_castsShadow;
    }
    m_planes.resize(static_cast<size_t>(world.planeCount()));
    for (int32_t i = 0; i < world.planeCount(); ++i)
    {
        const Plane& p = *world.plane(i);
        PlaneData& d = m_planes[i];
        copyPlacement(p, d.inverse, d.position);
        copyVector(p.m_normal, d.normal);
        copyVector(p.m_prepOrigin, d.prepOrigin);
        d.prepHeight = p.m_prepHeight;
        d.castsShadow = p.m_castsShadow;
    }
    m_cylinders.resize(static_cast<size_t>(world.cylinderCount()));
    for (int32_t i = 0; i < world.cylinderCount(); ++i)
    {
        const Cylinder& c = *world.cylinder(i);
        CylinderData& d = m_cylinders[i];
        copyPlacement(c, d.inverse, d.position);
        copyMatrix(c.m_rotation, d.rotation);
        copyVector(c.m_prepOrigin, d.prepOrigin);
        d.radius = c.m_radius;
        d.radiusSq = c.m_radiusSq;
        d.zMin = c.m_zMin;
        d.zMax = c.m_zMax;
        d.castsShadow = c.m_castsShadow;
    }
}
