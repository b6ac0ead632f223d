#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/Vector3.h"

// What a ray that leaves the world meets: a colour for every direction that depends on its
// height above the horizon alone (a sky gradient, a glow along the horizon, a studio's soft
// falloff), looked up in a table made once. Black until it is given colours.
class Backdrop
{
public:
    // Table entries from straight down to straight up (the middle one on the horizon); a direction's colour is the
    // linear mix of the two entries its height falls between.
    static constexpr int32_t kEntries = 129;

    // The colours that make a backdrop: at the zenith, along the horizon and at the nadir, and
    // a glow added round the horizon that fades out over glowHeight (as the sine of the angle
    // above or below it).
    struct Palette
    {
        Vector3 zenith;
        Vector3 horizon;
        Vector3 nadir;
        Vector3 glow;
        float glowHeight = 0.15f;
    };

    Backdrop() = default;
    explicit Backdrop(const Palette& palette);

    bool isBlack() const { return m_black; }

    // The colour seen along the unit direction (x, y, z) in a world whose y axis points down.
    Vector3 colour(float x, float y, float z) const
    {
        (void)x;
        (void)z;
        float at = (1.0f - y) * (0.5f * static_cast<float>(kEntries - 1));
        at = at < 0.0f ? 0.0f : (at > static_cast<float>(kEntries - 1) ? static_cast<float>(kEntries - 1) : at);
        const int32_t i = static_cast<int32_t>(at);
        const int32_t j = i + 1 < kEntries ? i + 1 : i;
        const float f = at - static_cast<float>(i);
        const Vector3& a = m_table[static_cast<size_t>(i)];
        const Vector3& b = m_table[static_cast<size_t>(j)];
        return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
    }
    Vector3 colour(const Vector3& direction) const { return colour(direction.x, direction.y, direction.z); }

private:
    std::array<Vector3, kEntries> m_table{};
    bool m_black = true;
};
