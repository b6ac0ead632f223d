#pragma once

#include <cstdint>

#include <emscripten/html5.h>

#include "demo/LoopPlatform.h"
#include "platform/web/portable/WebFlight.h"

class WebAudioOutput;

// The page's canvas as the main loop sees it, on emscripten's html5 events: the viewer's keys
// (platform/web/portable/WebKeys: Space, the arrows, Page Up and Down, Home, Tab, F1, F12), Escape ends
// the demo (F, full screen, is the page's own), a hidden page pauses the demo and its music
// until it is shown again, and a canvas that fits the window follows the window's size at the device's
// pixel ratio. The clock is the music's (the frames the page has played) while the music
// plays, and otherwise the page's clock with the hidden time left out.
//
// The events are delivered to the thread that created the canvas (the demo's thread) when it
// polls, so nothing here is shared between threads.
class WebCanvas : public LoopPlatform
{
public:
    static constexpr const char* kSelector = "#canvas";
    static constexpr int32_t kKeyQueue = 16; // keys pressed between two looks at the queue

    // fitWindow: the canvas covers the page's window at its pixel size; otherwise the picture
    // keeps the size it is configured for. clockSource (may be null) gives the music's clock.
    WebCanvas(bool fitWindow, WebAudioOutput* clockSource);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    bool pollEvent(bool& quit) override;
    uint32_t ticks() override;
    uint32_t wallTicks() override;
    ViewerKey lastKey() const override { return m_lastKey; }
    const char* fullScreenKey() const override { return "F"; }
    void waitForEvent(int32_t timeoutMs) override;
    void frameDrawn(int32_t timeMs) override;
    FlightInput takeFlightInput() override { return m_flight.take(); }
    // Locks the pointer to the canvas (at the viewer's next click or key, as browsers allow it)
    // or lets it go.
    void holdPointer(bool held) override;

    // The canvas's size in device pixels when it fits the window: its CSS size times the
    // device pixel ratio.
    static void windowPixelSize(int32_t& width, int32_t& height);
    // A size the canvas took since the last call (the window was resized); false when none.
    bool takeResize(int32_t& width, int32_t& height);
    bool hidden() const { return m_hidden; }
    // Whether the demo was ended with Escape.
    bool escaped() const { return m_escaped; }
    // The timeline time of the last frame drawn (-1 before the first) and the frames of music
    // heard when its time was read.
    int32_t frameTime() const { return m_frameTime; }
    uint32_t frameHeard() const { return m_frameHeard; }

private:
    static EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* user);
    static EM_BOOL onKeyUp(int eventType, const EmscriptenKeyboardEvent* event, void* user);
    static EM_BOOL onMouseMove(int eventType, const EmscriptenMouseEvent* event, void* user);
    static EM_BOOL onWheel(int eventType, const EmscriptenWheelEvent* event, void* user);
    static EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* user);
    static EM_BOOL onBlur(int eventType, const EmscriptenFocusEvent* event, void* user);
    static EM_BOOL onVisibility(int eventType, const EmscriptenVisibilityChangeEvent* event, void* user);
    static EM_BOOL onResize(int eventType, const EmscriptenUiEvent* event, void* user);
    void setHidden(bool hidden);
    double pageMilliseconds() const;
    // Runs the html5 callbacks waiting for this thread.
    static void takeEvents();

    bool m_fitWindow;
    WebAudioOutput* m_clockSource;
    bool m_quit = false;
    bool m_escaped = false;
    bool m_hidden = false;
    bool m_resized = false;
    double m_hiddenSince = 0.0;
    double m_hiddenTotal = 0.0; // milliseconds the page was hidden
    ViewerKey m_keys[kKeyQueue] = {};
    int32_t m_keyCount = 0;
    ViewerKey m_lastKey = ViewerKey::None;
    WebFlight m_flight;         // the free camera's input since the loop last took it
    bool m_pointerHeld = false; // the free camera flies: the pointer's movements look around
    uint32_t m_heard = 0;       // frames heard at the last ticks()
    int32_t m_frameTime = -1;
    uint32_t m_frameHeard = 0;
};
