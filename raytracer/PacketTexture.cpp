// Compiled once per instruction set through Highway's foreach_target; the build turns off
// floating-point contraction for the raytracer, so no multiply-add is fused and every lane
// rounds exactly like the scalar code.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "raytracer/PacketTexture.cpp"
#include "hwy/foreach_target.h" // IWYU pragma: keep

#include "hwy/highway.h"
#include "raytracer/PacketTexture.h"
#include "raytracer/PacketTexture-inl.h"
#include "raytracer/PacketVectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace PacketKernels
{
namespace HWY_NAMESPACE
{

void TextureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue)
{
    const D d;
    const int32_t n = static_cast<int32_t>(hn::Lanes(d));
    for (int32_t i = 0; i < count; i += n)
    {
        const Vec3 c = textureColour(d, texture, hn::FirstN(d, static_cast<size_t>(count - i)), hn::LoadU(d, u + i),
                                     hn::LoadU(d, v + i));
        store(d, c, red, green, blue, i);
    }
}

} // namespace HWY_NAMESPACE
} // namespace PacketKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PacketKernels
{

HWY_EXPORT(TextureColours);

void textureColours(const PacketWorld::TextureData& texture, const float* u, const float* v, int32_t count, float* red,
                    float* green, float* blue)
{
    HWY_DYNAMIC_DISPATCH(TextureColours)(texture, u, v, count, red, green, blue);
}
} // namespace PacketKernels
#endif
