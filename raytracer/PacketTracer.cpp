/*
 * Traces up to a chunk of camera rays together, leaving each ray's colour in the camera lanes'
 * material sums. Each level of rays goes through the same steps: nearest hits, then shadeLanes,
 * then haze. The camera level is shaded first, its mirroring lanes are packed into the bounce
 * lanes, and the finished bounce colours are weighted and added back before the camera level is
 * hazed. Both levels share one set of lit-hit lanes, so shadeLanes must write its sums back before
 * it is called again. Kernels work on whole vectors, so tails are padded up to a lane multiple.
 */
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

// With 16 lanes, 17 gives (17 + 15) / 16 * 16 = 32, while 16 and 0 stay as they are. The chunk
// size is a multiple of the lane count, so padding never runs past the arrays.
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
    // The caller sets only the first count directions; the rest would still hold an earlier
    // chunk's values, or none at all.
    for (int32_t i = count; i < roundUpToLanes(count); ++i)
    {
        c.dx[i] = 0.0f;
        c.dy[i] = 0.0f;
        c.dz[i] = 1.0f;
    }
    for (int32_t i = 0; i < roundUpToLanes(count); ++i)
    {
        c.ox[i] = eye.x;
        c.oy[i] = eye.y;
        c.oz[i] = eye.z;
    }
    PacketKernels::nearestFromEye(snapshot, c.dx, c.dy, c.dz, count, c.hit, c.t);
    shadeLanes(world, snapshot, c, true, count);

    // Mirror bounces, one level deep as in trace.
    PacketKernels::mirrors(c.at, count, RayTracer::kReflectionOffset);
    Lanes& r = m_bounce;
    const PacketKernels::SurfaceLanes& at = c.at;
    const bool offTheSurface = world.backdrop() != nullptr;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Written as a negation so that a NaN weight starts no bounce either.
        if (!(c.material.reflectivity[i] > 0.0f))
            continue;
        Vector3 origin(at.qx[i], at.qy[i], at.qz[i]);
        if (offTheSurface)
        {
            const Vector3 normal(at.nx[i], at.ny[i], at.nz[i]);
            origin = RayTracer::offTheSurface(origin, normal, normal.dot(Vector3(at.ex[i], at.ey[i], at.ez[i])));
        }
        r.ox[m] = origin.x;
        r.oy[m] = origin.y;
        r.oz[m] = origin.z;
        r.dx[m] = c.at.rx[i];
        r.dy[m] = c.at.ry[i];
        r.dz[m] = c.at.rz[i];
        // Bounces are packed without gaps: if lanes 2 and 5 mirror, they become bounces 0 and 1,
        // with from holding 2 and 5.
        r.from[m] = i;
        ++m;
    }
    // Returning here also keeps the padding below from copying a lane 0 that was never filled.
    if (m == 0)
    {
        haze(world, c, count);
        return;
    }
    m_mirrorRays += m;
    for (int32_t j = m; j < roundUpToLanes(m); ++j)
    {
        r.ox[j] = r.ox[0];
        r.oy[j] = r.oy[0];
        r.oz[j] = r.oz[0];
        r.dx[j] = r.dx[0];
        r.dy[j] = r.dy[0];
        r.dz[j] = r.dz[0];
    }
    PacketKernels::nearestFrom(snapshot, r.ox, r.oy, r.oz, r.dx, r.dy, r.dz, m, r.hit, r.t);
    shadeLanes(world, snapshot, r, false, m);
    // The bounce is hazed over its own length before it is weighted; the camera ray's haze then
    // covers the combined colour.
    haze(world, r, m);
    PacketKernels::MaterialLanes& sum = c.material;
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t i = r.from[j];
        const float k = sum.reflectivity[i];
        // A sum of 0.2 with a bounce of 0.5 at weight 0.4 becomes 0.4. Each camera lane has at
        // most one bounce, so nothing is added twice.
        sum.sumX[i] = sum.sumX[i] + r.material.sumX[j] * k;
        sum.sumY[i] = sum.sumY[i] + r.material.sumY[j] * k;
        sum.sumZ[i] = sum.sumZ[i] + r.material.sumZ[j] * k;
    }
    haze(world, c, count);
}

// Misses are skipped, as their sums already hold the backdrop's colour. Without a hazing backdrop
// the sums stay untouched.
void PacketTracer::haze(const World& world, Lanes& l, int32_t count)
{
    const Backdrop* backdrop = world.backdrop();
    if (backdrop == nullptr || !backdrop->hazes())
        return;
    PacketKernels::MaterialLanes& sum = l.material;
    for (int32_t i = 0; i < count; ++i)
    {
        if (l.hit[i] < 0)
            continue;
        const Vector3 c =
            backdrop->hazed(Vector3(sum.sumX[i], sum.sumY[i], sum.sumZ[i]), l.dx[i], l.dy[i], l.dz[i], l.t[i]);
        sum.sumX[i] = c.x;
        sum.sumY[i] = c.y;
        sum.sumZ[i] = c.z;
    }
}

void PacketTracer::shadeLanes(const World& world, const PacketWorld& snapshot, Lanes& l, bool fromEye, int32_t count)
{
    PacketKernels::SurfaceLanes& at = l.at;
    PacketKernels::surfaces(snapshot, l.ox, l.oy, l.oz, l.dx, l.dy, l.dz, l.hit, l.t, count, fromEye, at);
    // Surface colours, unlit hits' colours, and the lit hits gathered once for all lights.
    PacketKernels::LitLanes& lit = m_lit;
    const int32_t m = PacketKernels::materials(snapshot, l.hit, at, count, l.material, lit, m_lane);
    // Rays that leave the world meet the backdrop, looked up one at a time as trace does.
    if (const Backdrop* backdrop = world.backdrop())
    {
        PacketKernels::MaterialLanes& sum = l.material;
        // Done before the early return below, so a chunk without lit hits still gets its backdrop.
        for (int32_t i = 0; i < count; ++i)
        {
            if (l.hit[i] >= 0)
                continue;
            const Vector3 c = backdrop->colour(l.dx[i], l.dy[i], l.dz[i]);
            sum.sumX[i] = c.x;
            sum.sumY[i] = c.y;
            sum.sumZ[i] = c.z;
        }
    }
    // Without lights, lit hits keep the starting sum that materials gave them.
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
    // Padding is not counted: 10 lit hits under 3 lights add 30.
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
    PacketKernels::MaterialLanes& sum = l.material;
    // Assigned rather than added, so the lit total replaces the starting sum. Padding lanes are
    // left out, having no lane of their own to return to.
    for (int32_t j = 0; j < m; ++j)
    {
        sum.sumX[m_lane[j]] = lit.sumX[j];
        sum.sumY[m_lane[j]] = lit.sumY[j];
        sum.sumZ[m_lane[j]] = lit.sumZ[j];
    }
}
