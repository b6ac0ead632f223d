// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for the raytracer, so no multiply-add is fused and every lane
// rounds exactly like the scalar code.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raytracer/PacketIntersection.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"
#include "raytracer/PacketIntersection.h"
#include "raytracer/PacketVectors-inl.h"
#include "raytracer/PacketWorld.h"

#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

// Sphere::nearerRoot.
HWY_INLINE M nearerRoot(D d, V b, V c4, V& t)
{
    const V half = hn::Set(d, 0.5f);
    const V disc = hn::Sub(hn::Mul(b, b), c4);
    const M negative = hn::Lt(disc, hn::Zero(d));
    // Every ray passes the sphere by: no root to take.
    if (hn::AllTrue(d, negative))
    {
        t = hn::Zero(d);
        return hn::Not(negative);
    }
    const M zero = hn::Eq(disc, hn::Zero(d));
    const V minusB = hn::Neg(b);
    const V root = hn::Sqrt(disc);
    const V t1 = hn::Mul(hn::Sub(root, b), half);
    const V t2 = hn::Mul(hn::Sub(minusB, root), half);
    const V nearer = hn::IfThenElse(hn::Lt(t1, t2), t1, t2);
    t = hn::IfThenElse(zero, hn::Mul(minusB, half), nearer);
    return hn::AndNot(negative, hn::Ge(t, hn::Zero(d)));
}

// In the lanes that hit at t, primitive `index` becomes the nearest hit when it is the first
// or nearer than the one kept (the scalar tracer's rule: the first of equal hits stays).
HWY_INLINE void keepNearer(D d, M hit, V t, float index, M& found, V& best, V& bestIndex)
{
    const M take = hn::And(hit, hn::Or(hn::Not(found), hn::Lt(t, best)));
    found = hn::Or(found, hit);
    best = hn::IfThenElse(take, t, best);
    bestIndex = hn::IfThenElse(take, hn::Set(d, index), bestIndex);
}

// In the lanes hit ahead at t, nearer than the light (t squared below limit), by another
// primitive than the one shaded (self), primitive `index` blocks the light.
HWY_INLINE void block(D d, M ahead, V t, V limit, V self, int32_t index, M& blocked)
{
    const M hit = hn::And(ahead, hn::Lt(hn::Mul(t, t), limit));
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
    const V a = hn::Add(hn::Mul(dir.x, dir.x), hn::Mul(dir.y, dir.y));
    M alive = hn::Not(hn::Eq(a, zeroV));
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
    const V tMid = hn::Div(hn::Neg(hn::Add(hn::Mul(o.x, dir.x), hn::Mul(o.y, dir.y))), a);
    const V half = hn::Div(hn::Sqrt(hn::Sub(r2, hh)), s);
    const V tNear = hn::Sub(tMid, half);
    const V tFar = hn::Add(tMid, half);
    const V t = hn::IfThenElse(hn::Lt(tNear, tFar), tNear, tFar);
    const V z = hn::Add(o.z, hn::Mul(dir.z, t));
    const M side = hn::And(hn::Lt(zMin, z), hn::Lt(z, zMax));
    const M sideHit = hn::Ge(t, zeroV);
    const V plus = hn::Set(d, 1.0f);
    // Every lane that meets it meets the side: the caps do not matter.
    if (hn::AllFalse(d, hn::AndNot(side, alive)))
    {
        tOut = t;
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
    const M oneHit = hn::AndNot(hn::Lt(tOne, zeroV), hn::Lt(hn::Add(hn::Mul(pxOne, pxOne), hn::Mul(pyOne, pyOne)), r2));
    // Both caps ahead: the nearer one the ray passes inside.
    const V txX = hn::Add(o.x, hn::Mul(dir.x, tTop));
    const V txY = hn::Add(o.y, hn::Mul(dir.y, tTop));
    const V bxX = hn::Add(o.x, hn::Mul(dir.x, tBot));
    const V bxY = hn::Add(o.y, hn::Mul(dir.y, tBot));
    const M topInside = hn::Lt(hn::Add(hn::Mul(txX, txX), hn::Mul(txY, txY)), r2);
    const M botInside = hn::Lt(hn::Add(hn::Mul(bxX, bxX), hn::Mul(bxY, bxY)), r2);
    const M bothHit = hn::Or(topInside, botInside);
    const M takeTop = hn::And(topInside, hn::Or(hn::Not(botInside), hn::Lt(tTop, tBot)));
    const V tBoth = hn::IfThenElse(takeTop, tTop, tBot);

    const M oneAhead = hn::Or(topBehind, botBehind);
    const M capHit = hn::Or(hn::And(oneAhead, oneHit), hn::AndNot(oneAhead, bothHit));
    const V tCap = hn::IfThenElse(oneAhead, tOne, tBoth);
    tOut = hn::IfThenElse(side, t, tCap);
    capOut = hn::Not(side);
    const V minus = hn::Set(d, -1.0f);
    capSignOut =
        hn::IfThenElse(topBehind, plus, hn::IfThenElse(botBehind, minus, hn::IfThenElse(takeTop, minus, plus)));
    return hn::And(alive, hn::Or(hn::And(side, sideHit), hn::AndNot(side, capHit)));
}

// The hit and its distance only.
HWY_INLINE M cylinderLocal(D d, const PacketWorld::CylinderData& c, const Vec3& o, const Vec3& dir, V& tOut)
{
    M cap;
    V capSign;
    return cylinderLocal(d, c, o, dir, tOut, cap, capSign);
}

// Rays from the prepared camera origin (the primitives' setRayOrigin point): where each
// primitive is met, from the values prepared for that origin, as the scalar tracer's camera
// rays do.
struct EyeRays
{
    Vec3 ray;

    HWY_INLINE M meets(D d, const PacketWorld::SphereData& s, V& t) const
    {
        const Vec3 local = transform(d, s.inverse, ray);
        return nearerRoot(d, dot(local, broadcast(d, s.prepLinear)), hn::Set(d, s.prepConstant), t);
    }
    HWY_INLINE M meets(D d, const PacketWorld::PlaneData& p, V& t) const
    {
        const V localY = transformY(d, p.inverse, ray);
        t = hn::Div(hn::Set(d, p.prepHeight), localY);
        return hn::Not(hn::Or(hn::Eq(localY, hn::Zero(d)), hn::Lt(t, hn::Zero(d))));
    }
    HWY_INLINE M meets(D d, const PacketWorld::CylinderData& c, V& t) const
    {
        const Vec3 local = transform(d, c.inverse, ray);
        return cylinderLocal(d, c, broadcast(d, c.prepOrigin), local, t);
    }
};

// Rays from their own origins, as findNearest and isShadowed test rays that are not camera
// rays.
struct OwnRays
{
    Vec3 origin, ray;
    V originSq; // dot(origin, origin)

    OwnRays(D, const Vec3& from, const Vec3& along) : origin(from), ray(along), originSq(dot(from, from)) {}

    // Whether every ray's line passes the sphere's centre so far beyond its radius that its own
    // test (the same geometry in its local frame) cannot find a root: the squared distance
    // exceeds the squared radius by a thousandth of the squares of every size involved, far
    // more than either computation's rounding. (Lanes with NaN are never passed by.)
    HWY_INLINE M passesBy(D d, const PacketWorld::SphereData& s) const
    {
        const Vec3 toCentre{hn::Sub(hn::Set(d, s.worldCentre[0]), origin.x),
                            hn::Sub(hn::Set(d, s.worldCentre[1]), origin.y),
                            hn::Sub(hn::Set(d, s.worldCentre[2]), origin.z)};
        const V along = dot(toCentre, ray);
        const V distanceSq = dot(toCentre, toCentre);
        const V apart = hn::Sub(hn::Sub(distanceSq, hn::Mul(along, along)), hn::Set(d, s.radiusSq));
        const V slack = hn::Mul(hn::Add(hn::Add(distanceSq, originSq), hn::Set(d, s.roundingScale)), hn::Set(d, 1e-3f));
        return hn::Gt(apart, slack);
    }

    HWY_INLINE M meets(D d, const PacketWorld::SphereData& s, V& t) const
    {
        const Vec3 o = toLocal(d, s.inverse, s.position, origin);
        const Vec3 local = transform(d, s.inverse, ray);
        const Vec3 l{hn::Sub(o.x, hn::Set(d, s.centre[0])), hn::Sub(o.y, hn::Set(d, s.centre[1])),
                     hn::Sub(o.z, hn::Set(d, s.centre[2]))};
        const V b = hn::Mul(hn::Set(d, 2.0f), dot(l, local));
        const V c4 = hn::Mul(hn::Sub(dot(l, l), hn::Set(d, s.radiusSq)), hn::Set(d, 4.0f));
        return nearerRoot(d, b, c4, t);
    }
    HWY_INLINE M meets(D d, const PacketWorld::PlaneData& p, V& t) const
    {
        const V localY = transformY(d, p.inverse, ray);
        const V originY =
            transformY(d, p.inverse,
                       Vec3{hn::Sub(origin.x, hn::Set(d, p.position[0])), hn::Sub(origin.y, hn::Set(d, p.position[1])),
                            hn::Sub(origin.z, hn::Set(d, p.position[2]))});
        t = hn::Div(hn::Neg(originY), localY);
        return hn::Not(hn::Or(hn::Eq(localY, hn::Zero(d)), hn::Lt(t, hn::Zero(d))));
    }
    HWY_INLINE M meets(D d, const PacketWorld::CylinderData& c, V& t) const
    {
        const Vec3 o = toLocal(d, c.inverse, c.position, origin);
        const Vec3 local = transform(d, c.inverse, ray);
        return cylinderLocal(d, c, o, local, t);
    }
};

// The nearest hit of every vector of rays raysAt(i) gives (EyeRays or OwnRays), over the
// primitives in the PacketWorld's order: its index (-1 for none) and distance.
template <class RaysAt>
HWY_INLINE void nearest(const PacketWorld& world, int32_t count, const RaysAt& raysAt, int32_t* hitIndex, float* hitT)
{
    const D d;
    const DI di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    for (int32_t i = 0; i < count; i += n)
    {
        const auto rays = raysAt(i);
        M found = hn::Lt(hn::Zero(d), hn::Zero(d)); // no lane yet
        V best = hn::Zero(d);
        V bestIndex = hn::Set(d, -1.0f);
        float index = 0.0f;
        const auto each = [&](const auto& primitives)
        {
            for (const auto& primitive : primitives)
            {
                V t = hn::Zero(d);
                const M hit = rays.meets(d, primitive, t);
                keepNearer(d, hit, t, index, found, best, bestIndex);
                index += 1.0f;
            }
        };
        each(world.spheres());
        each(world.planes());
        each(world.cylinders());
        hn::StoreU(hn::ConvertTo(di, bestIndex), di, hitIndex + i);
        hn::StoreU(best, d, hitT + i);
    }
}

void NearestFromEye(const PacketWorld& world, const float* dx, const float* dy, const float* dz, int32_t count,
                    int32_t* hitIndex, float* hitT)
{
    const D d;
    nearest(
        world, count, [&](int32_t i) { return EyeRays{load(d, dx, dy, dz, i)}; }, hitIndex, hitT);
}

void NearestFrom(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
                 const float* dy, const float* dz, int32_t count, int32_t* hitIndex, float* hitT)
{
    const D d;
    nearest(
        world, count, [&](int32_t i) { return OwnRays(d, load(d, ox, oy, oz, i), load(d, dx, dy, dz, i)); }, hitIndex,
        hitT);
}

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
            index += 1.0f;
            if (hn::AllFalse(d, mine))
                continue;
            // Sphere::localNormal, turned into the world; its x and y give the texture coordinates.
            const Vec3 p = toLocal(d, s.inverse, s.position, point);
            const V radius = hn::Set(d, s.radius);
            const Vec3 local{hn::Div(hn::Sub(p.x, hn::Set(d, s.centre[0])), radius),
                             hn::Div(hn::Sub(p.y, hn::Set(d, s.centre[1])), radius),
                             hn::Div(hn::Sub(p.z, hn::Set(d, s.centre[2])), radius)};
            normal = select(mine, transform(d, s.rotation, local), normal);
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
            const V tp = fromEye ? hn::Div(hn::Set(d, p.prepHeight), local.y) : hn::Div(hn::Neg(o.y), local.y);
            normal = select(mine, broadcast(d, p.normal), normal);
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
            cylinderLocal(d, c, o, local, tc, cap, capSign);
            const Vec3 p = toLocal(d, c.inverse, c.position, point);
            const V radius = hn::Set(d, c.radius);
            const V xr = hn::Div(p.x, radius);
            const V yr = hn::Div(p.y, radius);
            const Vec3 side{xr, yr, zeroV};
            const Vec3 capNormal{zeroV, zeroV, hn::Neg(capSign)};
            normal = select(mine, transform(d, c.rotation, select(cap, capNormal, side)), normal);
            u = hn::IfThenElse(mine, hn::IfThenElse(cap, hn::Add(xr, half), p.x), u);
            v = hn::IfThenElse(mine, hn::IfThenElse(cap, hn::Add(yr, half), p.z), v);
        }
        store(d, normal, out.nx, out.ny, out.nz, i);
        hn::StoreU(u, d, out.u + i);
        hn::StoreU(v, d, out.v + i);
    }
}

void Shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const float* distanceSq, const int32_t* shaded, int32_t count,
              int32_t* shadowed)
{
    const D d;
    const DI di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V zeroV = hn::Zero(d);
    const int32_t sphereBase = 0;
    const int32_t planeBase = static_cast<int32_t>(world.spheres().size());
    const int32_t cylinderBase = planeBase + static_cast<int32_t>(world.planes().size());
    for (int32_t i = 0; i < count; i += n)
    {
        const OwnRays rays(d, load(d, ox, oy, oz, i), load(d, dx, dy, dz, i));
        const V limit = hn::LoadU(d, distanceSq + i);
        const V self = hn::ConvertTo(d, hn::LoadU(di, shaded + i));
        M blocked = hn::Lt(zeroV, zeroV);
        // Planes, spheres, cylinders, as isShadowed tries them; the answer does not depend on it.
        const auto each = [&](const auto& primitives, int32_t base)
        {
            for (size_t k = 0; k < primitives.size() && !hn::AllTrue(d, blocked); ++k)
            {
                if (!primitives[k].castsShadow)
                    continue;
                // Lanes already blocked stay so: only the others need the test.
                if constexpr (std::is_same_v<std::decay_t<decltype(primitives[k])>, PacketWorld::SphereData>)
                    if (hn::AllTrue(d, hn::Or(blocked, rays.passesBy(d, primitives[k]))))
                        continue;
                V t = zeroV;
                const M ahead = rays.meets(d, primitives[k], t); // sets t: not an argument beside a use of t
                block(d, ahead, t, limit, self, base + static_cast<int32_t>(k), blocked);
            }
        };
        each(world.planes(), planeBase);
        each(world.spheres(), sphereBase);
        each(world.cylinders(), cylinderBase);
        hn::StoreU(hn::ConvertTo(di, hn::IfThenElseZero(blocked, hn::Set(d, 1.0f))), di, shadowed + i);
    }
}

const char* TargetName()
{
    return hwy::TargetName(HWY_TARGET);
}

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PacketKernels
{

HWY_EXPORT(NearestFromEye);
HWY_EXPORT(NearestFrom);
HWY_EXPORT(Shadowed);
HWY_EXPORT(Surfaces);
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

void shadowed(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const float* distanceSq, const int32_t* shaded, int32_t count,
              int32_t* shadowed)
{
    HWY_DYNAMIC_DISPATCH(Shadowed)(world, ox, oy, oz, dx, dy, dz, distanceSq, shaded, count, shadowed);
}

void surfaces(const PacketWorld& world, const float* ox, const float* oy, const float* oz, const float* dx,
              const float* dy, const float* dz, const int32_t* hitIndex, const float* hitT, int32_t count, bool fromEye,
              SurfaceLanes& out)
{
    HWY_DYNAMIC_DISPATCH(Surfaces)(world, ox, oy, oz, dx, dy, dz, hitIndex, hitT, count, fromEye, out);
}

const char* targetName()
{
    return HWY_DYNAMIC_DISPATCH(TargetName)();
}
} // namespace PacketKernels
#endif
