#pragma once

#include <cstdint>
#include <vector>

#include "camera/PathKey.h"

// A scene's camera flight: an ordered list of keys and a loop flag, read once from a
// .pth asset and sampled every frame along a Catmull-Rom Hermite spline.
//
// .pth format, little-endian: loop flag (uint8, non-zero loops), key count n (int32), then n
// records of position x, y, z, orientation w, x, y, z (f32 each) and time in ms (int32).
class CameraPath
{
public:
    static constexpr int32_t s_capacityStep = 50;
    static constexpr int32_t s_headerBytes = 5;
    static constexpr int32_t s_keyBytes = 32;

    CameraPath();

    // Reads the asset named dir followed by name into an empty path. False, with the path left
    // as it was, when the path already holds keys, the asset cannot be opened, or the asset is
    // too short for its header or for the key count it states.
    bool load(const char* dir, const char* name);

    // The keys before and after key i; at the ends they wrap on a looping path and stay on the
    // end key itself on an open one.
    void neighbours(int32_t i, const PathKey*& previous, const PathKey*& next) const;

    // Fills the position and orientation tangents of every key from its neighbours.
    void prepare();

    // The camera pose at time t (ms) into out's m_position and m_orientation. An empty path
    // gives the origin and the identity.
    void evaluate(int32_t t, PathKey& out) const;

    int32_t keyCount() const { return static_cast<int32_t>(m_keys.size()); }
    int32_t capacity() const { return m_capacity; }
    bool isLooping() const { return m_loop; }
    const PathKey& key(int32_t i) const { return m_keys[i]; }

private:
    void append(const PathKey& key);

    std::vector<PathKey> m_keys;
    int32_t m_capacity; // the keys' room, grown in steps of s_capacityStep
    bool m_loop = false;
};
