#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Vec3d.h"

// A camera path under construction: keys of position and orientation, one every 2000 ms
// (key i at time 2000 (i + 1)), written as a looping .pth file.
class FlightPlan
{
public:
    struct Orientation
    {
        double w;
        double x;
        double y;
        double z;
    };
    struct Key
    {
        Vec3d position;
        Orientation orientation;
        int32_t time;
    };

    static constexpr int32_t kKeySpacing = 2000;

    // Appends a key at position looking at target, upright: the picture's down (the camera's
    // local +Y) leans towards world +y. Its quaternion is given the sign that keeps it in the
    // same hemisphere as the previous key's, so that playback blends them the short way.
    void addLookAt(const Vec3d& position, const Vec3d& target);

    // Gives the last key the orientation that makes the looping path leave key 0 turning as a
    // camera that keeps looking at target would: playback's tangent at key 0 is half the
    // difference from the last key to key 1, in positions and in quaternion components alike,
    // so a last key far from key 0 would otherwise swing the view during the first segment.
    // Only for flights whose last key is never seen: it no longer looks at target itself.
    // Needs three keys or more.
    void leadLastKeyIntoFirst(const Vec3d& target);

    // Gives the last key this orientation, as it is (no change of sign). Needs a key.
    void turnLastKey(const Orientation& orientation);

    const std::vector<Key>& keys() const { return m_keys; }

    // Unit quaternion (w, x, y, z) whose matrix has the columns right, down and forward,
    // with the demo's quaternion-to-matrix convention.
    static Orientation orientationFromAxes(const Vec3d& right, const Vec3d& down, const Vec3d& forward);

    // The .pth bytes: loop flag 1, key count, then position, orientation and time per key.
    std::vector<uint8_t> encodePath() const;

private:
    std::vector<Key> m_keys;
};
