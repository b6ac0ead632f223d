#pragma once

#include <cstdint>

#include "geometry/CameraOverride.h"
#include "geometry/Quaternion.h"
#include "geometry/Vector3.h"

// What the viewer did to fly the free camera since the last frame: the movement keys held,
// how far the pointer moved (pixels, right and down positive) and the wheel's notches (away
// from the viewer positive).
struct FlightInput
{
    enum Held : uint32_t
    {
        kForward = 1,
        kBack = 2,
        kLeft = 4,
        kRight = 8,
        kDown = 16,
        kUp = 32,
        kFast = 64,
    };
    uint32_t held = 0;
    float lookX = 0.0f;
    float lookY = 0.0f;
    float wheel = 0.0f;
};

// The viewer's free camera: lets go of the path where the camera is and flies as the viewer
// steers (look with the pointer, move along the view and to the sides, up and down, faster
// with Shift, a narrower or wider field of view with the wheel), inside a box around the
// scene's own camera flight; asked to land, it eases back onto the path over kLandingMs at
// the timeline's current time. The world's up is -Y, as the scenes' floors face; the camera
// looks along its +Z with +X to the right and +Y down. Off, it leaves every pose alone.
class FreeCamera : public CameraOverride
{
public:
    struct Bounds
    {
        Vector3 min{-1.0e9f, -1.0e9f, -1.0e9f};
        Vector3 max{1.0e9f, 1.0e9f, 1.0e9f};
    };
    static constexpr float kRadiansPerPixel = 0.0025f;
    static constexpr float kMaxPitch = 1.48f; // about 85 degrees up or down
    static constexpr float kFastFactor = 4.0f;
    static constexpr float kZoomPerNotch = 0.9f;
    static constexpr float kMinZoom = 0.25f;
    static constexpr float kMaxZoom = 2.0f;
    static constexpr int32_t kLandingMs = 1000;

    enum class State
    {
        Off,       // the path's pose
        TakingOff, // flies from the next pose the path places
        Flying,
        Landing // eases back onto the path
    };

    // Takes off (from the path's next pose) when off or landing; lands when flying.
    void toggle(uint32_t nowMs);
    State state() const { return m_state; }
    bool active() const { return m_state != State::Off; }

    // The box a scene's free camera stays in, around the box of its own camera flight: grown
    // by half the flight's largest extent (at least kMinReach) each way, but downwards (+Y)
    // only a tenth of that, so that it stays above the floors the flight keeps above; and the
    // speed that crosses the grown box's largest extent in kCrossingSeconds.
    static constexpr float kMinReach = 1.0f;
    static constexpr float kCrossingSeconds = 8.0f;
    static Bounds around(const Vector3& flightMin, const Vector3& flightMax, float& speed);
    // The box the camera stays in and its speed in world units a second, for the scene of
    // that index.
    void setBounds(int sceneIndex, const Bounds& bounds, float speed);
    // Moves by the viewer's input over `seconds`, and follows the landing to `nowMs`.
    void fly(const FlightInput& input, float seconds, uint32_t nowMs);

    void place(Transform& camera, int sceneIndex) override;
    float viewZoom() const override { return m_zoom; }

    const Vector3& position() const { return m_position; }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    // The direction the free camera looks along, and the orientation that looks so, level.
    Vector3 forward() const;
    Quaternion orientation() const;

    // Yaw (about the world's up, 0 along +Z, positive towards +X) and pitch (positive up) of
    // the direction an orientation looks along.
    static void aim(const Quaternion& orientation, float& yaw, float& pitch);
    // The orientation whose camera-to-world matrix (Quaternion::toMatrix) has these columns.
    static Quaternion fromAxes(const Vector3& right, const Vector3& down, const Vector3& forward);
    // Along the shorter arc from a (s = 0) to b (s = 1).
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float s);

private:
    void clamp();

    State m_state = State::Off;
    int m_scene = -1;       // the scene being flown in
    int m_boundsScene = -2; // the scene the bounds are for
    Bounds m_bounds;
    float m_speed = 1.0f;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_zoom = 1.0f;
    // The landing: where it starts and when.
    uint32_t m_landingStart = 0;
    float m_landing = 0.0f; // 0 .. 1 of the way back
    float m_landingZoom = 1.0f;
};
