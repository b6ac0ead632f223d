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
    PacketKernels::nearestFromEye(snapshot, c.m_dx, c.m_dy, c.m_dz, count, c.m_hit, c.m_t);
    shadeLanes(world, snapshot, c, count, &eye);

    // Mirror bounces, one level deep as in trace.
    Lanes& r = m_bounce;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Primitive* prim = c.m_primitive[i];
        if (prim == nullptr || !(prim->m_material.m_reflectivity > 0.0f))
            continue;
        const Vector3 dir = RayTracer::mirrored(c.m_normal[i], c.m_toEye[i]);
        const Vector3 origin = c.m_point[i].plus(dir.scaled(RayTracer::kReflectionOffset));
        r.m_ox[m] = origin.x;
        r.m_oy[m] = origin.y;
        r.m_oz[m] = origin.z;
        r.m_dx[m] = dir.x;
        r.m_dy[m] = dir.y;
        r.m_dz[m] = dir.z;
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
    shadeLanes(world, snapshot, r, m, nullptr);
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t i = r.m_from[j];
        c.m_sum[i] = c.m_sum[i].plus(r.m_sum[j].scaled(c.m_primitive[i]->m_material.m_reflectivity));
    }
}

void PacketTracer::shadeLanes(const World& world, const PacketWorld& snapshot, Lanes& l, int32_t count,
                              const Vector3* eye)
{
    const int32_t spheres = world.sphereCount();
    const int32_t planes = world.planeCount();
    Ray ray;
    for (int32_t i = 0; i < count; ++i)
    {
        l.m_sum[i] = Vector3(0.0f, 0.0f, 0.0f);
        const int32_t hit = l.m_hit[i];
        if (hit < 0)
        {
            l.m_primitive[i] = nullptr;
            continue;
        }
        ray.origin = eye ? *eye : Vector3(l.m_ox[i], l.m_oy[i], l.m_oz[i]);
        ray.direction = Vector3(l.m_dx[i], l.m_dy[i], l.m_dz[i]);
        const float t = l.m_t[i];
        l.m_point[i] = ray.origin.plus(ray.direction.scaled(t));
        l.m_toEye[i] = ray.direction.scaled(-1.0f);
        const Primitive* prim = nullptr;
        if (hit < spheres)
        {
            const Sphere* s = world.sphere(hit);
            s->surfaceAt(l.m_point[i], l.m_normal[i], l.m_surface[i]);
            prim = s;
        }
        else if (hit < spheres + planes)
        {
            const Plane* p = world.plane(hit - spheres);
            p->surfaceAt(ray, eye != nullptr, l.m_normal[i], l.m_surface[i]);
            prim = p;
        }
        else
        {
            const Cylinder* c = world.cylinder(hit - spheres - planes);
            c->surfaceAt(ray, eye != nullptr, l.m_point[i], l.m_normal[i], l.m_surface[i]);
            prim = c;
        }
        l.m_primitive[i] = prim;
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
        put(lit.px, lit.py, lit.pz, l.m_point[i]);
        put(lit.nx, lit.ny, lit.nz, l.m_normal[i]);
        put(lit.sx, lit.sy, lit.sz, l.m_surface[i]);
        put(lit.ex, lit.ey, lit.ez, l.m_toEye[i]);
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
