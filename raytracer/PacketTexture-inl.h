// Texture::sample over vector lanes, per instruction set: checkers and images (nearest and
// bilinear) in whole-number arithmetic, whatever lies beyond it one lane at a time. Included
// inside the kernels' foreach_target files, after the vector lanes.
#if defined(QUORVINAL_RAYTRACER_PACKET_TEXTURE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUORVINAL_RAYTRACER_PACKET_TEXTURE_INL_H_
#undef QUORVINAL_RAYTRACER_PACKET_TEXTURE_INL_H_
#else
#define QUORVINAL_RAYTRACER_PACKET_TEXTURE_INL_H_
#endif

#include "hwy/highway.h"

#include <cstddef>
#include <cstdint>

#include "geometry/Texture.h"
#include "geometry/Vector3.h"
#include "raytracer/PacketLanes.h"
#include "raytracer/PacketVectors-inl.h"
#include "raytracer/PacketWorld.h"

HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

// Whole x in [0, 2^24] modulo p in [1, 2^16], given p's reciprocal: the quotient x times it
// gives is off by at most one, and the remainder is put back into [0, p).
HWY_INLINE VI wrapWhole(V x, VI p, V inverse)
{
    const DI di;
    const VI q = hn::ConvertTo(di, hn::Floor(hn::Mul(x, inverse)));
    VI r = hn::Sub(hn::ConvertTo(di, x), hn::Mul(q, p));
    r = hn::IfThenElse(hn::Lt(r, hn::Zero(di)), hn::Add(r, p), r);
    return hn::IfThenElse(hn::Lt(r, p), r, hn::Sub(r, p));
}

// |c| rounded to the nearest whole number, halves to even, as ImageTexture::wrapTexel rounds:
// below 2^23 adding and taking away 2^23 rounds, from there on every float is whole. Lanes
// from 2^24 on (and NaN) are out of range and give 0.
HWY_INLINE V roundedMagnitude(D d, V c, M& inRange)
{
    const V whole = hn::Set(d, 8388608.0f);
    const V magnitude = hn::Abs(c);
    const V rounded = hn::IfThenElse(hn::Lt(magnitude, whole), hn::Sub(hn::Add(magnitude, whole), whole), magnitude);
    inRange = hn::Le(rounded, hn::Set(d, 16777216.0f));
    return hn::IfThenElseZero(inRange, rounded);
}

// Vector3::setFromPacked of every lane's texel.
HWY_INLINE Vec3 unpacked(D d, VI texel)
{
    const DI di;
    const VI byte = hn::Set(di, 0xFF);
    const V k = hn::Set(d, 0.003921569f);
    return Vec3{hn::Mul(hn::ConvertTo(d, hn::And(texel, byte)), k),
                hn::Mul(hn::ConvertTo(d, hn::And(hn::ShiftRight<8>(texel), byte)), k),
                hn::Mul(hn::ConvertTo(d, hn::And(hn::ShiftRight<16>(texel), byte)), k)};
}

// The texel at whole (ui, vi), already wrapped into the image.
HWY_INLINE Vec3 texelAt(D d, const Texture::Sampling& s, VI ui, VI vi)
{
    const DI di;
    const VI index = hn::Add(ui, hn::Mul(vi, hn::Set(di, static_cast<int32_t>(s.width))));
    return unpacked(d, hn::GatherIndex(di, reinterpret_cast<const int32_t*>(s.texels), index));
}

// Texture::sample, one lane at a time, in the lanes of `which`.
HWY_INLINE Vec3 samplePerLane(D d, const Texture& texture, M which, V u, V v, const Vec3& colour)
{
    const DI di;
    alignas(64) float uu[kMaxLanes], vv[kMaxLanes], r[kMaxLanes], g[kMaxLanes], b[kMaxLanes];
    alignas(64) int32_t flag[kMaxLanes];
    hn::Store(u, d, uu);
    hn::Store(v, d, vv);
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
        colour = texelAt(d, s, wrapWhole(ru, width, inverseWidth), wrapWhole(rv, height, inverseHeight));
        if (s.kind == Kind::Bilinear)
        {
            // ImageTexture::sampleBilinear: the texels around (|u|, |v|), below 2^23.
            const V largest = hn::Set(d, 8388608.0f);
            const V uu = hn::Abs(u);
            const V vv = hn::Abs(v);
            const M blend = hn::And(hn::Lt(uu, largest), hn::Lt(vv, largest));
            const V fu = hn::IfThenElseZero(blend, hn::Floor(uu));
            const V fv = hn::IfThenElseZero(blend, hn::Floor(vv));
            const V a = hn::Sub(uu, fu);
            const V b = hn::Sub(vv, fv);
            const VI u0 = wrapWhole(fu, width, inverseWidth);
            const VI v0 = wrapWhole(fv, height, inverseHeight);
            const VI one = hn::Set(di, 1);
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
    const M outOfRange = hn::AndNot(inRange, which);
    if (!hn::AllFalse(d, outOfRange))
        colour = samplePerLane(d, *t.texture, outOfRange, u, v, colour);
    return colour;
}

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
HWY_AFTER_NAMESPACE();

#endif
