// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for this file, so no multiply-add is fused and every lane rounds
// exactly like the scalar code.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each instruction set, so this must be
// the file's own path as the include directories see it, and it must be defined before that header
// is included.
#define HWY_TARGET_INCLUDE "raytracer/PacketKernels.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"
#include "raytracer/PacketKernels.h"
#include "raytracer/PacketWorld.h"

#include <type_traits>
#include <vector>

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// Code from here to HWY_AFTER_NAMESPACE is compiled with the current target's instructions
// enabled. HWY_NAMESPACE has another name for each target, which keeps the copies apart; helpers
// used by the kernels belong inside as well.
HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// Three vectors with one ray per lane: lane j of x, y and z together makes the vector of ray j.
struct Vec3
{
    V x, y, z;
};

// Row-major 3 x 3 matrix times vector, summed left to right like Matrix3::transform.
HWY_INLINE Vec3 transform(D d, const float* m, const Vec3& v)
{
    Vec3 r;
    r.x = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[0]), v.x), hn::Mul(hn::Set(d, m[1]), v.y)),
                  hn::Mul(hn::Set(d, m[2]), v.z));
    r.y = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[3]), v.x), hn::Mul(hn::Set(d, m[4]), v.y)),
                  hn::Mul(hn::Set(d, m[5]), v.z));
    r.z = hn::Add(hn::Add(hn::Mul(hn::Set(d, m[6]), v.x), hn::Mul(hn::Set(d, m[7]), v.y)),
                  hn::Mul(hn::Set(d, m[8]), v.z));
    return r;
}

// Only the y row: the plane needs nothing else.
HWY_INLINE V transformY(D d, const float* m, const Vec3& v)
{
    // Must add in the same order as the y row of transform: Surfaces gets the same component from
    // the full transform, and the two should agree to the last bit.
    return hn::Add(hn::Add(hn::Mul(hn::Set(d, m[3]), v.x), hn::Mul(hn::Set(d, m[4]), v.y)),
                   hn::Mul(hn::Set(d, m[5]), v.z));
}

// For points: the position is taken off before the inverse rotation. Directions go through
// transform alone, since moving an object does not change them.
HWY_INLINE Vec3 toLocal(D d, const float* inverse, const float* position, const Vec3& p)
{
    Vec3 rel;
    rel.x = hn::Sub(p.x, hn::Set(d, position[0]));
    rel.y = hn::Sub(p.y, hn::Set(d, position[1]));
    rel.z = hn::Sub(p.z, hn::Set(d, position[2]));
    return transform(d, inverse, rel);
}

// Adds x and y first and z last. Another grouping would round differently and break the match with
// the scalar code.
HWY_INLINE V dot(const Vec3& a, const Vec3& b)
{
    return hn::Add(hn::Add(hn::Mul(a.x, b.x), hn::Mul(a.y, b.y)), hn::Mul(a.z, b.z));
}

// Sphere::nearerRoot.
HWY_INLINE M nearerRoot(D d, V b, V c4, V& t)
{
    // Solves t * t + b * t + c = 0 with c4 = 4 * c, which assumes a ray direction of length 1. For
    // a sphere of radius 1 whose centre is 5 ahead, b = -10 and c4 = 96, so disc = 4 and the roots
    // are 6 and 4; t becomes 4.
    const V half = hn::Set(d, 0.5f);
    const V disc = hn::Sub(hn::Mul(b, b), c4);
    const M negative = hn::Lt(disc, hn::Zero(d));
    const M zero = hn::Eq(disc, hn::Zero(d));
    const V minusB = hn::Neg(b);
    // Lanes with a negative disc get NaN here; the mask returned at the end drops them.
    const V root = hn::Sqrt(disc);
    const V t1 = hn::Mul(hn::Sub(root, b), half);
    const V t2 = hn::Mul(hn::Sub(minusB, root), half);
    const V nearer = hn::IfThenElse(hn::Lt(t1, t2), t1, t2);
    // A touching ray has the single root -b / 2.
    t = hn::IfThenElse(zero, hn::Mul(minusB, half), nearer);
    // Only the nearer root is considered: from inside the sphere it is negative, so such a ray
    // counts as a miss.
    return hn::AndNot(negative, hn::Ge(t, hn::Zero(d)));
}

// In the lanes that hit at t, primitive `index` becomes the nearest hit when it is the first
// or nearer than the one kept (the scalar tracer's rule: the first of equal hits stays).
HWY_INLINE void keepNearer(D d, M hit, V t, float index, M& found, V& best, V& bestIndex)
{
    // found is needed beside best because best starts at 0, and no hit ahead is nearer than that.
    // take has to be worked out before found is updated, or a first hit would be compared with
    // that 0.
    const M take = hn::And(hit, hn::Or(hn::Not(found), hn::Lt(t, best)));
    found = hn::Or(found, hit);
    best = hn::IfThenElse(take, t, best);
    bestIndex = hn::IfThenElse(take, hn::Set(d, index), bestIndex);
}

// In the lanes hit ahead at t, nearer than the light (t squared below limit), by another
// primitive than the one shaded (self), primitive `index` blocks the light.
HWY_INLINE void block(D d, M ahead, V t, V limit, V self, int32_t index, M& blocked)
{
    // Comparing squares saves a root per lane, and is right only because shadow rays have length 1
    // and callers pass hits with t >= 0.
    const M hit = hn::And(ahead, hn::Lt(hn::Mul(t, t), limit));
    // Leaves the shaded primitive out altogether, so rounding at the start of the ray cannot make
    // a surface shadow itself.
    const M other = hn::Not(hn::Eq(self, hn::Set(d, static_cast<float>(index))));
    blocked = hn::Or(blocked, hn::And(hit, other));
}

// Cylinder::intersectLocal: the hit mask and distance, whether the hit is on a cap, and the
// cap's sign (+1 for the bottom, -1 for the top).
HWY_INLINE M cylinderLocal(D d, const PacketWorld::CylinderData& c, const Vec3& o, const Vec3& dir, V& tOut, M& capOut,
                           V& capSignOut)
{
    const V zeroV = hn::Zero(d);
    const V r2 = hn::Set(d, c.radiusSq);
    const V zMin = hn::Set(d, c.zMin);
    const V zMax = hn::Set(d, c.zMax);
    // The axis is the local z axis, so the side is a circle problem in x and y. a is the squared
    // length of the direction seen along the axis and need not be 1.
    const V a = hn::Add(hn::Mul(dir.x, dir.x), hn::Mul(dir.y, dir.y));
    // A ray parallel to the axis counts as a miss, caps included. This also takes out the lanes in
    // which the divisions by a below give infinity or NaN.
    M alive = hn::Not(hn::Eq(a, zeroV));
    // h squared over a is the squared distance between the ray's line and the axis. For o = (0.5,
    // -5) and dir = (0, 1) in x and y, h = 0.5 and hh = 0.25, inside a radius of 1.
    const V h = hn::Sub(hn::Mul(dir.y, o.x), hn::Mul(dir.x, o.y));
    const V hh = hn::Div(hn::Mul(h, h), a);
    alive = hn::AndNot(hn::Gt(hh, r2), alive);
    // No lane meets the infinite cylinder: nothing below can make a hit.
    if (hn::AllFalse(d, alive))
    {
        tOut = zeroV;
        capOut = alive;
        capSignOut = zeroV;
        return alive;
    }
    const V s = hn::Sqrt(a);
    // tMid is where the ray passes closest to the axis, and half is the way from there to the
    // surface. In the same example tMid = 5 and half = sqrt(0.75) = 0.866, so the near hit is at
    // 4.134.
    const V tMid = hn::Div(hn::Neg(hn::Add(hn::Mul(o.x, dir.x), hn::Mul(o.y, dir.y))), a);
    const V half = hn::Div(hn::Sqrt(hn::Sub(r2, hh)), s);
    const V tNear = hn::Sub(tMid, half);
    const V tFar = hn::Add(tMid, half);
    const V t = hn::IfThenElse(hn::Lt(tNear, tFar), tNear, tFar);
    const V z = hn::Add(o.z, hn::Mul(dir.z, t));
    // Both limits are strict: a hit exactly at zMin or zMax is left to the caps.
    const M side = hn::And(hn::Lt(zMin, z), hn::Lt(z, zMax));
    // From inside the cylinder the near crossing is behind the origin, so the side gives no hit
    // there.
    const M sideHit = hn::Ge(t, zeroV);
    const V plus = hn::Set(d, 1.0f);
    // Every lane that meets it meets the side: the caps do not matter.
    if (hn::AllFalse(d, hn::AndNot(side, alive)))
    {
        tOut = t;
        // Lanes that miss hold arbitrary values in the outputs; callers look only at lanes of the
        // returned mask.
        capOut = hn::Not(side);
        capSignOut = plus;
        return hn::And(alive, sideHit);
    }

    // Outside the side's z range: the caps decide.
    const V tTop = hn::Div(hn::Neg(hn::Sub(o.z, zMax)), dir.z);
    const V tBot = hn::Div(hn::Neg(hn::Sub(o.z, zMin)), dir.z);
    const M topBehind = hn::Lt(tTop, zeroV);
    const M botBehind = hn::Lt(tBot, zeroV);
    // One cap behind the origin: the other one, if the hit lies within the radius.
    const V tOne = hn::IfThenElse(topBehind, tBot, tTop);
    const V pxOne = hn::Add(o.x, hn::Mul(dir.x, tOne));
    const V pyOne = hn::Add(o.y, hn::Mul(dir.y, tOne));
    // With both caps behind, tOne is the bottom's negative distance, and this first test rejects
    // the lane.
    const M oneHit = hn::AndNot(hn::Lt(tOne, zeroV), hn::Lt(hn::Add(hn::Mul(pxOne, pxOne), hn::Mul(pyOne, pyOne)), r2));
    // Both caps ahead: the nearer one the ray passes inside.
    const V txX = hn::Add(o.x, hn::Mul(dir.x, tTop));
    const V txY = hn::Add(o.y, hn::Mul(dir.y, tTop));
    const V bxX = hn::Add(o.x, hn::Mul(dir.x, tBot));
    const V bxY = hn::Add(o.y, hn::Mul(dir.y, tBot));
    const M topInside = hn::Lt(hn::Add(hn::Mul(txX, txX), hn::Mul(txY, txY)), r2);
    const M botInside = hn::Lt(hn::Add(hn::Mul(bxX, bxX), hn::Mul(bxY, bxY)), r2);
    const M bothHit = hn::Or(topInside, botInside);
    // The top wins when the ray passes inside it and the bottom is either missed or farther. With
    // radius 1, z from 0 to 2, o = (-2.25, 0, 5) and dir = (0.6, 0, -0.8), the top is met at t =
    // 3.75 with x = 0 and the bottom at 6.25 with x = 1.5, outside: the top is hit.
    const M takeTop = hn::And(topInside, hn::Or(hn::Not(botInside), hn::Lt(tTop, tBot)));
    const V tBoth = hn::IfThenElse(takeTop, tTop, tBot);

    const M oneAhead = hn::Or(topBehind, botBehind);
    const M capHit = hn::Or(hn::And(oneAhead, oneHit), hn::AndNot(oneAhead, bothHit));
    const V tCap = hn::IfThenElse(oneAhead, tOne, tBoth);
    tOut = hn::IfThenElse(side, t, tCap);
    capOut = hn::Not(side);
    const V minus = hn::Set(d, -1.0f);
    // Follows the choices above in the same order: top behind means the bottom was used, bottom
    // behind means the top, otherwise takeTop tells. Surfaces negates the sign to get a normal
    // that points out of the cylinder.
    capSignOut =
        hn::IfThenElse(topBehind, plus, hn::IfThenElse(botBehind, minus, hn::IfThenElse(takeTop, minus, plus)));
    return hn::And(alive, hn::Or(hn::And(side, sideHit), hn::AndNot(side, capHit)));
}

// The hit and its distance only.
HWY_INLINE M cylinderLocal(D d, const PacketWorld::CylinderData& c, const Vec3& o, const Vec3& dir, V& tOut)
{
    // The searches for the nearest hit and for shadows drop the cap; Surfaces runs the full
    // version again for the one cylinder that was hit.
    M cap;
    V capSign;
    return cylinderLocal(d, c, o, dir, tOut, cap, capSign);
}

HWY_INLINE Vec3 broadcast(D d, const float* v)
{
    return Vec3{hn::Set(d, v[0]), hn::Set(d, v[1]), hn::Set(d, v[2])};
}

HWY_INLINE Vec3 select(M mask, const Vec3& yes, const Vec3& no)
{
    return Vec3{hn::IfThenElse(mask, yes.x, no.x), hn::IfThenElse(mask, yes.y, no.y),
                hn::IfThenElse(mask, yes.z, no.z)};
}

// Reads a whole vector from index i, with no alignment needed. The kernels step by full vectors,
// so their arrays must have room up to the next multiple of the lane count.
HWY_INLINE Vec3 load(D d, const float* x, const float* y, const float* z, int32_t i)
{
    return Vec3{hn::LoadU(d, x + i), hn::LoadU(d, y + i), hn::LoadU(d, z + i)};
}

// Writes a whole vector as well, so up to a vector's remainder beyond count is overwritten.
HWY_INLINE void store(D d, const Vec3& v, float* x, float* y, float* z, int32_t i)
{
    hn::StoreU(v.x, d, x + i);
    hn::StoreU(v.y, d, y + i);
    hn::StoreU(v.z, d, z + i);
}

// Turns the hits found by NearestFromEye or NearestFrom into points, directions back along the
// ray, normals and texture coordinates. Each primitive fills in only the lanes that hit it; a miss
// (-1) matches none and keeps a zero normal and zero coordinates. fromEye must be true only when
// every ray starts at the point the world's prepared values were made for.
void Surfaces(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const int32_t* hitIndex, const float* hitT, int32_t count, bool fromEye,
              SurfaceLanes& out)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V zeroV = hn::Zero(d);
    const V half = hn::Set(d, 0.5f);
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 origin = load(d, ox, oy, oz, i);
        const Vec3 ray = load(d, dx, dy, dz, i);
        const V t = hn::LoadU(d, hitT + i);
        // The hit numbers become floats so that they can be compared with the running index; whole
        // numbers up to 2^24 survive this exactly.
        const V hit = hn::ConvertTo(d, hn::LoadU(di, hitIndex + i));
        const Vec3 point{hn::Add(origin.x, hn::Mul(ray.x, t)), hn::Add(origin.y, hn::Mul(ray.y, t)),
                         hn::Add(origin.z, hn::Mul(ray.z, t))};
        const V minusOne = hn::Set(d, -1.0f);
        store(d, point, out.px, out.py, out.pz, i);
        store(d, Vec3{hn::Mul(ray.x, minusOne), hn::Mul(ray.y, minusOne), hn::Mul(ray.z, minusOne)}, out.ex, out.ey,
              out.ez, i);
        Vec3 normal{zeroV, zeroV, zeroV};
        V u = zeroV;
        V v = zeroV;
        float index = 0.0f;
        for (const PacketWorld::SphereData& s : world.spheres())
        {
            const M mine = hn::Eq(hit, hn::Set(d, index));
            // Counted before the skip below, or each later primitive would be compared under the
            // wrong number.
            index += 1.0f;
            if (hn::AllFalse(d, mine))
                continue;
            // Sphere::localNormal, turned into the world; its x and y give the texture coordinates.
            const Vec3 p = toLocal(d, s.inverse, s.position, point);
            // Dividing by the radius gives the normal length 1 without a square root.
            const V radius = hn::Set(d, s.radius);
            const Vec3 local{hn::Div(hn::Sub(p.x, hn::Set(d, s.centre[0])), radius),
                             hn::Div(hn::Sub(p.y, hn::Set(d, s.centre[1])), radius),
                             hn::Div(hn::Sub(p.z, hn::Set(d, s.centre[2])), radius)};
            normal = select(mine, transform(d, s.rotation, local), normal);
            // Maps the normal's -1 .. 1 to 0 .. 1: local.x = -0.5 gives u = 0.25.
            u = hn::IfThenElse(mine, hn::Add(hn::Mul(local.x, half), half), u);
            v = hn::IfThenElse(mine, hn::Add(hn::Mul(local.y, half), half), v);
        }
        for (const PacketWorld::PlaneData& p : world.planes())
        {
            const M mine = hn::Eq(hit, hn::Set(d, index));
            index += 1.0f;
            if (hn::AllFalse(d, mine))
                continue;
            // Plane::test's texture coordinates.
            const Vec3 local = transform(d, p.inverse, ray);
            const Vec3 o = fromEye ? broadcast(d, p.prepOrigin) : toLocal(d, p.inverse, p.position, origin);
            // The plane is y = 0 in its own space, so the ray reaches it after -o.y / local.y.
            // Both forms repeat the division made by the nearest-hit kernel for the same kind of
            // ray.
            const V tp = fromEye ? hn::Div(hn::Set(d, p.prepHeight), local.y) : hn::Div(hn::Neg(o.y), local.y);
            normal = select(mine, broadcast(d, p.normal), normal);
            // The local x and z of the hit are the coordinates, not limited to 0 .. 1; any
            // repeating is left to the texture.
            u = hn::IfThenElse(mine, hn::Add(hn::Mul(tp, local.x), o.x), u);
            v = hn::IfThenElse(mine, hn::Add(hn::Mul(local.z, tp), o.z), v);
        }
        for (const PacketWorld::CylinderData& c : world.cylinders())
        {
            const M mine = hn::Eq(hit, hn::Set(d, index));
            index += 1.0f;
            if (hn::AllFalse(d, mine))
                continue;
            // Which part was hit, then Cylinder::localSurface.
            const Vec3 o = fromEye ? broadcast(d, c.prepOrigin) : toLocal(d, c.inverse, c.position, origin);
            const Vec3 local = transform(d, c.inverse, ray);
            V tc = zeroV;
            M cap;
            V capSign;
            // The nearest-hit kernels keep only the distance, so the test is repeated to learn
            // whether the side or a cap was hit. o and local are formed as they were there, which
            // leads to the same choice.
            cylinderLocal(d, c, o, local, tc, cap, capSign);
            const Vec3 p = toLocal(d, c.inverse, c.position, point);
            const V radius = hn::Set(d, c.radius);
            const V xr = hn::Div(p.x, radius);
            const V yr = hn::Div(p.y, radius);
            // On the side the normal points straight away from the axis; on a cap it lies along
            // the axis, +z for the top and -z for the bottom.
            const Vec3 side{xr, yr, zeroV};
            const Vec3 capNormal{zeroV, zeroV, hn::Neg(capSign)};
            normal = select(mine, transform(d, c.rotation, select(cap, capNormal, side)), normal);
            // The side takes its coordinates from local x and z in object units, a cap from x and
            // y over the radius, shifted by a half.
            u = hn::IfThenElse(mine, hn::IfThenElse(cap, hn::Add(xr, half), p.x), u);
            v = hn::IfThenElse(mine, hn::IfThenElse(cap, hn::Add(yr, half), p.z), v);
        }
        store(d, normal, out.nx, out.ny, out.nz, i);
        hn::StoreU(u, d, out.u + i);
        hn::StoreU(v, d, out.v + i);
    }
}

// Reads the points, normals and eye directions that Surfaces stored, so it has to run after it on
// the same lanes.
void Mirrors(SurfaceLanes& l, int32_t count, float offset)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V two = hn::Set(d, 2.0f);
    const V offsetV = hn::Set(d, offset);
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 normal = load(d, l.nx, l.ny, l.nz, i);
        const Vec3 toEye = load(d, l.ex, l.ey, l.ez, i);
        const Vec3 point = load(d, l.px, l.py, l.pz, i);
        // Mirrors the eye direction e about the normal: 2 * (n . e) * n - e. With n = (0, 1, 0)
        // and e = (0.6, 0.8, 0), k = 1.6 and the result is (-0.6, 0.8, 0).
        const V k = hn::Mul(two, dot(normal, toEye));
        const Vec3 r{hn::Sub(hn::Mul(normal.x, k), toEye.x), hn::Sub(hn::Mul(normal.y, k), toEye.y),
                     hn::Sub(hn::Mul(normal.z, k), toEye.z)};
        store(d, r, l.rx, l.ry, l.rz, i);
        // The reflected ray starts a little way along its own direction, so that it does not at
        // once meet the surface it leaves.
        store(d,
              Vec3{hn::Add(point.x, hn::Mul(r.x, offsetV)), hn::Add(point.y, hn::Mul(r.y, offsetV)),
                   hn::Add(point.z, hn::Mul(r.z, offsetV))},
              l.qx, l.qy, l.qz, i);
    }
}

// The nearest hit for rays that share one origin. Everything that depends on the origin alone is
// read from the prepared values, so each ray costs only its direction's transform and the tests.
// The results are wrong for any other origin than the prepared one.
void NearestFromEye(const PacketWorld& world, const float* dx, const float* dy, const float* dz, int32_t count,
                    int32_t* hitIndex, float* hitT)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const auto& spheres = world.spheres();
    const auto& planes = world.planes();
    const auto& cylinders = world.cylinders();
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 ray{hn::LoadU(d, dx + i), hn::LoadU(d, dy + i), hn::LoadU(d, dz + i)};
        // Zero is not less than zero, so this is a mask with no lane set.
        M found = hn::Lt(hn::Zero(d), hn::Zero(d)); // no lane yet
        V best = hn::Zero(d);
        // Lanes that hit nothing keep index -1 and distance 0.
        V bestIndex = hn::Set(d, -1.0f);
        // Primitives are numbered spheres first, then planes, then cylinders: with 3 spheres and 1
        // plane, the plane is 3 and the first cylinder 4. Surfaces, Shadowed and the material rows
        // rely on the same numbering.
        float index = 0.0f;
        for (const PacketWorld::SphereData& s : spheres)
        {
            const Vec3 local = transform(d, s.inverse, ray);
            const Vec3 linear{hn::Set(d, s.prepLinear[0]), hn::Set(d, s.prepLinear[1]), hn::Set(d, s.prepLinear[2])};
            V t = hn::Zero(d);
            // The dot product and prepConstant take the places of b and c4 in NearestFrom.
            const M hit = nearerRoot(d, dot(local, linear), hn::Set(d, s.prepConstant), t);
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        for (const PacketWorld::PlaneData& p : planes)
        {
            const V localY = transformY(d, p.inverse, ray);
            const V t = hn::Div(hn::Set(d, p.prepHeight), localY);
            // A ray parallel to the plane has divided by zero above, and this drops it. A distance
            // of exactly 0 is a hit.
            const M hit = hn::Not(hn::Or(hn::Eq(localY, hn::Zero(d)), hn::Lt(t, hn::Zero(d))));
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        for (const PacketWorld::CylinderData& c : cylinders)
        {
            const Vec3 local = transform(d, c.inverse, ray);
            const Vec3 origin{hn::Set(d, c.prepOrigin[0]), hn::Set(d, c.prepOrigin[1]), hn::Set(d, c.prepOrigin[2])};
            V t = hn::Zero(d);
            const M hit = cylinderLocal(d, c, origin, local, t);
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        hn::StoreU(hn::ConvertTo(di, bestIndex), di, hitIndex + i);
        hn::StoreU(best, d, hitT + i);
    }
}

// The nearest hit when each ray has its own origin, as reflected rays do. The prepared values do
// not apply, so the origin is brought into every primitive's space as well; numbering and tie rule
// are those of NearestFromEye.
void NearestFrom(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
                 const float* dy, const float* dz, int32_t count, int32_t* hitIndex, float* hitT)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V zeroV = hn::Zero(d);
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 origin{hn::LoadU(d, ox + i), hn::LoadU(d, oy + i), hn::LoadU(d, oz + i)};
        const Vec3 ray{hn::LoadU(d, dx + i), hn::LoadU(d, dy + i), hn::LoadU(d, dz + i)};
        M found = hn::Lt(zeroV, zeroV);
        V best = zeroV;
        V bestIndex = hn::Set(d, -1.0f);
        float index = 0.0f;
        for (const PacketWorld::SphereData& s : world.spheres())
        {
            const Vec3 o = toLocal(d, s.inverse, s.position, origin);
            const Vec3 local = transform(d, s.inverse, ray);
            // From the sphere's centre to the origin, in the sphere's space; its squared length
            // minus radiusSq is negative when the ray starts inside.
            const Vec3 l{hn::Sub(o.x, hn::Set(d, s.centre[0])), hn::Sub(o.y, hn::Set(d, s.centre[1])),
                         hn::Sub(o.z, hn::Set(d, s.centre[2]))};
            const V b = hn::Mul(hn::Set(d, 2.0f), dot(l, local));
            const V c4 = hn::Mul(hn::Sub(dot(l, l), hn::Set(d, s.radiusSq)), hn::Set(d, 4.0f));
            V t = zeroV;
            const M hit = nearerRoot(d, b, c4, t);
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        for (const PacketWorld::PlaneData& p : world.planes())
        {
            const V localY = transformY(d, p.inverse, ray);
            // Only the height above the plane matters for the distance, so the other two rows of
            // the transform are spared.
            const V originY = transformY(d, p.inverse,
                                         Vec3{hn::Sub(origin.x, hn::Set(d, p.position[0])),
                                              hn::Sub(origin.y, hn::Set(d, p.position[1])),
                                              hn::Sub(origin.z, hn::Set(d, p.position[2]))});
            const V t = hn::Div(hn::Neg(originY), localY);
            const M hit = hn::Not(hn::Or(hn::Eq(localY, zeroV), hn::Lt(t, zeroV)));
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        for (const PacketWorld::CylinderData& c : world.cylinders())
        {
            const Vec3 o = toLocal(d, c.inverse, c.position, origin);
            const Vec3 local = transform(d, c.inverse, ray);
            V t = zeroV;
            const M hit = cylinderLocal(d, c, o, local, t);
            keepNearer(d, hit, t, index, found, best, bestIndex);
            index += 1.0f;
        }
        hn::StoreU(hn::ConvertTo(di, bestIndex), di, hitIndex + i);
        hn::StoreU(best, d, hitT + i);
    }
}

// Writes 1 for each ray that meets a shadow-casting primitive other than its own before the light,
// else 0. It needs unit directions, the squared distance to the light and the number of the shaded
// primitive per lane.
void Shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const float* distanceSq, const int32_t* shaded, int32_t count,
              int32_t* shadowed)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V zeroV = hn::Zero(d);
    const int32_t sphereBase = 0;
    // The bases rebuild the numbering of the nearest-hit kernels, so that an index can be compared
    // with shaded: with 3 spheres and 1 plane, planeBase is 3 and cylinderBase 4.
    const int32_t planeBase = static_cast<int32_t>(world.spheres().size());
    const int32_t cylinderBase = planeBase + static_cast<int32_t>(world.planes().size());
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 origin{hn::LoadU(d, ox + i), hn::LoadU(d, oy + i), hn::LoadU(d, oz + i)};
        const Vec3 ray{hn::LoadU(d, dx + i), hn::LoadU(d, dy + i), hn::LoadU(d, dz + i)};
        const V limit = hn::LoadU(d, distanceSq + i);
        const V self = hn::ConvertTo(d, hn::LoadU(di, shaded + i));
        M blocked = hn::Lt(zeroV, zeroV);
        // Planes, spheres, cylinders, as isShadowed tries them; the answer does not depend on it.
        for (size_t k = 0; k < world.planes().size() && !hn::AllTrue(d, blocked); ++k)
        {
            const PacketWorld::PlaneData& p = world.planes()[k];
            // Skipping leaves the numbering intact, because the index passed to block comes from
            // k.
            if (!p.castsShadow)
                continue;
            const V localY = transformY(d, p.inverse, ray);
            const V originY = transformY(d, p.inverse,
                                         Vec3{hn::Sub(origin.x, hn::Set(d, p.position[0])),
                                              hn::Sub(origin.y, hn::Set(d, p.position[1])),
                                              hn::Sub(origin.z, hn::Set(d, p.position[2]))});
            const V t = hn::Div(hn::Neg(originY), localY);
            const M miss = hn::Or(hn::Eq(localY, zeroV), hn::Lt(t, zeroV));
            block(d, hn::Not(miss), t, limit, self, planeBase + static_cast<int32_t>(k), blocked);
        }
        for (size_t k = 0; k < world.spheres().size() && !hn::AllTrue(d, blocked); ++k)
        {
            const PacketWorld::SphereData& s = world.spheres()[k];
            if (!s.castsShadow)
                continue;
            const Vec3 o = toLocal(d, s.inverse, s.position, origin);
            const Vec3 local = transform(d, s.inverse, ray);
            const Vec3 l{hn::Sub(o.x, hn::Set(d, s.centre[0])), hn::Sub(o.y, hn::Set(d, s.centre[1])),
                         hn::Sub(o.z, hn::Set(d, s.centre[2]))};
            const V b = hn::Mul(hn::Set(d, 2.0f), dot(l, local));
            const V c4 = hn::Mul(hn::Sub(dot(l, l), hn::Set(d, s.radiusSq)), hn::Set(d, 4.0f));
            V t = hn::Zero(d);
            const M ahead = nearerRoot(d, b, c4, t); // sets t: not an argument beside a use of t
            block(d, ahead, t, limit, self, sphereBase + static_cast<int32_t>(k), blocked);
        }
        for (size_t k = 0; k < world.cylinders().size() && !hn::AllTrue(d, blocked); ++k)
        {
            const PacketWorld::CylinderData& c = world.cylinders()[k];
            if (!c.castsShadow)
                continue;
            const Vec3 o = toLocal(d, c.inverse, c.position, origin);
            const Vec3 local = transform(d, c.inverse, ray);
            V t = hn::Zero(d);
            const M ahead = cylinderLocal(d, c, o, local, t);
            block(d, ahead, t, limit, self, cylinderBase + static_cast<int32_t>(k), blocked);
        }
        // Blocked lanes become 1.0 and the others 0.0, and then the whole numbers 1 and 0.
        hn::StoreU(hn::ConvertTo(di, hn::IfThenElseZero(blocked, hn::Set(d, 1.0f))), di, shadowed + i);
    }
}

// The first step for a light: it leaves the unit direction and the squared distance in the lanes,
// which Shadowed takes as ray and limit.
void LightDirections(LitLanes& l, int32_t count, float lightX, float lightY, float lightZ)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V one = hn::Set(d, 1.0f);
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 toLight{hn::Sub(hn::Set(d, lightX), hn::LoadU(d, l.px + i)),
                           hn::Sub(hn::Set(d, lightY), hn::LoadU(d, l.py + i)),
                           hn::Sub(hn::Set(d, lightZ), hn::LoadU(d, l.pz + i))};
        const V dSq = dot(toLight, toLight);
        // One division and three products, instead of three divisions. Dividing each component by
        // the length could differ in the last bit.
        const V inverse = hn::Div(one, hn::Sqrt(dSq));
        hn::StoreU(hn::Mul(toLight.x, inverse), d, l.lx + i);
        hn::StoreU(hn::Mul(toLight.y, inverse), d, l.ly + i);
        hn::StoreU(hn::Mul(toLight.z, inverse), d, l.lz + i);
        // The squared distance is kept unrooted: the shadow test compares squares, and the fading
        // in ShadeLightEnd uses the square too.
        hn::StoreU(dSq, d, l.distanceSq + i);
    }
}

// The first half of shading by one light: it stores the diffuse and ambient colour and prepares
// the highlight's power. Shadowed must have run for this light. Before ShadeLightEnd, powered has
// to be filled for the lanes that power marks, since no kernel here raises base to a power.
void ShadeLightBegin(LitLanes& l, int32_t count, float intensity)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V zeroV = hn::Zero(d);
    const V one = hn::Set(d, 1.0f);
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 normal{hn::LoadU(d, l.nx + i), hn::LoadU(d, l.ny + i), hn::LoadU(d, l.nz + i)};
        const Vec3 toLight{hn::LoadU(d, l.lx + i), hn::LoadU(d, l.ly + i), hn::LoadU(d, l.lz + i)};
        const Vec3 surface{hn::LoadU(d, l.sx + i), hn::LoadU(d, l.sy + i), hn::LoadU(d, l.sz + i)};
        const V ambient = hn::LoadU(d, l.ambient + i);
        const V nl = dot(normal, toLight);
        // Surfaces turned away from the light have a negative nl and get no diffuse part.
        const V diffuse = hn::Mul(hn::IfThenElse(hn::Gt(nl, zeroV), nl, zeroV), hn::Set(d, intensity));
        // Two products added, not surface * (diffuse + ambient), which could round differently.
        // With surface 0.8, nl 0.5, intensity 1 and ambient 0.1 this is 0.4 + 0.08 = 0.48.
        hn::StoreU(hn::Add(hn::Mul(surface.x, diffuse), hn::Mul(surface.x, ambient)), d, l.litX + i);
        hn::StoreU(hn::Add(hn::Mul(surface.y, diffuse), hn::Mul(surface.y, ambient)), d, l.litY + i);
        hn::StoreU(hn::Add(hn::Mul(surface.z, diffuse), hn::Mul(surface.z, ambient)), d, l.litZ + i);

        // The half vector between the directions to the light and to the eye; the highlight is
        // strongest where the normal lies along it.
        const Vec3 half{hn::Add(toLight.x, hn::LoadU(d, l.ex + i)), hn::Add(toLight.y, hn::LoadU(d, l.ey + i)),
                        hn::Add(toLight.z, hn::LoadU(d, l.ez + i))};
        const V halfSq = dot(half, half);
        const V inverse = hn::Div(one, hn::Sqrt(halfSq));
        const Vec3 unitHalf{hn::Mul(half.x, inverse), hn::Mul(half.y, inverse), hn::Mul(half.z, inverse)};
        const V nh = dot(normal, unitHalf);
        const M lit = hn::RebindMask(d, hn::Eq(hn::LoadU(di, l.shadowed + i), hn::Zero(di)));
        // No highlight in shadow, on a material without a specular part, or when light and eye lie
        // in exactly opposite directions: then half is zero and has no unit vector.
        const M highlight = hn::And(hn::And(lit, hn::Gt(hn::LoadU(d, l.specular + i), zeroV)), hn::Gt(halfSq, zeroV));
        hn::StoreU(hn::IfThenElse(hn::Gt(nh, zeroV), nh, zeroV), d, l.base + i);
        // All bits set (-1) where a power is needed, 0 elsewhere.
        hn::StoreU(hn::VecFromMask(di, hn::RebindMask(di, highlight)), di, l.power + i);
    }
}

// The second half of shading by one light: it adds the highlight, falls back to ambient in
// shadowed lanes, applies colour and distance, and adds the result to the lane's running sum.
void ShadeLightEnd(LitLanes& l, int32_t count, float red, float green, float blue, float intensity, float attenuation)
{
    const D d;
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const Vec3 colour{hn::Set(d, red), hn::Set(d, green), hn::Set(d, blue)};
    const V one = hn::Set(d, 1.0f);
    for (int32_t i = 0; i < count; i += n)
    {
        const V ambient = hn::LoadU(d, l.ambient + i);
        const Vec3 surface{hn::LoadU(d, l.sx + i), hn::LoadU(d, l.sy + i), hn::LoadU(d, l.sz + i)};
        const M highlight = hn::RebindMask(d, hn::Ne(hn::LoadU(di, l.power + i), hn::Zero(di)));
        const V h = hn::Mul(hn::LoadU(d, l.powered + i), hn::Set(d, intensity));
        Vec3 lit{hn::LoadU(d, l.litX + i), hn::LoadU(d, l.litY + i), hn::LoadU(d, l.litZ + i)};
        // Chosen by mask rather than adding a product with zero, because powered may hold anything
        // in lanes without a highlight.
        lit.x = hn::IfThenElse(highlight, hn::Add(lit.x, hn::Mul(hn::LoadU(d, l.hx + i), h)), lit.x);
        lit.y = hn::IfThenElse(highlight, hn::Add(lit.y, hn::Mul(hn::LoadU(d, l.hy + i), h)), lit.y);
        lit.z = hn::IfThenElse(highlight, hn::Add(lit.z, hn::Mul(hn::LoadU(d, l.hz + i), h)), lit.z);
        const M shadowed = hn::RebindMask(d, hn::Ne(hn::LoadU(di, l.shadowed + i), hn::Zero(di)));
        // A shadowed lane keeps only its ambient part, still tinted by the light's colour.
        Vec3 out{hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.x, ambient), lit.x), colour.x),
                 hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.y, ambient), lit.y), colour.y),
                 hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.z, ambient), lit.z), colour.z)};
        if (attenuation > 0.0f)
        {
            const V a = hn::Mul(hn::Set(d, attenuation), hn::LoadU(d, l.distanceSq + i));
            // Light fades with the squared distance but is never brightened: with attenuation
            // 0.01, a distanceSq of 400 gives a = 4 and scale 0.25, while 50 gives a = 0.5 and
            // scale 1.
            const V scale = hn::Div(one, hn::IfThenElse(hn::Gt(a, one), a, one));
            out.x = hn::Mul(out.x, scale);
            out.y = hn::Mul(out.y, scale);
            out.z = hn::Mul(out.z, scale);
        }
        // Sums over the lights. Materials sets these to zero, so it must run once before the first
        // light and not between lights.
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumX + i), out.x), d, l.sumX + i);
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumY + i), out.y), d, l.sumY + i);
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumZ + i), out.z), d, l.sumZ + i);
    }
}

// HWY_TARGET differs in each compiled copy, so every copy reports its own instruction set.
const char* TargetName()
{
    return hwy::TargetName(HWY_TARGET);
}

// --- the materials at the hits ---

using DI = hn::RebindToSigned<D>;
using VI = hn::Vec<DI>;

// Whole x in [0, 2^24] modulo p in [1, 2^16], given p's reciprocal: the quotient x times it
// gives is off by at most one, and the remainder is put back into [0, p).
HWY_INLINE VI wrapWhole(V x, VI p, V inverse)
{
    const DI di;
    // For x = 10 and p = 4, q is 2 and the remainder 2. Should rounding put 9 * (1 / 3) just below
    // 3, q would be 2 and the remainder 3, which the last line brings to 0.
    const VI q = hn::ConvertTo(di, hn::Floor(hn::Mul(x, inverse)));
    VI r = hn::Sub(hn::ConvertTo(di, x), hn::Mul(q, p));
    // Needed when the rounded quotient is one too high, which leaves a negative remainder.
    r = hn::IfThenElse(hn::Lt(r, hn::Zero(di)), hn::Add(r, p), r);
    return hn::IfThenElse(hn::Lt(r, p), r, hn::Sub(r, p));
}

// |c| rounded to the nearest whole number, halves to even, as ImageTexture::wrapTexel rounds:
// below 2^23 adding and taking away 2^23 rounds, from there on every float is whole. Lanes
// from 2^24 on (and NaN) are out of range and give 0.
HWY_INLINE V roundedMagnitude(D d, V c, M& inRange)
{
    // From 2^23 to 2^24 neighbouring floats are 1 apart, so the addition itself rounds: 2.5
    // becomes 8388610 and then 2, while 3.5 becomes 8388612 and then 4.
    const V whole = hn::Set(d, 8388608.0f);
    // The sign is dropped, so -3 and 3 give the same texel.
    const V magnitude = hn::Abs(c);
    const V rounded = hn::IfThenElse(hn::Lt(magnitude, whole), hn::Sub(hn::Add(magnitude, whole), whole), magnitude);
    // The limit itself passes, which fits the range wrapWhole accepts. A comparison with NaN is
    // false, so NaN falls out here.
    inRange = hn::Le(rounded, hn::Set(d, 16777216.0f));
    return hn::IfThenElseZero(inRange, rounded);
}

// Vector3::setFromPacked of every lane's texel.
HWY_INLINE Vec3 unpacked(D d, VI texel)
{
    const DI di;
    // The lowest byte becomes x, the next y and the third z; the top byte is ignored. The shifts
    // are signed, and the mask removes the copies of the sign bit they bring in.
    const VI byte = hn::Set(di, 0xFF);
    // 1 / 255 as a float, so byte 255 becomes 1 and byte 128 about 0.502.
    const V k = hn::Set(d, 0.003921569f);
    return Vec3{hn::Mul(hn::ConvertTo(d, hn::And(texel, byte)), k),
                hn::Mul(hn::ConvertTo(d, hn::And(hn::ShiftRight<8>(texel), byte)), k),
                hn::Mul(hn::ConvertTo(d, hn::And(hn::ShiftRight<16>(texel), byte)), k)};
}

// The texel at whole (ui, vi), already wrapped into the image.
HWY_INLINE Vec3 texelAt(D d, const Texture::Sampling& s, VI ui, VI vi)
{
    const DI di;
    // Texels lie row by row: at width 64, (3, 2) is texel 131. There is no bounds check, so both
    // coordinates must be wrapped first.
    const VI index = hn::Add(ui, hn::Mul(vi, hn::Set(di, static_cast<int32_t>(s.width))));
    return unpacked(d, hn::GatherIndex(di, reinterpret_cast<const int32_t*>(s.texels), index));
}

// Texture::sample, one lane at a time, in the lanes of `which`.
HWY_INLINE Vec3 samplePerLane(D d, const Texture& texture, M which, V u, V v, const Vec3& colour)
{
    const DI di;
    // hn::Store needs aligned memory, hence alignas. kMaxLanes must be no smaller than the lane
    // count of any target compiled.
    alignas(64) float uu[kMaxLanes], vv[kMaxLanes], r[kMaxLanes], g[kMaxLanes], b[kMaxLanes];
    alignas(64) int32_t flag[kMaxLanes];
    hn::Store(u, d, uu);
    hn::Store(v, d, vv);
    // Starting from the given colour lets lanes outside which come back unchanged.
    store(d, colour, r, g, b, 0);
    hn::Store(hn::VecFromMask(di, hn::RebindMask(di, which)), di, flag);
    for (size_t j = 0; j < hn::Lanes(d); ++j)
    {
        if (flag[j] == 0)
            continue;
        Vector3 c;
        texture.sample(uu[j], vv[j], c);
        r[j] = c.x;
        g[j] = c.y;
        b[j] = c.z;
    }
    return load(d, r, g, b, 0);
}

// Texture::sample at (u, v) in every lane of `which` (the others meaningless).
HWY_INLINE Vec3 textureColour(D d, const PacketWorld::TextureData& t, M which, V u, V v)
{
    using Kind = Texture::Sampling::Kind;
    const DI di;
    const Texture::Sampling& s = t.sampling;
    const V zeroV = hn::Zero(d);
    Vec3 colour{zeroV, zeroV, zeroV};
    // Lanes and images beyond what the whole-number arithmetic here covers go one at a time.
    constexpr uint32_t kLargestSide = 65536;
    // PerSample textures have no vector form here. For the image kinds, a side of 0 has no
    // remainder and a side above 65536 is outside wrapWhole's range for p.
    if (s.kind == Kind::PerSample ||
        ((s.kind == Kind::Nearest || s.kind == Kind::Bilinear) &&
         (s.width == 0 || s.height == 0 || s.width > kLargestSide || s.height > kLargestSide)))
        return samplePerLane(d, *t.texture, which, u, v, colour);
    M uIn, vIn;
    const V ru = roundedMagnitude(d, u, uIn);
    const V rv = roundedMagnitude(d, v, vIn);
    const M inRange = hn::And(uIn, vIn);
    if (s.kind == Kind::Checker)
    {
        // The lowest bit of the exclusive or tells whether the two whole coordinates differ in
        // parity: (2, 3) gives the odd colour and (3, 5) the even one. broadcast reads three
        // floats from &x, so y and z must follow x directly in Vector3.
        const VI odd = hn::And(hn::Xor(hn::ConvertTo(di, ru), hn::ConvertTo(di, rv)), hn::Set(di, 1));
        colour =
            select(hn::RebindMask(d, hn::Eq(odd, hn::Set(di, 1))), broadcast(d, &s.odd.x), broadcast(d, &s.even.x));
    }
    else
    {
        const VI width = hn::Set(di, static_cast<int32_t>(s.width));
        const VI height = hn::Set(di, static_cast<int32_t>(s.height));
        const V inverseWidth = hn::Set(d, 1.0f / static_cast<float>(s.width));
        const V inverseHeight = hn::Set(d, 1.0f / static_cast<float>(s.height));
        // The nearest texel is also fetched for bilinear textures, as the result for lanes too
        // large to blend.
        colour = texelAt(d, s, wrapWhole(ru, width, inverseWidth), wrapWhole(rv, height, inverseHeight));
        if (s.kind == Kind::Bilinear)
        {
            // ImageTexture::sampleBilinear: the texels around (|u|, |v|), below 2^23.
            const V largest = hn::Set(d, 8388608.0f);
            const V uu = hn::Abs(u);
            const V vv = hn::Abs(v);
            const M blend = hn::And(hn::Lt(uu, largest), hn::Lt(vv, largest));
            // Lanes that do not blend get 0, which keeps their texel indices inside the image for
            // the gathers below.
            const V fu = hn::IfThenElseZero(blend, hn::Floor(uu));
            const V fv = hn::IfThenElseZero(blend, hn::Floor(vv));
            // The fractions are the blend weights: |u| = 2.25 lies between columns 2 and 3 with a
            // = 0.25.
            const V a = hn::Sub(uu, fu);
            const V b = hn::Sub(vv, fv);
            const VI u0 = wrapWhole(fu, width, inverseWidth);
            const VI v0 = wrapWhole(fv, height, inverseHeight);
            const VI one = hn::Set(di, 1);
            // The neighbour of the last column or row is the first one, so the image repeats
            // without a seam: at width 4, u0 = 3 gives u1 = 0.
            const VI u1 = hn::IfThenZeroElse(hn::Eq(hn::Add(u0, one), width), hn::Add(u0, one));
            const VI v1 = hn::IfThenZeroElse(hn::Eq(hn::Add(v0, one), height), hn::Add(v0, one));
            const Vec3 t00 = texelAt(d, s, u0, v0);
            const Vec3 t10 = texelAt(d, s, u1, v0);
            const Vec3 t01 = texelAt(d, s, u0, v1);
            const Vec3 t11 = texelAt(d, s, u1, v1);
            const V oneF = hn::Set(d, 1.0f);
            const V restA = hn::Sub(oneF, a);
            const V restB = hn::Sub(oneF, b);
            const auto mix = [restA, a, restB, b](V c00, V c10, V c01, V c11)
            {
                // Blends along u in both rows, then between the rows along v. The order of
                // operations decides the last bits, so it should not be rearranged.
                const V top = hn::Add(hn::Mul(c00, restA), hn::Mul(c10, a));
                const V bottom = hn::Add(hn::Mul(c01, restA), hn::Mul(c11, a));
                return hn::Add(hn::Mul(top, restB), hn::Mul(bottom, b));
            };
            colour = select(
                blend,
                Vec3{mix(t00.x, t10.x, t01.x, t11.x), mix(t00.y, t10.y, t01.y, t11.y), mix(t00.z, t10.z, t01.z, t11.z)},
                colour);
        }
    }
    // Lanes whose coordinates were zeroed by the range test hold a wrong colour at this point; the
    // scalar sampler replaces it, and only in lanes the caller asked for.
    const M outOfRange = hn::AndNot(inRange, which);
    if (!hn::AllFalse(d, outOfRange))
        colour = samplePerLane(d, *t.texture, outOfRange, u, v, colour);
    return colour;
}

void TextureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    for (int32_t i = 0; i < count; i += n)
    {
        // FirstN sets every lane while a full vector is left and only the remaining ones at the
        // end, so that odd coordinates in the padding cannot set off the scalar path.
        const Vec3 c = textureColour(d, texture, hn::FirstN(d, static_cast<size_t>(count - i)), hn::LoadU(d, u + i),
                                     hn::LoadU(d, v + i));
        store(d, c, red, green, blue, i);
    }
}

// Looks up each hit's material, stores its surface colour, reflectivity and starting colour in
// out, and packs the hits that need lighting closely into lit. Returns how many were packed;
// litLane holds the original position of each, for putting the lit sums back.
int32_t Materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane)
{
    const D d;
    const DI di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const PacketWorld::MaterialColumns& c = world.materials();
    const std::vector<PacketWorld::TextureData>& textures = world.textures();
    const VI none = hn::Zero(di);
    const VI last = hn::Set(di, world.primitiveCount());
    int32_t m = 0;
    for (int32_t i = 0; i < count; i += n)
    {
        const VI hit = hn::LoadU(di, hitIndex + i);
        // Row 0 belongs to a miss and primitive k has row k + 1: hits 2, -1, 0 become rows 3, 0,
        // 1. The clamp matters for the padding lanes, whose contents are unknown and would
        // otherwise send the gathers outside the columns, which need primitiveCount + 1 rows.
        const VI row = hn::Min(hn::Max(hn::Add(hit, hn::Set(di, 1)), none), last);
        // Neighbouring rays mostly meet one primitive: then its fields are broadcast.
        const int32_t firstRow = hn::GetLane(row);
        const bool oneRow = hn::AllTrue(di, hn::Eq(row, hn::Set(di, firstRow)));
        const auto gather = [&](const auto& column)
        {
            // The column's element type picks float or integer lanes, so one helper serves both
            // kinds of column.
            if constexpr (std::is_same_v<typename std::decay_t<decltype(column)>::value_type, float>)
                return oneRow ? hn::Set(d, column[firstRow]) : hn::GatherIndex(d, column.data(), row);
            else
                return oneRow ? hn::Set(di, column[firstRow]) : hn::GatherIndex(di, column.data(), row);
        };
        Vec3 surface{gather(c.red), gather(c.green), gather(c.blue)};
        if (!textures.empty())
        {
            const VI texture = gather(c.texture);
            const V u = hn::Mul(hn::LoadU(d, at.u + i), gather(c.scaleU));
            const V v = hn::Mul(hn::LoadU(d, at.v + i), gather(c.scaleV));
            for (size_t k = 0; k < textures.size(); ++k)
            {
                // A material whose texture number equals no k keeps its plain colour. Textures
                // that no lane uses are not sampled.
                const M mine = hn::RebindMask(d, hn::Eq(texture, hn::Set(di, static_cast<int32_t>(k))));
                if (!hn::AllFalse(d, mine))
                    surface = select(mine, textureColour(d, textures[k], mine, u, v), surface);
            }
        }
        store(d, surface, out.sx, out.sy, out.sz, i);
        hn::StoreU(gather(c.reflectivity), d, out.reflectivity + i);
        const M isLit = hn::RebindMask(d, hn::Ne(gather(c.lit), none));
        // Unlit hits keep their surface colour; a miss (row 0) is black.
        store(d,
              Vec3{hn::IfThenZeroElse(isLit, surface.x), hn::IfThenZeroElse(isLit, surface.y),
                   hn::IfThenZeroElse(isLit, surface.z)},
              out.sumX, out.sumY, out.sumZ, i);

        // The lit lanes, packed in order (a whole vector is written at m; the rest is overwritten
        // by the next one or is padding).
        const M take = hn::And(isLit, hn::FirstN(d, static_cast<size_t>(count - i)));
        if (hn::AllFalse(d, take))
            continue;
        const auto pack = [&](V value, float* to)
        {
            // Compress moves the chosen lanes to the front: of a, b, c, d with b unlit it writes
            // a, c, d, and m grows by 3. m is at most i, so the write stays within the room the
            // input vector at i needs too.
            hn::StoreU(hn::Compress(value, take), d, to + m);
        };
        const hn::Mask<DI> takeI = hn::RebindMask(di, take);
        pack(hn::LoadU(d, at.px + i), lit.px);
        pack(hn::LoadU(d, at.py + i), lit.py);
        pack(hn::LoadU(d, at.pz + i), lit.pz);
        pack(hn::LoadU(d, at.nx + i), lit.nx);
        pack(hn::LoadU(d, at.ny + i), lit.ny);
        pack(hn::LoadU(d, at.nz + i), lit.nz);
        pack(surface.x, lit.sx);
        pack(surface.y, lit.sy);
        pack(surface.z, lit.sz);
        pack(hn::LoadU(d, at.ex + i), lit.ex);
        pack(hn::LoadU(d, at.ey + i), lit.ey);
        pack(hn::LoadU(d, at.ez + i), lit.ez);
        pack(gather(c.specularRed), lit.hx);
        pack(gather(c.specularGreen), lit.hy);
        pack(gather(c.specularBlue), lit.hz);
        pack(gather(c.ambient), lit.ambient);
        pack(gather(c.specular), lit.specular);
        pack(gather(c.shininess), lit.shininess);
        // The primitive's number goes along, because Shadowed needs it to leave the shaded
        // primitive out.
        hn::StoreU(hn::Compress(hit, takeI), di, lit.shaded + m);
        // Iota counts up from i, so each packed entry records the lane it came from.
        hn::StoreU(hn::Compress(hn::Iota(di, i), takeI), di, litLane + m);
        m += static_cast<int32_t>(hn::CountTrue(d, take));
    }
    // Clears the sums that ShadeLightEnd adds to, in whole vectors so that its loads past m also
    // find zeros.
    for (int32_t j = 0; j < m; j += n)
    {
        hn::StoreU(hn::Zero(d), d, lit.sumX + j);
        hn::StoreU(hn::Zero(d), d, lit.sumY + j);
        hn::StoreU(hn::Zero(d), d, lit.sumZ + j);
    }
    return m;
}

// --- camera rays ---

bool CameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz)
{
#if !HWY_HAVE_FLOAT64
    (void)u, (void)v, (void)x, (void)y, (void)count, (void)camera, (void)dx, (void)dy, (void)dz;
    // None of the outputs has been written at this point; false tells the caller to work the
    // directions out another way.
    return false; // no double-precision lanes here (wasm's 128-bit lanes in this Highway)
#else
    // Work is done in doubles, so there are half as many lanes as in the float kernels; the other
    // tags give narrower or equally wide vectors with the same number of lanes.
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const hn::Rebind<int32_t, decltype(dd)> di;
    const hn::Rebind<int64_t, decltype(dd)> dl;
    const int32_t n = static_cast<int32_t>(hn::Lanes(dd));
    const auto one = hn::Set(dd, 1.0);
    const auto directions = [&](const int32_t* xs, const int32_t* ys, float* ox, float* oy, float* oz)
    {
        // u is a table indexed by column and v one indexed by row. The indices are widened to 64
        // bits because a gather of doubles takes indices of the same width.
        const auto pu = hn::GatherIndex(dd, u, hn::PromoteTo(dl, hn::LoadU(di, xs)));
        const auto pv = hn::GatherIndex(dd, v, hn::PromoteTo(dl, hn::LoadU(di, ys)));
        // The view plane is at distance 1, hence the added one. The length is rounded to float and
        // widened again before the divisions; without that step the last bits would change. For pu
        // = 0.75 and pv = 0 it is 1.25 and the direction (0.6, 0, 0.8).
        const auto length =
            hn::PromoteTo(dd, hn::DemoteTo(df, hn::Sqrt(hn::Add(hn::Add(hn::Mul(pu, pu), hn::Mul(pv, pv)), one))));
        const auto lx = hn::DemoteTo(df, hn::Div(pu, length));
        const auto ly = hn::DemoteTo(df, hn::Div(pv, length));
        const auto lz = hn::DemoteTo(df, hn::Div(one, length));
        // One row of the camera matrix times the direction, in floats and added from left to right
        // as in transform.
        const auto row = [&](const float* m)
        {
            return hn::Add(hn::Add(hn::Mul(hn::Set(df, m[0]), lx), hn::Mul(hn::Set(df, m[1]), ly)),
                           hn::Mul(hn::Set(df, m[2]), lz));
        };
        hn::StoreU(row(camera), df, ox);
        hn::StoreU(row(camera + 3), df, oy);
        hn::StoreU(row(camera + 6), df, oz);
    };
    int32_t i = 0;
    // Full vectors only: unlike the kernels above, this one neither reads nor writes beyond count,
    // so its arrays need no padding.
    for (; i + n <= count; i += n)
        directions(x + i, y + i, dx + i, dy + i, dz + i);
    if (i == count)
        return true;
    // The last few through a vector's worth of room (point (0, 0) in the unused lanes).
    alignas(64) int32_t xs[kMaxLanes] = {}, ys[kMaxLanes] = {};
    // Sized for the widest vector, since the last call writes all its lanes even when few are
    // wanted.
    alignas(64) float ox[kMaxLanes], oy[kMaxLanes], oz[kMaxLanes];
    for (int32_t j = 0; i + j < count; ++j)
    {
        xs[j] = x[i + j];
        ys[j] = y[i + j];
    }
    directions(xs, ys, ox, oy, oz);
    // Copies back just the lanes that belong to real points.
    for (int32_t j = 0; i + j < count; ++j)
    {
        dx[i + j] = ox[j];
        dy[i + j] = oy[j];
        dz[i + j] = oz[j];
    }
    return true;
#endif
}

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
// Ends the region with target-specific code generation; the dispatching functions below are
// compiled for the baseline.
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PacketKernels
{

// Each HWY_EXPORT builds a table with the kernel's copy for every target. The tables may exist
// only once, which is why they stand under HWY_ONCE, and each must come before the dispatch that
// uses it.
HWY_EXPORT(NearestFromEye);
HWY_EXPORT(Shadowed);
HWY_EXPORT(NearestFrom);
HWY_EXPORT(LightDirections);
HWY_EXPORT(ShadeLightBegin);
HWY_EXPORT(ShadeLightEnd);
HWY_EXPORT(Surfaces);
HWY_EXPORT(Mirrors);
HWY_EXPORT(TextureColours);
HWY_EXPORT(Materials);
HWY_EXPORT(CameraDirections);

// HWY_DYNAMIC_DISPATCH picks the best copy the processor supports while the program runs. The
// result depends on that target: false where it has no double lanes.
bool cameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz)
{
    return HWY_DYNAMIC_DISPATCH(CameraDirections)(u, v, x, y, count, camera, dx, dy, dz);
}

void textureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue)
{
    HWY_DYNAMIC_DISPATCH(TextureColours)(texture, u, v, count, red, green, blue);
}

int32_t materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane)
{
    return HWY_DYNAMIC_DISPATCH(Materials)(world, hitIndex, at, count, out, lit, litLane);
}

// With fromEye true, ox, oy and oz are still read for the hit points, so they must be filled even
// though all are the same.
void surfaces(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const int32_t* hitIndex, const float* hitT, int32_t count, bool fromEye,
              SurfaceLanes& out)
{
    HWY_DYNAMIC_DISPATCH(Surfaces)(world, ox, oy, oz, dx, dy, dz, hitIndex, hitT, count, fromEye, out);
}

void mirrors(SurfaceLanes& lanes, int32_t count, float offset)
{
    HWY_DYNAMIC_DISPATCH(Mirrors)(lanes, count, offset);
}

// Order for each light: lightDirections, shadowed, shadeLightBegin, the powers, then
// shadeLightEnd. Each step reads lanes that an earlier one wrote.
void lightDirections(LitLanes& lanes, int32_t count, float lightX, float lightY, float lightZ)
{
    HWY_DYNAMIC_DISPATCH(LightDirections)(lanes, count, lightX, lightY, lightZ);
}

void shadeLightBegin(LitLanes& lanes, int32_t count, float intensity)
{
    HWY_DYNAMIC_DISPATCH(ShadeLightBegin)(lanes, count, intensity);
}

void shadeLightEnd(LitLanes& lanes, int32_t count, float red, float green, float blue, float intensity,
                   float attenuation)
{
    HWY_DYNAMIC_DISPATCH(ShadeLightEnd)(lanes, count, red, green, blue, intensity, attenuation);
}
HWY_EXPORT(TargetName);

void nearestFromEye(const PacketWorld& world, const float* dx, const float* dy, const float* dz, int32_t count,
                    int32_t* hitIndex, float* hitT)
{
    HWY_DYNAMIC_DISPATCH(NearestFromEye)(world, dx, dy, dz, count, hitIndex, hitT);
}

void nearestFrom(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
                 const float* dy, const float* dz, int32_t count, int32_t* hitIndex, float* hitT)
{
    HWY_DYNAMIC_DISPATCH(NearestFrom)(world, ox, oy, oz, dx, dy, dz, count, hitIndex, hitT);
}

// shadowed is written in whole vectors, so it needs the same padding as the inputs.
void shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const float* distanceSq, const int32_t* shaded, int32_t count,
              int32_t* shadowed)
{
    HWY_DYNAMIC_DISPATCH(Shadowed)(world, ox, oy, oz, dx, dy, dz, distanceSq, shaded, count, shadowed);
}

// Goes through the same dispatch as the kernels, so it names the instruction set they run with.
const char* targetName()
{
    return HWY_DYNAMIC_DISPATCH(TargetName)();
}

} // namespace PacketKernels
#endif
