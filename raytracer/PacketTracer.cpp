#include "raytracer/PacketTracer.h"

#include <cmath>

#include "geometry/Cylinder.h"
#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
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
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Primitive* prim = c.m_primitive[i];
        if (prim == nullptr || !(prim->m_material.m_reflectivity > 0.0f))
            continue;
        r.m_ox[m] = c.m_at.qx[i];
        r.m_oy[m] = c.m_at.qy[i];
        r.m_oz[m] = c.m_at.qz[i];
        r.m_dx[m] = c.m_at.rx[i];
        r.m_dy[m] = c.m_at.ry[i];
        r.m_dz[m] = c.m_at.rz[i];
        r.m_from[m] = i;
        ++m;
    }
    if (m == 0)
        return;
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
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t i = r.m_from[j];
        c.m_sum[i] = c.m_sum[i].plus(r.m_sum[j].scaled(c.m_primitive[i]->m_material.m_reflectivity));
    }
}

void PacketTracer::shadeLanes(const World& world, const PacketWorld& snapshot, Lanes& l, bool fromEye, int32_t count)
{
    PacketKernels::SurfaceLanes& at = l.m_at;
    PacketKernels::surfaces(snapshot, l.m_ox, l.m_oy, l.m_oz, l.m_dx, l.m_dy, l.m_dz, l.m_hit, l.m_t, count, fromEye,
                            at);
    const int32_t spheres = world.sphereCount();
    const int32_t planes = world.planeCount();
    for (int32_t i = 0; i < count; ++i)
    {
        l.m_sum[i] = Vector3(0.0f, 0.0f, 0.0f);
        const int32_t hit = l.m_hit[i];
        const Primitive* prim = hit < 0                  ? nullptr
                                : hit < spheres          ? static_cast<const Primitive*>(world.sphere(hit))
                                : hit < spheres + planes ? static_cast<const Primitive*>(world.plane(hit - spheres))
                                                         : world.cylinder(hit - spheres - planes);
        l.m_primitive[i] = prim;
        if (prim == nullptr)
            continue;
        prim->m_material.colourAt(at.u[i], at.v[i], l.m_surface[i]);
        if (!prim->m_lit)
            l.m_sum[i] = l.m_surface[i];
    }

    // The lit hits, gathered once for all lights.
    PacketKernels::LitLanes& lit = m_lit;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Primitive* prim = l.m_primitive[i];
        if (prim == nullptr || !prim->m_lit)
            continue;
        const Material& material = prim->m_material;
        const auto put = [m](float* x, float* y, float* z, const Vector3& v)
        {
            x[m] = v.x;
            y[m] = v.y;
            z[m] = v.z;
        };
        const auto copy =
            [m, i](float* x, float* y, float* z, const float* fromX, const float* fromY, const float* fromZ)
        {
            x[m] = fromX[i];
            y[m] = fromY[i];
            z[m] = fromZ[i];
        };
        copy(lit.px, lit.py, lit.pz, at.px, at.py, at.pz);
        copy(lit.nx, lit.ny, lit.nz, at.nx, at.ny, at.nz);
        put(lit.sx, lit.sy, lit.sz, l.m_surface[i]);
        copy(lit.ex, lit.ey, lit.ez, at.ex, at.ey, at.ez);
        put(lit.hx, lit.hy, lit.hz, material.m_specularColour);
        lit.ambient[m] = material.m_ambient;
        lit.specular[m] = material.m_specular;
        lit.shininess[m] = material.m_shininess;
        lit.shaded[m] = l.m_hit[i];
        lit.sumX[m] = 0.0f;
        lit.sumY[m] = 0.0f;
        lit.sumZ[m] = 0.0f;
        m_lane[m] = i;
        ++m;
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
    // Light by light, as shadeLight adds them up.
    for (int32_t li = 0; li < world.lightCount(); ++li)
    {
        const Light* light = world.light(li);
        PacketKernels::lightDirections(lit, m, light->m_position.x, light->m_position.y, light->m_position.z);
        PacketKernels::shadowed(snapshot, lit.px, lit.py, lit.pz, lit.lx, lit.ly, lit.lz, lit.distanceSq, lit.shaded, m,
                                lit.shadowed);
        PacketKernels::shadeLightBegin(lit, m, light->m_intensity);
        for (int32_t j = 0; j < m; ++j)
        {
            if (lit.power[j] != 0)
                lit.powered[j] = std::pow(lit.base[j], lit.shininess[j]);
        }
        PacketKernels::shadeLightEnd(lit, m, light->m_colour.x, light->m_colour.y, light->m_colour.z,
                                     light->m_intensity, light->m_attenuation);
    }
    for (int32_t j = 0; j < m; ++j)
        l.m_sum[m_lane[j]] = Vector3(lit.sumX[j], lit.sumY[j], lit.sumZ[j]);
}
