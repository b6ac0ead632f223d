#pragma once

#include <cstdint>

#include "camera/FreeCamera.h"

// The keys a viewer presses while the demo plays (besides Escape, which quits).
enum class ViewerKey
{
    None,
    Space,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    Tab,
    F1,
    F12,
    B, // how the frame is made: blocks, samples, off
    C  // the free camera, and back onto the path
};

// What the main loop needs from the platform: the event queue and a millisecond tick clock.
// The demo uses SdlWindow; tests drive the loop with scripted events and a fake clock.
class LoopPlatform
{
public:
    virtual ~LoopPlatform() = default;
    // Takes one waiting event and handles it. False when no event was waiting. An event that
    // asks the program to quit sets quit; any other event is passed on to the window.
    virtual bool pollEvent(bool& quit) = 0;
    // Milliseconds since some fixed moment; wraps around after 2^32 ms.
    virtual uint32_t ticks() = 0;
    // Milliseconds of the wall clock, which goes on while the demo and its music pause (what the
    // free camera flies by); ticks() by default, where that clock never stops.
    virtual uint32_t wallTicks() { return ticks(); }
    // The viewer key pressed by the event the last pollEvent took; None for any other event.
    virtual ViewerKey lastKey() const { return ViewerKey::None; }
    // Sleeps until an event is waiting or timeoutMs have passed, leaving the event in the queue
    // (a paused loop rests here instead of drawing). Returns at once where nothing can wait.
    virtual void waitForEvent(int32_t timeoutMs) { (void)timeoutMs; }
    // The timeline time of the frame about to be shown, read from ticks() just before; a
    // platform may pass it on (the browser's page checks the picture against the music with it).
    virtual void frameDrawn(int32_t timeMs) { (void)timeMs; }
    // The key that switches between full screen and a window, as the viewer's key list names
    // it; nullptr where the platform has no such key.
    virtual const char* fullScreenKey() const { return nullptr; }
    // What the viewer did to steer the free camera since the last call (keys held, pointer
    // moved, wheel turned); the movements are counted from the call on. Nothing by default.
    virtual FlightInput takeFlightInput() { return FlightInput(); }
    // While the free camera flies, the pointer is held in the window and only its movement
    // counts (relative mode); false gives it back. Ignored by default.
    virtual void holdPointer(bool held) { (void)held; }
};
