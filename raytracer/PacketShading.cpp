// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for the raytracer, so no multiply-add is fused and every lane
// rounds exactly like the scalar code.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once more for each instruction set it builds, so
// the path must name this very file. Everything down to HWY_AFTER_NAMESPACE is compiled in each
// pass, in a namespace of its own, while the part under HWY_ONCE is compiled a single time.
#define HWY_TARGET_INCLUDE "raytracer/PacketShading.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"
#include "raytracer/PacketShading.h"
#include "raytracer/PacketTexture-inl.h"
#include "raytracer/PacketVectors-inl.h"
#include "raytracer/PacketWorld.h"

#include <type_traits>
#include <vector>

// Functions between this and HWY_AFTER_NAMESPACE are compiled with the current target's
// instructions enabled; a kernel moved outside the pair could not use its vector operations.
HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

// Reflects the direction to the eye about the normal, r = 2(n.e)n - e. For n = (0, 1, 0) and e =
// (0.6, 0.8, 0), k is 1.6 and r is (-0.6, 0.8, 0).
void Mirrors(SurfaceLanes& l, int32_t count, float offset)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const V two = hn::Set(d, 2.0f);
    const V offsetV = hn::Set(d, offset);
    // Steps by whole vectors, so the last one may read and write past count. That stays inside the
    // arrays while count is at most kLitCapacity, as 64 is a multiple of 4, 8 and 16 lanes.
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 normal = load(d, l.nx, l.ny, l.nz, i);
        const Vec3 toEye = load(d, l.ex, l.ey, l.ez, i);
        const Vec3 point = load(d, l.px, l.py, l.pz, i);
        // The factor 2 goes into the cosine before the normal is scaled. Another grouping could
        // round differently and break the bit-for-bit match with the scalar tracer.
        const V k = hn::Mul(two, dot(normal, toEye));
        const Vec3 r{hn::Sub(hn::Mul(normal.x, k), toEye.x), hn::Sub(hn::Mul(normal.y, k), toEye.y),
                     hn::Sub(hn::Mul(normal.z, k), toEye.z)};
        store(d, r, l.rx, l.ry, l.rz, i);
        store(d,
              Vec3{hn::Add(point.x, hn::Mul(r.x, offsetV)), hn::Add(point.y, hn::Mul(r.y, offsetV)),
                   hn::Add(point.z, hn::Mul(r.z, offsetV))},
              l.qx, l.qy, l.qz, i);
    }
}

// The lanes of a mask, first to last, in the leading lanes of a vector (the rest meaningless):
// Compress, which has an instruction of its own on the widest vectors. Up to 8 lanes it is a
// permutation looked up once per mask for every vector packed with it (Compress would build
// it for each vector, from a table copied onto the stack every time).
// For every mask of up to 8 lanes, its lanes first to last, then zeros.
struct LaneOrders
{
    uint8_t lanes[256][8];
};
// Bit 0 of the mask stands for lane 0. Mask 37 (binary 100101) gives 0, 2, 5, then five zeros.
constexpr LaneOrders laneOrders()
{
    // The zeroed tail matters: unused entries are still turned into table indices, and 0 is a
    // valid lane at every vector width.
    LaneOrders o{};
    for (int32_t bits = 0; bits < 256; ++bits)
    {
        int32_t k = 0;
        for (int32_t lane = 0; lane < 8; ++lane)
            if ((bits >> lane) & 1)
                o.lanes[bits][k++] = static_cast<uint8_t>(lane);
    }
    return o;
}
// Worked out at compile time, so a lookup costs one small load.
constexpr LaneOrders kLaneOrders = laneOrders();

// Built once per mask, then applied to each vector packed with it, so that every packed array gets
// the same lanes in the same order.
struct LanesTaken
{
    // The lookup table is indexed by one byte, which holds the mask of at most 8 lanes. Wider
    // vectors take the Compress branch.
    static constexpr bool kPermuted = HWY_LANES(float) <= 8;
    using Order = decltype(hn::SetTableIndices(D(), static_cast<const int32_t*>(nullptr)));
    using OrderI = decltype(hn::SetTableIndices(DI(), static_cast<const int32_t*>(nullptr)));

    M mask;
    int32_t count;
    // Set only where kPermuted holds; the Compress branch works from mask instead. Float and
    // integer lookups each have their own index type.
    Order order{};
    OrderI orderI{};

    LanesTaken(D d, M take) : mask(take), count(static_cast<int32_t>(hn::CountTrue(d, take)))
    {
        if constexpr (kPermuted)
        {
            const DI di;
            // StoreMaskBits asks for 8 writable bytes, though only the first is used here.
            uint8_t bits[8] = {};
            hn::StoreMaskBits(d, take, bits);
            // Loads as many bytes as the vector has lanes and widens each to 32 bits. With 4 lanes
            // the mask is below 16, so its order fits in the first 4 entries.
            const VI lanes = hn::PromoteTo(di, hn::LoadU(hn::Rebind<uint8_t, DI>(), kLaneOrders.lanes[bits[0]]));
            order = hn::IndicesFromVec(d, lanes);
            orderI = hn::IndicesFromVec(di, lanes);
        }
    }
    HWY_INLINE V packed(D, V v) const
    {
        if constexpr (kPermuted)
            return hn::TableLookupLanes(v, order);
        else
            return hn::Compress(v, mask);
    }
    HWY_INLINE VI packed(DI, VI v) const
    {
        if constexpr (kPermuted)
            return hn::TableLookupLanes(v, orderI);
        else
            return hn::Compress(v, hn::RebindMask(DI(), mask));
    }
};

// Looks up each hit's material, works out its colour and starting sum, then appends the lit lanes
// to lit. The material columns are indexed by primitive number plus one, with row 0 standing for a
// miss.
int32_t Materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane)
{
    const D d;
    const DI di;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    const PacketWorld::MaterialColumns& c = world.materials();
    const std::vector<PacketWorld::TextureData>& textures = world.textures();
    const VI none = hn::Zero(di);
    // The largest valid row: primitive numbers run to primitiveCount - 1 and rows are one higher.
    const VI last = hn::Set(di, world.primitiveCount());
    const VI laneNumbers = hn::Iota(di, 0); // made once: Iota goes through memory
    int32_t m = 0;
    for (int32_t i = 0; i < count; i += n)
    {
        const VI hit = hn::LoadU(di, hitIndex + i);
        // A miss (-1) becomes row 0 and primitive 4 becomes row 5. Clamping also keeps padding
        // lanes, whose hit index may be anything, from reading outside the columns.
        const VI row = hn::Min(hn::Max(hn::Add(hit, hn::Set(di, 1)), none), last);
        // Neighbouring rays mostly meet one primitive: then its fields are broadcast.
        const int32_t firstRow = hn::GetLane(row);
        // Padding lanes are compared too, so a short last vector may gather even though its real
        // rays agree. The values are the same either way.
        const bool oneRow = hn::AllTrue(di, hn::Eq(row, hn::Set(di, firstRow)));
        // Picks the float or integer form from the column's element type, so one lambda serves
        // both kinds of column.
        const auto gather = [&](const auto& column)
        {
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
            // Samples each texture at most once per vector, and only if some lane uses it. A lane
            // whose texture number matches none keeps its plain material colour.
            for (size_t k = 0; k < textures.size(); ++k)
            {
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
        // Leaves m where it is and saves the packing and the remaining gathers.
        if (hn::AllFalse(d, take))
            continue;
        const LanesTaken taken(d, take);
        const auto pack = [&](V value, float* to)
        {
            // Writing a whole vector at m stays in bounds: each earlier step added at most n
            // lanes, so m <= i and the write ends no later than i + n. The litLane array needs the
            // same rounded-up room.
            hn::StoreU(taken.packed(d, value), d, to + m);
        };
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
        // Stores the primitive number itself, not the row, because the shadow test compares it
        // with primitive numbers.
        hn::StoreU(taken.packed(di, hit), di, lit.shaded + m);
        // Records the ray's place in the whole chunk: lit lanes 1 and 3 of the vector at i = 8
        // give 9 and 11.
        hn::StoreU(taken.packed(di, hn::Add(laneNumbers, hn::Set(di, i))), di, litLane + m);
        // Advances by the lit lanes only, so the next vector overwrites the meaningless tail.
        // After 5 lit lanes out of 8, the next write starts at 5.
        m += taken.count;
    }
    // ShadeLightEnd adds to these sums light by light, so they must start at zero.
    for (int32_t j = 0; j < m; j += n)
    {
        hn::StoreU(hn::Zero(d), d, lit.sumX + j);
        hn::StoreU(hn::Zero(d), d, lit.sumY + j);
        hn::StoreU(hn::Zero(d), d, lit.sumZ + j);
    }
    return m;
}

// Overwrites the per-light fields, so one light must be finished through ShadeLightEnd before this
// runs for the next.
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
        // Multiplies by one rounded reciprocal; dividing each component by the length could differ
        // in the last bit.
        const V inverse = hn::Div(one, hn::Sqrt(dSq));
        hn::StoreU(hn::Mul(toLight.x, inverse), d, l.lx + i);
        hn::StoreU(hn::Mul(toLight.y, inverse), d, l.ly + i);
        hn::StoreU(hn::Mul(toLight.z, inverse), d, l.lz + i);
        // Kept squared, as both the shadow test and the attenuation use it.
        hn::StoreU(dSq, d, l.distanceSq + i);
    }
}

// Needs the light's directions and the shadow answers in place. With surface 0.5, cosine 0.8,
// intensity 1 and ambient 0.1, lit becomes 0.4 + 0.05 = 0.45.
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
        // A surface facing away gets no diffuse light. The comparison is false for a NaN, which
        // therefore also becomes zero.
        const V diffuse = hn::Mul(hn::IfThenElse(hn::Gt(nl, zeroV), nl, zeroV), hn::Set(d, intensity));
        hn::StoreU(hn::Add(hn::Mul(surface.x, diffuse), hn::Mul(surface.x, ambient)), d, l.litX + i);
        hn::StoreU(hn::Add(hn::Mul(surface.y, diffuse), hn::Mul(surface.y, ambient)), d, l.litY + i);
        hn::StoreU(hn::Add(hn::Mul(surface.z, diffuse), hn::Mul(surface.z, ambient)), d, l.litZ + i);

        // The highlight uses the direction halfway between light and eye, and its cosine with the
        // normal.
        const Vec3 half{hn::Add(toLight.x, hn::LoadU(d, l.ex + i)), hn::Add(toLight.y, hn::LoadU(d, l.ey + i)),
                        hn::Add(toLight.z, hn::LoadU(d, l.ez + i))};
        const V halfSq = dot(half, half);
        const V inverse = hn::Div(one, hn::Sqrt(halfSq));
        const Vec3 unitHalf{hn::Mul(half.x, inverse), hn::Mul(half.y, inverse), hn::Mul(half.z, inverse)};
        const V nh = dot(normal, unitHalf);
        const M lit = hn::RebindMask(d, hn::Eq(hn::LoadU(di, l.shadowed + i), hn::Zero(di)));
        // When light and eye are exactly opposite, the half vector is zero and cannot be
        // normalised. The halfSq test then rules the highlight out, and base falls to 0 through
        // its own comparison.
        const M highlight = hn::And(hn::And(lit, hn::Gt(hn::LoadU(d, l.specular + i), zeroV)), hn::Gt(halfSq, zeroV));
        hn::StoreU(hn::IfThenElse(hn::Gt(nh, zeroV), nh, zeroV), d, l.base + i);
        // A true lane is stored with all bits set, which reads as -1, so test power against zero
        // and not for equality with 1.
        hn::StoreU(hn::VecFromMask(di, hn::RebindMask(di, highlight)), di, l.power + i);
    }
}

// Finishes the light begun by ShadeLightBegin, reading back its lit and power fields, so neither
// may change in between.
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
        // Selects instead of adding zero, so whatever powered holds in lanes without a highlight
        // never reaches the result.
        lit.x = hn::IfThenElse(highlight, hn::Add(lit.x, hn::Mul(hn::LoadU(d, l.hx + i), h)), lit.x);
        lit.y = hn::IfThenElse(highlight, hn::Add(lit.y, hn::Mul(hn::LoadU(d, l.hy + i), h)), lit.y);
        lit.z = hn::IfThenElse(highlight, hn::Add(lit.z, hn::Mul(hn::LoadU(d, l.hz + i), h)), lit.z);
        const M shadowed = hn::RebindMask(d, hn::Ne(hn::LoadU(di, l.shadowed + i), hn::Zero(di)));
        // A shadowed lane keeps only its ambient part, recomputed from the surface because lit
        // already includes the diffuse light. The ambient part is also coloured and attenuated,
        // and is added once for every light.
        Vec3 out{hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.x, ambient), lit.x), colour.x),
                 hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.y, ambient), lit.y), colour.y),
                 hn::Mul(hn::IfThenElse(shadowed, hn::Mul(surface.z, ambient), lit.z), colour.z)};
        // Zero or less means the light does not fade with distance.
        if (attenuation > 0.0f)
        {
            const V a = hn::Mul(hn::Set(d, attenuation), hn::LoadU(d, l.distanceSq + i));
            // Bounding the divisor below by 1 keeps near points from being brightened. With
            // attenuation 0.01, a squared distance of 400 gives 1/4, while 50 gives 0.5, raised to
            // 1, so no change.
            const V scale = hn::Div(one, hn::IfThenElse(hn::Gt(a, one), a, one));
            out.x = hn::Mul(out.x, scale);
            out.y = hn::Mul(out.y, scale);
            out.z = hn::Mul(out.z, scale);
        }
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumX + i), out.x), d, l.sumX + i);
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumY + i), out.y), d, l.sumY + i);
        hn::StoreU(hn::Add(hn::LoadU(d, l.sumZ + i), out.z), d, l.sumZ + i);
    }
}

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PacketKernels
{

// Each export builds a table of the kernel's versions, one per compiled instruction set, from
// which HWY_DYNAMIC_DISPATCH picks the one for the running processor. A new kernel needs an export
// here and a wrapper below.
HWY_EXPORT(Mirrors);
HWY_EXPORT(Materials);
HWY_EXPORT(LightDirections);
HWY_EXPORT(ShadeLightBegin);
HWY_EXPORT(ShadeLightEnd);

void mirrors(SurfaceLanes& lanes, int32_t count, float offset)
{
    HWY_DYNAMIC_DISPATCH(Mirrors)(lanes, count, offset);
}

int32_t materials(const PacketWorld& world, const int32_t* hitIndex, const SurfaceLanes& at, int32_t count,
                  MaterialLanes& out, LitLanes& lit, int32_t* litLane)
{
    return HWY_DYNAMIC_DISPATCH(Materials)(world, hitIndex, at, count, out, lit, litLane);
}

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
} // namespace PacketKernels
#endif
