// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for the raytracer, so no multiply-add is fused and every lane
// rounds exactly like the scalar code.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raytracer/PacketCameraRays.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"
#include "raytracer/PacketCameraRays.h"
#include "raytracer/PacketLanes.h"

HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;

bool CameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz)
{
#if !HWY_HAVE_FLOAT64
    (void)u, (void)v, (void)x, (void)y, (void)count, (void)camera, (void)dx, (void)dy, (void)dz;
    return false; // no double-precision lanes here (wasm's 128-bit lanes in this Highway)
#else
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const hn::Rebind<int32_t, decltype(dd)> di;
    const hn::Rebind<int64_t, decltype(dd)> dl;
    const int32_t n = static_cast<int32_t>(hn::Lanes(dd));
    const auto one = hn::Set(dd, 1.0);
    const auto directions = [&](const int32_t* xs, const int32_t* ys, float* ox, float* oy, float* oz)
    {
        const auto pu = hn::GatherIndex(dd, u, hn::PromoteTo(dl, hn::LoadU(di, xs)));
        const auto pv = hn::GatherIndex(dd, v, hn::PromoteTo(dl, hn::LoadU(di, ys)));
        const auto length =
            hn::PromoteTo(dd, hn::DemoteTo(df, hn::Sqrt(hn::Add(hn::Add(hn::Mul(pu, pu), hn::Mul(pv, pv)), one))));
        const auto lx = hn::DemoteTo(df, hn::Div(pu, length));
        const auto ly = hn::DemoteTo(df, hn::Div(pv, length));
        const auto lz = hn::DemoteTo(df, hn::Div(one, length));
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
    for (; i + n <= count; i += n)
        directions(x + i, y + i, dx + i, dy + i, dz + i);
    if (i == count)
        return true;
    // The last few through a vector's worth of room (point (0, 0) in the unused lanes).
    alignas(64) int32_t xs[kMaxLanes] = {}, ys[kMaxLanes] = {};
    alignas(64) float ox[kMaxLanes], oy[kMaxLanes], oz[kMaxLanes];
    for (int32_t j = 0; i + j < count; ++j)
    {
        xs[j] = x[i + j];
        ys[j] = y[i + j];
    }
    directions(xs, ys, ox, oy, oz);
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
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PacketKernels
{

HWY_EXPORT(CameraDirections);

bool cameraDirections(const double* u, const double* v, const int32_t* x, const int32_t* y, int32_t count,
                      const float* camera, float* dx, float* dy, float* dz)
{
    return HWY_DYNAMIC_DISPATCH(CameraDirections)(u, v, x, y, count, camera, dx, dy, dz);
}
} // namespace PacketKernels
#endif
