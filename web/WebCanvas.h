#pragma once

#include <cstdint>

#include <emscripten/html5.h>

#include "demo/LoopPlatform.h"

class WebAudioOutput;

// The page's canvas as the main loop sees it, on emscripten's html5 events: Escape ends the
// demo, F asks for full screen, a hidden page pauses the demo and its music until it is shown
// again, and a canvas that fits the window follows the window's size at the device's pixel
// ratio. The clock is the music's (the frames the page has played) while the music plays, and
// otherwise the page's clock with the hidden time left out.
//
// The events are delivered to the thread that created the canvas (the demo's thread) when it
// polls, so nothing here is shared between threads.
class WebCanvas : public LoopPlatform
{
public:
    static constexpr const char* kSelector = "#canvas";

    // fitWindow: the canvas covers the page's window at its pixel size; otherwise the picture
    // keeps the size it is configured for. clockSource (may be null) gives the music's clock.
    WebCanvas(bool fitWindow, WebAudioOutput* clockSource);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    bool pollEvent(bool& quit) override;
    uint32_t ticks() override;

    // The canvas's size in device pixels when it fits the window: its CSS size times the
    // device pixel ratio.
    static void windowPixelSize(int32_t& width, int32_t& height);
    // A size the canvas took since the last call (the window was resized); false when none.
    bool takeResize(int32_t& width, int32_t& height);
    bool hidden() const { return m_hidden; }
    // Whether the demo was ended with Escape.
    bool escaped() const { return m_escaped; }

private:
    static EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* user);
    static EM_BOOL onVisibility(int eventType, const EmscriptenVisibilityChangeEvent* event, void* user);
    static EM_BOOL onResize(int eventType, const EmscriptenUiEvent* event, void* user);
    void setHidden(bool hidden);
    double pageMilliseconds() const;

    bool m_fitWindow;
    WebAudioOutput* m_clockSource;
    bool m_quit = false;
    bool m_escaped = false;
    bool m_hidden = false;
    bool m_resized = false;
    double m_hiddenSince = 0.0;
    double m_hiddenTotal = 0.0; // milliseconds the page was hidden
};
