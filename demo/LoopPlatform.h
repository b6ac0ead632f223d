#pragma once

#include <cstdint>

// What the main loop needs from the platform: the event queue and a millisecond tick clock.
// The demo uses SdlLoopPlatform; tests drive the loop with scripted events and a fake clock.
class LoopPlatform
{
public:
    virtual ~LoopPlatform() = default;
    // Takes one waiting event and handles it. False when no event was waiting. An event that
    // asks the program to quit sets quit; any other event is passed on to the window.
    virtual bool pollEvent(bool& quit) = 0;
    // Milliseconds since some fixed moment; wraps around after 2^32 ms.
    virtual uint32_t ticks() = 0;
};
