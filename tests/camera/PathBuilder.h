/*
 * Collects camera keys and turns them into the bytes of a .pth file: a loop byte, a four-byte key
 * count, then 32 bytes per key with position, orientation (w first) and time. Tests chain add or
 * call evenlyKeyed, then pass bytes() to an AssetOverride.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Builds .pth files for the camera-path tests.
struct PathBuilder
{
    struct Key
    {
        float x, y, z;
        float w, qx, qy, qz;
        int32_t time;
    };

    unsigned char loop = 1;
    std::vector<Key> keys;
    // Lets the file claim a count that its key records do not match; the records themselves are
    // still written from keys.
    bool overrideCount = false;
    int32_t count = 0; // written instead of keys.size() when overrideCount is set

    PathBuilder& add(float x, float y, float z, int32_t time, float w = 1.0f, float qx = 0.0f, float qy = 0.0f,
                     float qz = 0.0f)
    {
        keys.push_back({x, y, z, w, qx, qy, qz, time});
        return *this;
    }

    // n keys at 2000 ms steps from 2000, position (i, 2i, 3i), identity orientation.
    static PathBuilder evenlyKeyed(int n, unsigned char loopFlag = 1)
    {
        PathBuilder path;
        path.loop = loopFlag;
        for (int i = 0; i < n; ++i)
            path.add(float(i), float(2 * i), float(3 * i), 2000 * (i + 1));
        return path;
    }

    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> out;
        out.push_back(loop);
        append(overrideCount ? count : static_cast<int32_t>(keys.size()), out);
        for (const Key& k : keys)
        {
            for (float f : {k.x, k.y, k.z, k.w, k.qx, k.qy, k.qz})
                append(f, out);
            append(k.time, out);
        }
        return out;
    }

private:
    template <typename T>
    static void append(T value, std::vector<unsigned char>& out)
    {
        // T must be four bytes wide, as float and int32_t are. The bytes keep the order the
        // machine uses in memory.
        unsigned char b[4];
        std::memcpy(b, &value, 4);
        for (unsigned char byte : b)
            out.push_back(byte);
    }
};
