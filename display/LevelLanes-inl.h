// FrameCompositor::toLevel on vector lanes, for the display's kernels compiled once per
// instruction set (Highway's foreach_target): every lane the level its scalar value rounds to.
#if defined(QUORVINAL_DISPLAY_LEVEL_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUORVINAL_DISPLAY_LEVEL_LANES_INL_H_
#undef QUORVINAL_DISPLAY_LEVEL_LANES_INL_H_
#else
#define QUORVINAL_DISPLAY_LEVEL_LANES_INL_H_
#endif

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace LevelLanes
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;

// Clamped to 0..1 (NaN and anything not above 0 to 0), times 255, rounded half up: each
// lane's FrameCompositor::toLevel, as 32-bit integers.
template <class D>
HWY_INLINE hn::Vec<hn::RebindToSigned<D>> levelsOf(D d, hn::Vec<D> v)
{
    const hn::RebindToSigned<D> di;
    const auto clamped = hn::Min(hn::IfThenElseZero(hn::Gt(v, hn::Zero(d)), v), hn::Set(d, 1.0f));
    const auto p = hn::Mul(clamped, hn::Set(d, 255.0f));
    const auto whole = hn::ConvertTo(di, p);
    const auto up = hn::RebindMask(di, hn::Ge(hn::Sub(p, hn::ConvertTo(d, whole)), hn::Set(d, 0.5f)));
    return hn::IfThenElse(up, hn::Add(whole, hn::Set(di, 1)), whole);
}

} // namespace HWY_NAMESPACE
} // namespace LevelLanes
HWY_AFTER_NAMESPACE();

#endif
