/*
 * Lets a viewer steer the camera away from its path and eases it back afterwards. toggle() only
 * switches the state, fly() turns input into yaw, pitch, zoom and position or advances the
 * landing, and place() writes the result over the path's pose. Take-off finishes in place(),
 * because only there is the path's pose known; until then fly() ignores input. The pose is kept as
 * a position, yaw and pitch, so roll is never stored.
 */
#include "camera/FreeCamera.h"

#include <algorithm>
#include <cmath>

#include "geometry/Matrix3.h"
#include "geometry/Transform.h"

namespace
{

// Expects s in 0 .. 1. The slope is zero at both ends, so the landing starts and stops gently:
// 0.25 gives 0.15625, 0.5 gives 0.5.
float smoothstep(float s)
{
    return s * s * (3.0f - 2.0f * s);
}

Vector3 lerp(const Vector3& a, const Vector3& b, float s)
{
    return Vector3(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s);
}

// The order of the arguments sets the sign: forward (0, 0, 1) crossed with right (1, 0, 0) gives
// (0, 1, 0), which is down here.
Vector3 cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace

void FreeCamera::toggle(uint32_t nowMs)
{
    switch (m_state)
    {
    case State::Off:
        m_state = State::TakingOff;
        m_zoom = 1.0f;
        break;
    case State::Landing:
        // Back to flying from where the viewer left off.
        m_state = State::Flying;
        // The landing never changes m_position, m_yaw or m_pitch, but fly() has been easing m_zoom
        // towards 1, so only the zoom needs restoring.
        m_zoom = m_landingZoom;
        break;
    case State::TakingOff:
    case State::Flying:
        m_state = State::Landing;
        m_landingStart = nowMs;
        m_landing = 0.0f;
        m_landingZoom = m_zoom;
        break;
    }
}

FreeCamera::Bounds FreeCamera::around(const Vector3& flightMin, const Vector3& flightMax, float& speed)
{
    const float extent =
        std::max({flightMax.x - flightMin.x, flightMax.y - flightMin.y, flightMax.z - flightMin.z, 0.0f});
    const float reach = std::max(0.5f * extent, kMinReach);
    Bounds b;
    b.min = Vector3(flightMin.x - reach, flightMin.y - reach, flightMin.z - reach);
    b.max = Vector3(flightMax.x + reach, flightMax.y + 0.1f * reach, flightMax.z + reach);
    speed = (extent + 2.0f * reach) / kCrossingSeconds;
    return b;
}

// The position isn't pulled into the new box here; that waits for the next move or take-off.
void FreeCamera::setBounds(int sceneIndex, const Bounds& bounds, float speed)
{
    m_boundsScene = sceneIndex;
    m_bounds = bounds;
    m_speed = speed;
}

void FreeCamera::fly(const FlightInput& input, float seconds, uint32_t nowMs)
{
    if (m_state == State::Landing)
    {
        // The unsigned difference stays right when the millisecond counter wraps: from 4294967196
        // to 400 is 500 ms, so s is 0.5.
        const float s = static_cast<float>(nowMs - m_landingStart) / static_cast<float>(kLandingMs);
        m_landing = std::clamp(s, 0.0f, 1.0f);
        m_zoom = m_landingZoom + (1.0f - m_landingZoom) * smoothstep(m_landing);
        if (m_landing >= 1.0f)
        {
            // At this point the eased pose equals the path's, so place() can stop touching the
            // camera without a jump.
            m_state = State::Off;
            m_zoom = 1.0f;
        }
        return;
    }
    if (m_state != State::Flying)
        return;
    m_yaw += input.lookX * kRadiansPerPixel;
    // lookY grows downwards while pitch grows upwards, hence the minus. The limit keeps the view
    // from tipping over the vertical.
    m_pitch = std::clamp(m_pitch - input.lookY * kRadiansPerPixel, -kMaxPitch, kMaxPitch);
    // Zooming multiplies, so two notches give 0.9 * 0.9 = 0.81 and opposite notches cancel unless
    // a limit was hit.
    if (input.wheel != 0.0f)
        m_zoom = std::clamp(m_zoom * std::pow(kZoomPerNotch, input.wheel), kMinZoom, kMaxZoom);

    const auto axis = [&input](uint32_t plus, uint32_t minus)
    {
        // Opposite keys held together cancel to 0.
        return ((input.held & plus) != 0 ? 1.0f : 0.0f) - ((input.held & minus) != 0 ? 1.0f : 0.0f);
    };
    const Vector3 f = forward();
    // Built from yaw alone, so sideways movement stays level however steep the view is.
    const Vector3 r(std::cos(m_yaw), 0.0f, -std::sin(m_yaw));
    const float along = axis(FlightInput::kForward, FlightInput::kBack);
    const float side = axis(FlightInput::kRight, FlightInput::kLeft);
    const float up = axis(FlightInput::kUp, FlightInput::kDown);
    // Up is subtracted because +Y points down.
    Vector3 v(f.x * along + r.x * side, f.y * along - up, f.z * along + r.z * side);
    const float length = std::sqrt(v.dot(v));
    // With no net direction the length is 0, and the division below must not happen.
    if (length > 0.0f && seconds > 0.0f)
    {
        // Dividing by the length keeps diagonal flight as fast as straight flight.
        const float step = m_speed * seconds * ((input.held & FlightInput::kFast) != 0 ? kFastFactor : 1.0f) / length;
        m_position = Vector3(m_position.x + v.x * step, m_position.y + v.y * step, m_position.z + v.z * step);
        clamp();
    }
}

// On entry the camera must hold the path's pose for this frame: take-off copies it and landing
// blends towards it.
void FreeCamera::place(Transform& camera, int sceneIndex)
{
    if (m_state == State::Off)
        return;
    if (m_state == State::TakingOff || (m_state == State::Flying && sceneIndex != m_scene))
    {
        // From where the path is now (after a cut, in the new world).
        m_position = camera.getPosition();
        // Only the viewing direction is taken over, so any roll of the path's camera is dropped at
        // take-off.
        aim(camera.getOrientation(), m_yaw, m_pitch);
        m_pitch = std::clamp(m_pitch, -kMaxPitch, kMaxPitch);
        m_scene = sceneIndex;
        m_state = State::Flying;
        // A box set for another scene would drag the camera to an unrelated place.
        if (m_boundsScene == sceneIndex)
            clamp();
    }
    if (m_state == State::Flying)
    {
        camera.setPosition(m_position);
        camera.setOrientation(orientation());
        return;
    }
    // Landing: from the free pose back to the path's, eased.
    const float s = smoothstep(m_landing);
    camera.setPosition(lerp(m_position, camera.getPosition(), s));
    camera.setOrientation(slerp(orientation(), camera.getOrientation(), s));
}

Vector3 FreeCamera::forward() const
{
    const float c = std::cos(m_pitch);
    return Vector3(std::sin(m_yaw) * c, -std::sin(m_pitch), std::cos(m_yaw) * c);
}

Quaternion FreeCamera::orientation() const
{
    const Vector3 f = forward();
    const Vector3 r(std::cos(m_yaw), 0.0f, -std::sin(m_yaw));
    return fromAxes(r, cross(f, r), f);
}

// The third matrix column is the viewing direction. Rounding can push its y just past 1, where
// asin would give NaN, hence the clamp.
void FreeCamera::aim(const Quaternion& orientation, float& yaw, float& pitch)
{
    Quaternion q = orientation; // toMatrix normalises its quaternion
    Matrix3 m;
    q.toMatrix(m);
    const Vector3 f(m.m[2], m.m[5], m.m[8]);
    yaw = std::atan2(f.x, f.z);
    pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
}

// Expects perpendicular unit axes. Each branch divides by a component that is well away from zero:
// for a half turn about Y the diagonal is -1, 1, -1, so the third branch runs with y = 1.
// Reversing the differences such as m5 - m7 would give the inverse rotation.
Quaternion FreeCamera::fromAxes(const Vector3& r, const Vector3& d, const Vector3& f)
{
    // toMatrix writes m[0..8] row by row with these columns: m0 m1 m2 = r.x d.x f.x, and so on.
    const float m0 = r.x, m1 = d.x, m2 = f.x, m3 = r.y, m4 = d.y, m5 = f.y, m6 = r.z, m7 = d.z, m8 = f.z;
    const float trace = m0 + m4 + m8;
    Quaternion q;
    if (trace > 0.0f)
    {
        const float w = std::sqrt(1.0f + trace) * 0.5f;
        q = Quaternion(w, (m5 - m7) / (4.0f * w), (m6 - m2) / (4.0f * w), (m1 - m3) / (4.0f * w));
    }
    else if (m0 >= m4 && m0 >= m8)
    {
        const float x = std::sqrt(std::max(0.0f, 1.0f + m0 - m4 - m8)) * 0.5f;
        q = Quaternion((m5 - m7) / (4.0f * x), x, (m1 + m3) / (4.0f * x), (m6 + m2) / (4.0f * x));
    }
    else if (m4 >= m8)
    {
        const float y = std::sqrt(std::max(0.0f, 1.0f - m0 + m4 - m8)) * 0.5f;
        q = Quaternion((m6 - m2) / (4.0f * y), (m1 + m3) / (4.0f * y), y, (m5 + m7) / (4.0f * y));
    }
    else
    {
        const float z = std::sqrt(std::max(0.0f, 1.0f - m0 - m4 + m8)) * 0.5f;
        q = Quaternion((m1 - m3) / (4.0f * z), (m6 + m2) / (4.0f * z), (m5 + m7) / (4.0f * z), z);
    }
    return q;
}

Quaternion FreeCamera::slerp(const Quaternion& a, const Quaternion& b, float s)
{
    const auto norm = [](const Quaternion& q)
    {
        const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        return n > 0.0f ? Quaternion(q.w / n, q.x / n, q.y / n, q.z / n) : Quaternion();
    };
    const Quaternion p = norm(a);
    Quaternion q = norm(b);
    float d = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0.0f)
    {
        q = Quaternion(-q.w, -q.x, -q.y, -q.z);
        d = -d;
    }
    float wp = 1.0f - s, wq = s;
    // Nearly equal orientations keep the linear weights, since the sine would be close to zero;
    // the final norm() restores unit length.
    if (d < 0.9995f)
    {
        const float angle = std::acos(std::min(d, 1.0f));
        const float sine = std::sin(angle);
        wp = std::sin((1.0f - s) * angle) / sine;
        wq = std::sin(s * angle) / sine;
    }
    return norm(Quaternion(p.w * wp + q.w * wq, p.x * wp + q.x * wq, p.y * wp + q.y * wq, p.z * wp + q.z * wq));
}

// std::clamp needs min <= max on every axis of m_bounds.
void FreeCamera::clamp()
{
    m_position = Vector3(std::clamp(m_position.x, m_bounds.min.x, m_bounds.max.x),
                         std::clamp(m_position.y, m_bounds.min.y, m_bounds.max.y),
                         std::clamp(m_position.z, m_bounds.min.z, m_bounds.max.z));
}
