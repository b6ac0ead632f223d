#include "raytracer/PacketTracer.h"

#include <cmath>

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "raytracer/Backdrop.h"
#include "raytracer/PacketIntersection.h"
#include "raytracer/PacketShading.h"
#include "raytracer/PacketWorld.h"
#include "raytracer/RayTracer.h"
#include "raytracer/World.h"

namespace
{

int32_t roundUpToLanes(int32_t n)
{
    const int32_t k = PacketKernels::kMaxLanes;
    return (n + k - 1) / k * k;
}

} // namespace

// What RayTracer::trace does for a camera ray, for a chunk of rays at once: the nearest hits,
// the mirror bounces' nearest hits and all shadow rays on vector lanes, the rest per ray with
// the scalar code, in the same order.
void PacketTracer::traceChunk(const World& world, const PacketWorld& snapshot, int32_t count, const Vector3& eye)
{
    m_rays += count;
    Lanes& c = m_camera;
    for (int32_t i = count; i < roundUpToLanes(count); ++i)
    {
        c.m_dx[i] = 0.0f;
        c.m_dy[i] = 0.0f;
        c.m_dz[i] = 1.0f;
    }
    for (int32_t i = 0; i < roundUpToLanes(count); ++i)
    {
        c.m_ox[i] = eye.x;
        c.m_oy[i] = eye.y;
        c.m_oz[i] = eye.z;
    }
    PacketKernels::nearestFromEye(snapshot, c.m_dx, c.m_dy, c.m_dz, count, c.m_hit, c.m_t);
    shadeLanes(world, snapshot, c, true, count);

    // Mirror bounces, one level deep as in trace.
    PacketKernels::mirrors(c.m_at, count, RayTracer::kReflectionOffset);
    Lanes& r = m_bounce;
    const PacketKernels::SurfaceLanes& at = c.m_at;
    const bool offTheSurface = world.backdrop() != nullptr;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!(c.m_material.reflectivity[i] > 0.0f))
            continue;
        Vector3 origin(at.qx[i], at.qy[i], at.qz[i]);
        if (offTheSurface)
        {
            const Vector3 normal(at.nx[i], at.ny[i], at.nz[i]);
            origin = RayTracer::offTheSurface(origin, normal, normal.dot(Vector3(at.ex[i], at.ey[i], at.ez[i])));
        }
        r.m_ox[m] = origin.x;
        r.m_oy[m] = origin.y;
        r.m_oz[m] = origin.z;
        r.m_dx[m] = c.m_at.rx[i];
        r.m_dy[m] = c.m_at.ry[i];
        r.m_dz[m] = c.m_at.rz[i];
        r.m_from[m] = i;
        ++m;
    }
    if (m == 0)
    {
        haze(world, c, count);
        return;
    }
    m_mirrorRays += m;
    for (int32_t j = m; j < roundUpToLanes(m); ++j)
    {
        r.m_ox[j] = r.m_ox[0];
        r.m_oy[j] = r.m_oy[0];
        r.m_oz[j] = r.m_oz[0];
        r.m_dx[j] = r.m_dx[0];
        r.m_dy[j] = r.m_dy[0];
        r.m_dz[j] = r.m_dz[0];
    }
    PacketKernels::nearestFrom(snapshot, r.m_ox, r.m_oy, r.m_oz, r.m_dx, r.m_dy, r.m_dz, m, r.m_hit, r.m_t);
    shadeLanes(world, snapshot, r, false, m);
    haze(world, r, m);
    PacketKernels::MaterialLanes& sum = c.m_material;
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t i = r.m_from[j];
        const float k = sum.reflectivity[i];
        sum.sumX[i] = sum.sumX[i] + r.m_material.sumX[j] * k;
        sum.sumY[i] = sum.sumY[i] + r.m_material.sumY[j] * k;
        sum.sumZ[i] = sum.sumZ[i] + r.m_material.sumZ[j] * k;
    }
    haze(world, c, count);
}

void PacketTracer::haze(const World& world, Lanes& l, int32_t count)
{
    const Backdrop* backdrop = world.backdrop();
    if (backdrop == nullptr || !backdrop->hazes())
        return;
    PacketKernels::MaterialLanes& sum = l.m_material;
    for (int32_t i = 0; i < count; ++i)
    {
        if (l.m_hit[i] < 0)
            continue;
        const Vector3 c =
            backdrop->hazed(Vector3(sum.sumX[i], sum.sumY[i], sum.sumZ[i]), l.m_dx[i], l.m_dy[i], l.m_dz[i], l.m_t[i]);
        sum.sumX[i] = c.x;
        sum.sumY[i] = c.y;
        sum.sumZ[i] = c.z;
    }
}

void PacketTracer::shadeLanes(const World& world, const PacketWorld& snapshot, Lanes& l, bool fromEye, int32_t count)
{
    PacketKernels::SurfaceLanes& at = l.m_at;
    PacketKernels::surfaces(snapshot, l.m_ox, l.m_oy, l.m_oz, l.m_dx, l.m_dy, l.m_dz, l.m_hit, l.m_t, count, fromEye,
                            at);
    // Surface colours, unlit hits' colours, and the lit hits gathered once for all lights.
    PacketKernels::LitLanes& lit = m_lit;
    const int32_t m = PacketKernels::materials(snapshot, l.m_hit, at, count, l.m_material, lit, m_lane);
    // Rays that leave the world meet the backdrop, looked up one at a time as trace does.
    if (const Backdrop* backdrop = world.backdrop())
    {
        PacketKernels::MaterialLanes& sum = l.m_material;
        for (int32_t i = 0; i < count; ++i)
        {
            if (l.m_hit[i] >= 0)
                continue;
            const Vector3 c = backdrop->colour(l.m_dx[i], l.m_dy[i], l.m_dz[i]);
            sum.sumX[i] = c.x;
            sum.sumY[i] = c.y;
            sum.sumZ[i] = c.z;
        }
    }
    if (m == 0 || world.lightCount() == 0)
        return;
    // Padding lanes repeat the first one.
    for (int32_t j = m; j < roundUpToLanes(m); ++j)
    {
        for (float* a : {lit.px,        lit.py, lit.pz, lit.nx, lit.ny,   lit.nz,      lit.sx,
                         lit.sy,        lit.sz, lit.ex, lit.ey, lit.ez,   lit.ambient, lit.specular,
                         lit.shininess, lit.hx, lit.hy, lit.hz, lit.sumX, lit.sumY,    lit.sumZ})
            a[j] = a[0];
        lit.shaded[j] = lit.shaded[0];
    }
    m_shadowRays += static_cast<int64_t>(m) * world.lightCount();
    // Light by light, as shadeLight adds them up.
    for (int32_t li = 0; li < world.lightCount(); ++li)
    {
        const Light* light = world.light(li);
        PacketKernels::lightDirections(lit, m, light->position().x, light->position().y, light->position().z);
        PacketKernels::shadowed(snapshot, lit.px, lit.py, lit.pz, lit.lx, lit.ly, lit.lz, lit.distanceSq, lit.shaded, m,
                                lit.shadowed);
        PacketKernels::shadeLightBegin(lit, m, light->intensity());
        for (int32_t j = 0; j < m; ++j)
        {
            if (lit.power[j] != 0)
                lit.powered[j] = std::pow(lit.base[j], lit.shininess[j]);
        }
        PacketKernels::shadeLightEnd(lit, m, light->colour().x, light->colour().y, light->colour().z,
                                     light->intensity(), light->attenuation());
    }
    PacketKernels::MaterialLanes& sum = l.m_material;
    for (int32_t j = 0; j < m; ++j)
    {
        sum.sumX[m_lane[j]] = lit.sumX[j];
        sum.sumY[m_lane[j]] = lit.sumY[j];
        sum.sumZ[m_lane[j]] = lit.sumZ[j];
    }
}
