#pragma once

#include <cstdint>

#include "camera/FreeCamera.h"

// The page's input for the free camera, gathered from its events: the movement keys by their
// DOM code (KeyW, KeyA, KeyS, KeyD, KeyQ, KeyE, ShiftLeft, ShiftRight: the keys' places, so
// that they work on any keyboard layout), the pointer's movement while it is locked, the wheel
// (DOM deltaY, kWheelPixelsPerNotch to a notch, away from the viewer negative as the DOM has
// it), and touch: one finger dragged looks around, two fingers dragged together move (up the
// screen forward, down back, sideways to the sides) while they stay more than kTouchDeadZone
// pixels from where they started.
class WebFlight
{
public:
    static constexpr float kWheelPixelsPerNotch = 100.0f;
    static constexpr float kTouchLookScale = 1.5f; // pointer pixels per pixel dragged
    static constexpr float kTouchDeadZone = 24.0f;
    static constexpr int32_t kMaxTouches = 2;

    // The held bit of a key by its DOM code; 0 for any other key.
    static uint32_t heldBit(const char* code);

    // A key pressed (down) or let go; false when it is none of the movement keys.
    bool key(const char* code, bool down);
    void pointerMoved(float dx, float dy);
    void wheel(float deltaY);
    // The touches on the screen now (count 0 .. kMaxTouches; more count as two), at these
    // points in CSS pixels.
    void touches(int32_t count, const float* x, const float* y);
    // Every key let go (the page lost the focus).
    void releaseAll();

    // What was gathered since the last call: the keys held now, the movements since then.
    FlightInput take();

private:
    uint32_t m_keys = 0;  // held on the keyboard
    uint32_t m_touch = 0; // held by a two-finger drag
    FlightInput m_input;
    int32_t m_touchCount = 0;
    float m_lastX = 0.0f, m_lastY = 0.0f;   // one finger: where it was
    float m_startX = 0.0f, m_startY = 0.0f; // two fingers: where their middle started
};
