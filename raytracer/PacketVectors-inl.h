// The vector lanes every packet kernel computes with, per instruction set: a float vector
// type, three of them as a point or direction, the 3 x 3 matrix products and loads and
// stores of such triples. Included inside the kernels' foreach_target files.
#if defined(QUORVINAL_RAYTRACER_PACKET_VECTORS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUORVINAL_RAYTRACER_PACKET_VECTORS_INL_H_
#undef QUORVINAL_RAYTRACER_PACKET_VECTORS_INL_H_
#else
#define QUORVINAL_RAYTRACER_PACKET_VECTORS_INL_H_
#endif

#include "hwy/highway.h"

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<float>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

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
    return hn::Add(hn::Add(hn::Mul(hn::Set(d, m[3]), v.x), hn::Mul(hn::Set(d, m[4]), v.y)),
                   hn::Mul(hn::Set(d, m[5]), v.z));
}

HWY_INLINE Vec3 toLocal(D d, const float* inverse, const float* position, const Vec3& p)
{
    Vec3 rel;
    rel.x = hn::Sub(p.x, hn::Set(d, position[0]));
    rel.y = hn::Sub(p.y, hn::Set(d, position[1]));
    rel.z = hn::Sub(p.z, hn::Set(d, position[2]));
    return transform(d, inverse, rel);
}

HWY_INLINE V dot(const Vec3& a, const Vec3& b)
{
    return hn::Add(hn::Add(hn::Mul(a.x, b.x), hn::Mul(a.y, b.y)), hn::Mul(a.z, b.z));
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

HWY_INLINE Vec3 load(D d, const float* x, const float* y, const float* z, int32_t i)
{
    return Vec3{hn::LoadU(d, x + i), hn::LoadU(d, y + i), hn::LoadU(d, z + i)};
}

HWY_INLINE void store(D d, const Vec3& v, float* x, float* y, float* z, int32_t i)
{
    hn::StoreU(v.x, d, x + i);
    hn::StoreU(v.y, d, y + i);
    hn::StoreU(v.z, d, z + i);
}

using DI = hn::RebindToSigned<D>;
using VI = hn::Vec<DI>;

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
HWY_AFTER_NAMESPACE();

#endif
