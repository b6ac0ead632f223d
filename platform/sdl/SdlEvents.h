#pragma once

#include <cstdint>

#include "demo/LoopPlatform.h"

class SdlWindow;

union SDL_Event;

// The main loop's platform on SDL2: SDL's event queue and millisecond ticks. Escape and the
// window's close button end the demo; Alt-Enter and a new size go to the window.
class SdlEvents : public LoopPlatform
{
public:
    explicit SdlEvents(SdlWindow& window) : m_window(window) {}

    bool pollEvent(bool& quit) override;
    uint32_t ticks() override;
    // Space, the arrows Left and Right, Page Up, Page Down, Home, Tab, F1 and F12; a held key
    // repeats only Left and Right.
    ViewerKey lastKey() const override { return m_lastKey; }
    const char* fullScreenKey() const override { return "Alt+Enter"; }
    void waitForEvent(int32_t timeoutMs) override;
    FlightInput takeFlightInput() override;
    void holdPointer(bool held) override;
    // What an event does to the free camera's input: movement keys pressed and let go, the
    // pointer's movement while it is held, the wheel.
    static void steer(const SDL_Event& event, FlightInput& input);

    // The viewer key of a key press; None for any other event and for repeats of keys other
    // than Left and Right.
    static ViewerKey viewerKeyOf(const SDL_Event& event);

    // One event's handling: Escape and the window's close button post the quit event and
    // return true; Alt-Enter switches the window between full screen and a window; a new size
    // is noted for the window's takeResized. (SDL hands out an event posted while a poll loop
    // runs only after that loop has seen the queue empty once, so the caller may act on the
    // result at once.)
    bool handleEvent(const SDL_Event& event);

private:
    SdlWindow& m_window;
    ViewerKey m_lastKey = ViewerKey::None;
    FlightInput m_flight; // gathered since the last takeFlightInput
};
