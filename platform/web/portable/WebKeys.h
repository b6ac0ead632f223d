#pragma once

#include "demo/LoopPlatform.h"

// The page's keys as the demo knows them, from a keyboard event's `key` value (the DOM's name
// of the key pressed: " ", "ArrowLeft", "F12", ...): the viewer's keys, Escape (quit) and F
// (full screen). A key held down repeats only Left and Right, as on the desktop.
class WebKeys
{
public:
    enum class Action
    {
        None,
        Viewer, // a viewer key (viewerKey says which)
        Quit,
        Fullscreen
    };

    struct Key
    {
        Action action = Action::None;
        ViewerKey viewerKey = ViewerKey::None;
    };

    static Key of(const char* key, bool repeat);
};
