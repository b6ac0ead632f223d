/*
 * Fills the tables that colour() and hazed() interpolate, so that square roots and exponentials
 * are paid for once per backdrop and not per ray.
 */
#include "raytracer/Backdrop.h"

#include <cmath>

namespace
{

Vector3 mix(const Vector3& a, const Vector3& b, float f)
{
    return a.plus(b.minus(a).scaled(f));
}

} // namespace

Backdrop::Backdrop(const Palette& palette)
    : m_black(false), m_hazeFrom(palette.hazeFrom), m_hazeDepth(palette.hazeDepth), m_hazeMost(palette.hazeMost)
{
    // Entry 64 is the horizon: 2 * 64 / 128 - 1 = 0.
    for (int32_t i = 0; i < kEntries; ++i)
    {
        // The sine of the height above the horizon, -1 (down) .. 1 (up).
        const float up = 2.0f * static_cast<float>(i) / static_cast<float>(kEntries - 1) - 1.0f;
        // Gradients that turn quickly near the horizon and slowly towards the poles.
        const Vector3 base = up >= 0.0f ? mix(palette.horizon, palette.zenith, std::sqrt(up))
                                        : mix(palette.horizon, palette.nadir, std::sqrt(-up));
        const float glow = std::exp(-std::fabs(up) / palette.glowHeight);
        m_table[static_cast<size_t>(i)] = base.plus(palette.glow.scaled(glow));
    }
    // Without haze the step stays 0, and this test also keeps a zero depth out of the division.
    if (hazes())
    {
        m_hazeStep = static_cast<float>(kHazeEntries - 1) / (kHazeDepths * m_hazeDepth);
        for (int32_t i = 0; i < kHazeEntries; ++i)
        {
            const float depths = kHazeDepths * static_cast<float>(i) / static_cast<float>(kHazeEntries - 1);
            // The share is 0 at hazeFrom, about 63% of hazeMost one depth on and 99.8% at the
            // table's end.
            m_haze[static_cast<size_t>(i)] = m_hazeMost * (1.0f - std::exp(-depths));
        }
    }
}
