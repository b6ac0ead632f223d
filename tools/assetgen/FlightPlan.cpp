#include "tools/assetgen/FlightPlan.h"

#include <cmath>
#include <cstring>

namespace
{

void appendFloat(std::vector<uint8_t>& out, double value)
{
    const float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

double dot(const FlightPlan::Orientation& a, const FlightPlan::Orientation& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// The orientation of addLookAt, with the sign that puts it in reference's hemisphere.
FlightPlan::Orientation lookAtNear(const Vec3d& position, const Vec3d& target, const FlightPlan::Orientation& reference)
{
    FlightPlan one;
    one.addLookAt(position, target);
    FlightPlan::Orientation q = one.keys().front().orientation;
    if (dot(q, reference) < 0.0)
        q = {-q.w, -q.x, -q.y, -q.z};
    return q;
}

void appendInt(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

} // namespace

FlightPlan::Orientation FlightPlan::orientationFromAxes(const Vec3d& right, const Vec3d& down, const Vec3d& forward)
{
    // m[3r + c]: the columns are right, down, forward.
    const double m[9] = {right.x, down.x, forward.x, right.y, down.y, forward.y, right.z, down.z, forward.z};
    // Inverse of: m1 = 2(xy + wz), m2 = 2(xz - wy), m3 = 2(xy - wz), m5 = 2(yz + wx),
    // m6 = 2(xz + wy), m7 = 2(yz - wx), diagonal 1 - 2(..).
    Orientation q;
    const double trace = m[0] + m[4] + m[8];
    if (trace > 0.0)
    {
        const double s = std::sqrt(1.0 + trace) * 2.0;
        q.w = 0.25 * s;
        q.x = (m[5] - m[7]) / s;
        q.y = (m[6] - m[2]) / s;
        q.z = (m[1] - m[3]) / s;
    }
    else if (m[0] > m[4] && m[0] > m[8])
    {
        const double s = std::sqrt(1.0 + m[0] - m[4] - m[8]) * 2.0;
        q.x = 0.25 * s;
        q.w = (m[5] - m[7]) / s;
        q.y = (m[1] + m[3]) / s;
        q.z = (m[2] + m[6]) / s;
    }
    else if (m[4] > m[8])
    {
        const double s = std::sqrt(1.0 - m[0] + m[4] - m[8]) * 2.0;
        q.y = 0.25 * s;
        q.w = (m[6] - m[2]) / s;
        q.x = (m[1] + m[3]) / s;
        q.z = (m[5] + m[7]) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 - m[0] - m[4] + m[8]) * 2.0;
        q.z = 0.25 * s;
        q.w = (m[1] - m[3]) / s;
        q.x = (m[2] + m[6]) / s;
        q.y = (m[5] + m[7]) / s;
    }
    const double n = 1.0 / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    q.w *= n;
    q.x *= n;
    q.y *= n;
    q.z *= n;
    return q;
}

void FlightPlan::addLookAt(const Vec3d& position, const Vec3d& target)
{
    const Vec3d forward = (target - position).normalised();
    const Vec3d worldDown(0.0, 1.0, 0.0);
    const Vec3d down = (worldDown - forward * worldDown.dot(forward)).normalised();
    const Vec3d right = down.cross(forward);
    Orientation q = orientationFromAxes(right, down, forward);
    if (!m_keys.empty())
    {
        const Orientation& p = m_keys.back().orientation;
        if (p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z < 0.0)
            q = {-q.w, -q.x, -q.y, -q.z};
    }
    const int32_t time = kKeySpacing * static_cast<int32_t>(m_keys.size() + 1);
    m_keys.push_back({position, q, time});
}

void FlightPlan::leadLastKeyIntoFirst(const Vec3d& target)
{
    const size_t n = m_keys.size();
    if (n < 3)
        return;
    const Key& first = m_keys[0];
    const Orientation& second = m_keys[1].orientation;
    // The position tangent playback gives key 0, and the rate at which the look-at orientation
    // changes along it (a central difference, per segment).
    const Vec3d tangent = (m_keys[1].position - m_keys[n - 1].position) * 0.5;
    const double h = 1e-4;
    const Orientation ahead = lookAtNear(first.position + tangent * h, target, first.orientation);
    const Orientation behind = lookAtNear(first.position - tangent * h, target, first.orientation);
    const Orientation rate = {(ahead.w - behind.w) / (2.0 * h), (ahead.x - behind.x) / (2.0 * h),
                              (ahead.y - behind.y) / (2.0 * h), (ahead.z - behind.z) / (2.0 * h)};
    // Key 0's quaternion tangent is (key 1 - last) / 2, so the last key is key 1 less twice
    // the rate, plus whatever multiple a of key 0's own quaternion makes it unit: that part of
    // the tangent only changes the blend's length, which playback's quaternion-to-matrix
    // divides out, not the rotation. |v + a q0| = 1 with v = key 1 - 2 rate; the small root.
    const Orientation v = {second.w - 2.0 * rate.w, second.x - 2.0 * rate.x, second.y - 2.0 * rate.y,
                           second.z - 2.0 * rate.z};
    const double b = dot(v, first.orientation);
    const double a = -b + std::sqrt(b * b - dot(v, v) + 1.0);
    Orientation q = {v.w + a * first.orientation.w, v.x + a * first.orientation.x, v.y + a * first.orientation.y,
                     v.z + a * first.orientation.z};
    const double length = std::sqrt(dot(q, q));
    q = {q.w / length, q.x / length, q.y / length, q.z / length};
    if (dot(q, first.orientation) < 0.0)
        q = {-q.w, -q.x, -q.y, -q.z};
    m_keys[n - 1].orientation = q;
}

void FlightPlan::turnLastKey(const Orientation& orientation)
{
    if (!m_keys.empty())
        m_keys.back().orientation = orientation;
}

std::vector<uint8_t> FlightPlan::encodePath() const
{
    std::vector<uint8_t> out;
    out.push_back(1);
    appendInt(out, static_cast<int32_t>(m_keys.size()));
    for (const Key& k : m_keys)
    {
        appendFloat(out, k.position.x);
        appendFloat(out, k.position.y);
        appendFloat(out, k.position.z);
        appendFloat(out, k.orientation.w);
        appendFloat(out, k.orientation.x);
        appendFloat(out, k.orientation.y);
        appendFloat(out, k.orientation.z);
        appendInt(out, k.time);
    }
    return out;
}
