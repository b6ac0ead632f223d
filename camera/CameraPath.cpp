/*
 * Reads a camera flight from a binary asset and samples it as a cubic Hermite curve. load fills
 * the key list through append, prepare then derives tangents from neighbouring keys, and evaluate
 * blends poses and tangents without changing the path. load does not call prepare, so the caller
 * must do so before sampling. The loop rule at the ends sits in neighbours, which both prepare and
 * evaluate use, so tangents and curve agree there.
 */
#include "camera/CameraPath.h"

#include "assets/ResourceStream.h"

#include <cstring>
#include <string>

namespace
{

float dot4(const Quaternion& a, const Quaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// (b - a) / 2, component by component.
Quaternion halfDifference(const Quaternion& a, const Quaternion& b)
{
    return Quaternion((b.w - a.w) * 0.5f, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f, (b.z - a.z) * 0.5f);
}

Quaternion negated(const Quaternion& q)
{
    return Quaternion(-q.w, -q.x, -q.y, -q.z);
}

// Copies the pose alone; the time and tangents in out stay as they were.
void setPose(PathKey& out, const PathKey& key)
{
    out.position = key.position;
    out.orientation = key.orientation;
}

// Reads one little-endian 4-byte field; a field the asset does not hold keeps its value.
template <typename T>
void readField(ResourceStream& stream, T& field)
{
    static_assert(sizeof(T) == 4);
    unsigned char bytes[4];
    // The test expects read to return bytes, 4, not the one item asked for. The bytes are copied
    // unswapped, so the host must be little-endian too.
    if (stream.read(bytes, 4, 1) == 4)
        std::memcpy(&field, bytes, 4);
}

} // namespace

CameraPath::CameraPath() : m_capacity(s_capacityStep)
{
    m_keys.reserve(s_capacityStep);
}

void CameraPath::append(const PathKey& key)
{
    const int32_t i = keyCount();
    if (i >= m_capacity)
    {
        // The next multiple of the step above i.
        m_capacity = i - ((i + s_capacityStep) % s_capacityStep) + s_capacityStep;
        m_keys.reserve(static_cast<size_t>(m_capacity));
    }
    m_keys.push_back(key);
}

bool CameraPath::load(const char* dir, const char* name)
{
    if (keyCount() > 0)
        return false;

    // No separator is added, so dir must end with its own; a null part counts as empty.
    std::string assetName = dir != nullptr ? dir : "";
    assetName += name != nullptr ? name : "";
    ResourceStream stream;
    if (!stream.open(assetName.c_str(), "rb"))
        return false;

    unsigned char loop = 0;
    unsigned char countBytes[4];
    if (stream.read(&loop, 1, 1) != 1 || stream.read(countBytes, 1, 4) != 4)
        return false;
    int32_t count = 0;
    std::memcpy(&count, countBytes, 4);
    // Refuse a count the asset cannot hold rather than filling the path with default keys.
    const int64_t available = static_cast<int64_t>(stream.size()) - stream.tell();
    // Multiplied in 64 bits so a huge count cannot overflow: with 64 bytes left, 2 keys pass and 3
    // (96 bytes) are refused. Nothing in the path has changed up to here.
    if (count < 0 || static_cast<int64_t>(count) * s_keyBytes > available)
        return false;

    m_loop = loop != 0;
    for (int32_t i = 0; i < count; ++i)
    {
        PathKey key{};
        readField(stream, key.position.x);
        readField(stream, key.position.y);
        readField(stream, key.position.z);
        readField(stream, key.orientation.w);
        readField(stream, key.orientation.x);
        readField(stream, key.orientation.y);
        readField(stream, key.orientation.z);
        readField(stream, key.time);
        append(key);
    }
    stream.close();
    return true;
}

// Needs i in range on a path with keys. The pointers go into m_keys, so an append that reallocates
// invalidates them.
void CameraPath::neighbours(int32_t i, const PathKey*& previous, const PathKey*& next) const
{
    const int32_t last = keyCount() - 1;
    if (i > 0)
        previous = &m_keys[i - 1];
    else
        previous = m_loop ? &m_keys[last] : &m_keys[0];
    if (i < last)
        next = &m_keys[i + 1];
    else
        next = m_loop ? &m_keys[0] : &m_keys[last];
}

void CameraPath::prepare()
{
    for (int32_t i = 0; i < keyCount(); ++i)
    {
        const PathKey* previous = nullptr;
        const PathKey* next = nullptr;
        neighbours(i, previous, next);
        PathKey& key = m_keys[i];
        // Only tangents are written and only poses read, so keys can be updated in place in any
        // order. On an open path with x at 0 and 10, key 0 is its own predecessor and gets (10 -
        // 0) / 2 = 5.
        key.tangentIn = key.tangentOut = next->position.minus(previous->position).scaled(0.5f);
        key.orientationTangentIn = key.orientationTangentOut = halfDifference(previous->orientation, next->orientation);
    }
}

void CameraPath::evaluate(int32_t t, PathKey& out) const
{
    out.position = Vector3(0.0f, 0.0f, 0.0f);
    out.orientation = Quaternion();
    if (keyCount() == 0)
        return;
    if (keyCount() == 1)
    {
        setPose(out, m_keys[0]);
        return;
    }

    const int32_t last = keyCount() - 1;
    const int32_t end = m_keys[last].time;
    if (t < 0)
    {
        // Before the path starts: a looping path wraps back from its end, an open one holds key 0.
        if (!m_loop || end <= 0)
        {
            setPose(out, m_keys[0]);
            return;
        }
        // The remainder keeps the sign of t: with end 1000, -250 stays -250 and becomes 750.
        t %= end;
        if (t < 0)
            t += end;
    }
    if (t > end)
    {
        if (!m_loop || end <= 0)
        {
            setPose(out, m_keys[last]);
            return;
        }
        t %= end;
    }

    int32_t j = 0;
    // With u at 1 only h01 is non-zero, so the blend below lands exactly on the next key.
    float u = 1.0f;
    if (t == end)
    {
        // The end of the last segment: back at key 0 on a looping path, the last key otherwise.
        j = last;
    }
    else
    {
        // Finds the first key later than t; the curve then runs from key j to the one after it, so
        // a key's time marks the end of the segment leaving it. With times 100, 200, 300 and t =
        // 150, j is 1 and u = 50 / 100 = 0.5.
        while (j < last && m_keys[j].time <= t)
            ++j;
        if (j == 0 && !m_loop)
        {
            // Before the first key of an open path: hold key 0.
            setPose(out, m_keys[0]);
            return;
        }
        const PathKey* previous = nullptr;
        const PathKey* next = nullptr;
        neighbours(j, previous, next);
        // In 64 bits: key times are whatever the asset says.
        int64_t f = static_cast<int64_t>(m_keys[j].time) - previous->time;
        int64_t a = t;
        if (f == 0)
            f = 1;
        else if (f > 0)
            a = static_cast<int64_t>(t) - previous->time;
        else
            f = m_keys[j].time;
        u = static_cast<float>(a) / static_cast<float>(f);
    }

    const PathKey* previous = nullptr;
    const PathKey* next = nullptr;
    neighbours(j, previous, next);
    const PathKey& s = m_keys[j];
    const PathKey& q = *next;

    // Hermite weights: at u = 0.5 the two poses get 0.5 each and the tangents 0.125 and -0.125.
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h01 = 3.0f * u2 - 2.0f * u3;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h11 = u3 - u2;

    out.position = s.position.scaled(h00)
                       .plus(s.tangentOut.scaled(h10))
                       .plus(q.position.scaled(h01))
                       .plus(q.tangentIn.scaled(h11));

    // A quaternion and its negative are the same rotation, so a negative dot product means the
    // blend would take the long way round. The end's tangent must change sign together with it.
    const bool flip = dot4(s.orientation, q.orientation) < 0.0f;
    const Quaternion e = flip ? negated(q.orientation) : q.orientation;
    const Quaternion g = flip ? negated(q.orientationTangentIn) : q.orientationTangentIn;
    const Quaternion& a = s.orientation;
    const Quaternion& b = s.orientationTangentOut;
    out.orientation =
        Quaternion(h00 * a.w + h10 * b.w + h01 * e.w + h11 * g.w, h00 * a.x + h10 * b.x + h01 * e.x + h11 * g.x,
                   h00 * a.y + h10 * b.y + h01 * e.y + h11 * g.y, h00 * a.z + h10 * b.z + h01 * e.z + h11 * g.z);
}
