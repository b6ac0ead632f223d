#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/Vector3.h"

// What a ray that leaves the world meets: a colour for every direction that depends on its
// height above the horizon alone (a sky gradient, a glow along the horizon, a studio's soft
// falloff), looked up in a table made once, and the haze through which far surfaces fade
// towards it. Black, without haze, until it is given colours.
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
        // Surfaces further than hazeFrom fade towards the backdrop behind them, by up to
        // hazeMost, two thirds of the way there hazeDepth further on; no haze with depth 0.
        float hazeFrom = 0.0f;
        float hazeDepth = 0.0f;
        float hazeMost = 0.0f;
    };

    Backdrop() = default;
    explicit Backdrop(const Palette& palette);

    bool isBlack() const { return m_black; }
    bool hazes() const { return m_hazeDepth > 0.0f && m_hazeMost > 0.0f; }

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

    // A surface's colour seen at distance t along the unit direction (x, y, z), through the haze
    // (its share looked up by distance, as the colour by height).
    Vector3 hazed(const Vector3& surface, float x, float y, float z, float t) const
    {
        if (!(t > m_hazeFrom))
            return surface;
        float at = (t - m_hazeFrom) * m_hazeStep;
        at = at < static_cast<float>(kHazeEntries - 1) ? at : static_cast<float>(kHazeEntries - 1);
        const int32_t i = static_cast<int32_t>(at);
        const int32_t j = i + 1 < kHazeEntries ? i + 1 : i;
        const float f = at - static_cast<float>(i);
        const float a = m_haze[static_cast<size_t>(i)];
        const float h = a + (m_haze[static_cast<size_t>(j)] - a) * f;
        const Vector3 b = colour(x, y, z);
        return Vector3(surface.x + (b.x - surface.x) * h, surface.y + (b.y - surface.y) * h,
                       surface.z + (b.z - surface.z) * h);
    }

    // The haze's table: its share from hazeFrom out to kHazeDepths depths further, where it
    // has all but reached hazeMost and stays.
    static constexpr int32_t kHazeEntries = 128;
    static constexpr float kHazeDepths = 6.0f;

private:
    std::array<Vector3, kEntries> m_table{};
    bool m_black = true;
    float m_hazeFrom = 0.0f;
    float m_hazeDepth = 0.0f;
    float m_hazeMost = 0.0f;
    float m_hazeStep = 0.0f; // table entries per unit of distance
    std::array<float, kHazeEntries> m_haze{};
};
