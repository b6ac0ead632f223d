/*
 * Gathers page events into one FlightInput that take() hands over. Keys and two-finger drags are
 * kept as separate sets of held bits, so that letting go of one leaves the other alone. Look and
 * wheel movements add up in m_input until they are taken.
 */
#include "platform/web/portable/WebFlight.h"

#include <cmath>
#include <cstring>

uint32_t WebFlight::heldBit(const char* code)
{
    struct Named
    {
        const char* code;
        uint32_t bit;
    };
    static constexpr Named kKeys[] = {
        {"KeyW", FlightInput::kForward},   {"KeyS", FlightInput::kBack},       {"KeyA", FlightInput::kLeft},
        {"KeyD", FlightInput::kRight},     {"KeyQ", FlightInput::kDown},       {"KeyE", FlightInput::kUp},
        {"ShiftLeft", FlightInput::kFast}, {"ShiftRight", FlightInput::kFast},
    };
    if (code == nullptr)
        return 0;
    for (const Named& k : kKeys)
        if (std::strcmp(code, k.code) == 0)
            return k.bit;
    return 0;
}

bool WebFlight::key(const char* code, bool down)
{
    const uint32_t bit = heldBit(code);
    if (bit == 0)
        return false;
    if (down)
        m_keys |= bit;
    else
        m_keys &= ~bit;
    return true;
}

void WebFlight::pointerMoved(float dx, float dy)
{
    m_input.lookX += dx;
    m_input.lookY += dy;
}

void WebFlight::wheel(float deltaY)
{
    // The sign turns round here: a deltaY of -200 adds 2 notches.
    m_input.wheel -= deltaY / kWheelPixelsPerNotch;
}

void WebFlight::touches(int32_t count, const float* x, const float* y)
{
    count = count > kMaxTouches ? kMaxTouches : (count < 0 ? 0 : count);
    if (count == 1)
    {
        // The first report of a finger only sets where it is; a drag needs an earlier one-finger
        // point, so going from two fingers to one makes no jump.
        if (m_touchCount == 1)
            pointerMoved((x[0] - m_lastX) * kTouchLookScale, (y[0] - m_lastY) * kTouchLookScale);
        m_lastX = x[0];
        m_lastY = y[0];
        m_touch = 0;
    }
    else if (count == 2)
    {
        const float mx = 0.5f * (x[0] + x[1]), my = 0.5f * (y[0] + y[1]);
        // The middle is fixed when the second finger lands, and later offsets are measured from
        // there. An offset of (30, -40) holds right and forward together.
        if (m_touchCount != 2)
        {
            m_startX = mx;
            m_startY = my;
        }
        const float dx = mx - m_startX, dy = my - m_startY;
        m_touch = 0;
        if (dy < -kTouchDeadZone)
            m_touch |= FlightInput::kForward;
        if (dy > kTouchDeadZone)
            m_touch |= FlightInput::kBack;
        if (dx < -kTouchDeadZone)
            m_touch |= FlightInput::kLeft;
        if (dx > kTouchDeadZone)
            m_touch |= FlightInput::kRight;
    }
    else
    {
        m_touch = 0;
    }
    m_touchCount = count;
}

void WebFlight::releaseAll()
{
    m_keys = 0;
    m_touch = 0;
    m_touchCount = 0;
}

FlightInput WebFlight::take()
{
    FlightInput taken = m_input;
    taken.held = m_keys | m_touch;
    // Movements start again from nothing, while the held bits live outside m_input and last until
    // released.
    m_input = FlightInput();
    return taken;
}
