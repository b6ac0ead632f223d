#pragma once

#include <cstdint>

#include "shell/LoopPlatform.h"

class GLDisplay;

// The main loop's platform on SDL2: SDL's event queue (window events go to the display, which
// turns Escape and the close button into the quit event) and SDL's millisecond tick count.
class SdlLoopPlatform : public LoopPlatform {
public:
    explicit SdlLoopPlatform(GLDisplay& display) : m_display(display) {}

    bool pollEvent(bool& quit) override;
    uint32_t ticks() override;

private:
    GLDisplay& m_display;
};
