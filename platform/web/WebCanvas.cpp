/*
 * Turns browser events into keys, flight input and a quit flag, and supplies the demo's clock and
 * canvas size. The callbacks run on the constructing thread only when it processes its queued
 * calls, so pollEvent or waitForEvent must be called regularly for any input to arrive. The
 * callbacks leave their results in members, which pollEvent and takeResize later consume. Time
 * comes from the sound heard while the audio output is open, and otherwise from the page's clock
 * less the time spent hidden.
 */
#include "platform/web/WebCanvas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include "platform/web/WebAudioOutput.h"
#include "platform/web/portable/WebKeys.h"

WebCanvas::WebCanvas(bool fitWindow, WebAudioOutput* clockSource) : m_fitWindow(fitWindow), m_clockSource(clockSource)
{
    // Registered from this thread, so they run on it, during pollEvent.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::onKeyUp);
    emscripten_set_mousemove_callback(kSelector, this, true, &WebCanvas::onMouseMove);
    emscripten_set_wheel_callback(kSelector, this, true, &WebCanvas::onWheel);
    emscripten_set_touchstart_callback(kSelector, this, true, &WebCanvas::onTouch);
    emscripten_set_touchmove_callback(kSelector, this, true, &WebCanvas::onTouch);
    emscripten_set_touchend_callback(kSelector, this, true, &WebCanvas::onTouch);
    emscripten_set_touchcancel_callback(kSelector, this, true, &WebCanvas::onTouch);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::onBlur);
    emscripten_set_visibilitychange_callback(this, false, &WebCanvas::onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebCanvas::onResize);
    // A page that is already hidden sends no change event, so the starting state has to be asked
    // for.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        setHidden(true);
}

// A null callback removes a handler. The handlers hold this object's address as their user data,
// so each one registered in the constructor needs its counterpart here.
WebCanvas::~WebCanvas()
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_wheel_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_touchstart_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_touchend_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(kSelector, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
}

EM_BOOL WebCanvas::onKeyUp(int, const EmscriptenKeyboardEvent* event, void* user)
{
    // The result tells the browser whether the key was consumed; a key the flight does not use
    // keeps its usual effect.
    return static_cast<WebCanvas*>(user)->m_flight.key(event->code, false);
}

EM_BOOL WebCanvas::onMouseMove(int, const EmscriptenMouseEvent* event, void* user)
{
    WebCanvas& canvas = *static_cast<WebCanvas*>(user);
    if (!canvas.m_pointerHeld)
        return false;
    canvas.m_flight.pointerMoved(static_cast<float>(event->movementX), static_cast<float>(event->movementY));
    return true;
}

EM_BOOL WebCanvas::onWheel(int, const EmscriptenWheelEvent* event, void* user)
{
    WebCanvas& canvas = *static_cast<WebCanvas*>(user);
    if (!canvas.m_pointerHeld)
        return false; // the page scrolls as usual
    // Lines and pages as a browser's usual pixels for them.
    const double perUnit =
        event->deltaMode == DOM_DELTA_LINE ? 40.0 : (event->deltaMode == DOM_DELTA_PAGE ? 800.0 : 1.0);
    // With these factors a wheel step of 3 lines counts as 120 pixels, and one page as 800.
    canvas.m_flight.wheel(static_cast<float>(event->deltaY * perUnit));
    return true;
}

EM_BOOL WebCanvas::onTouch(int eventType, const EmscriptenTouchEvent* event, void* user)
{
    WebCanvas& canvas = *static_cast<WebCanvas*>(user);
    if (!canvas.m_pointerHeld)
        return false; // taps and swipes stay the page's
    float x[WebFlight::kMaxTouches];
    float y[WebFlight::kMaxTouches];
    int32_t n = 0;
    // Touches beyond kMaxTouches are ignored, and those still down are packed to the front. When
    // one of two fingers lifts, n is 1; when the last one lifts, n is 0 and the flight is still
    // told.
    for (int i = 0; i < event->numTouches && n < WebFlight::kMaxTouches; ++i)
    {
        // A touch that has just ended or been cancelled is still listed, as changed.
        const bool ended = eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        if (ended && event->touches[i].isChanged)
            continue;
        x[n] = static_cast<float>(event->touches[i].targetX);
        y[n] = static_cast<float>(event->touches[i].targetY);
        ++n;
    }
    canvas.m_flight.touches(n, x, y);
    return true;
}

EM_BOOL WebCanvas::onBlur(int, const EmscriptenFocusEvent*, void* user)
{
    static_cast<WebCanvas*>(user)->m_flight.releaseAll(); // keys let go elsewhere never come up here
    return false;
}

void WebCanvas::holdPointer(bool held)
{
    // Set at once, without waiting for the browser to grant the pointer lock, so touch input works
    // even where no lock is given.
    m_pointerHeld = held;
    // The page's own taps and swipes (pause, seek) stand aside while touch flies the camera.
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quorvinalFlying = $0 != 0; }, held ? 1 : 0);
    // EM_TRUE lets the request wait for the next user event if the browser does not allow it now.
    if (held)
        emscripten_request_pointerlock(kSelector, EM_TRUE);
    else
        emscripten_exit_pointerlock();
}

EM_BOOL WebCanvas::onKey(int, const EmscriptenKeyboardEvent* event, void* user)
{
    WebCanvas& canvas = *static_cast<WebCanvas*>(user);
    // The flight is asked first, by the key's position on the keyboard (code). A key it takes goes
    // no further, while the others are looked up by their meaning (key).
    if (canvas.m_flight.key(event->code, true))
        return true;
    const WebKeys::Key key = WebKeys::of(event->key, event->repeat != 0);
    switch (key.action)
    {
    case WebKeys::Action::None:
        return false;
    case WebKeys::Action::Quit:
        canvas.m_quit = true;
        canvas.m_escaped = true;
        break;
    case WebKeys::Action::Fullscreen:
        // The page enters full screen in the key's own event (a browser allows it only there);
        // this thread sees the key too late for that.
        break;
    case WebKeys::Action::Viewer:
        // When the queue is full the new key is dropped, yet it is still kept from the browser.
        if (canvas.m_keyCount < kKeyQueue)
            canvas.m_keys[canvas.m_keyCount++] = key.viewerKey;
        break;
    }
    return true; // the browser does not act on it too (Tab's focus, F1's help, Space's scroll)
}

EM_BOOL WebCanvas::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user)
{
    static_cast<WebCanvas*>(user)->setHidden(event->hidden != 0);
    return false;
}

EM_BOOL WebCanvas::onResize(int, const EmscriptenUiEvent*, void* user)
{
    static_cast<WebCanvas*>(user)->m_resized = true;
    return false;
}

// Tracks the hidden time that pageMilliseconds subtracts: hidden at 1000 ms and shown at 4000 ms
// adds 3000 to m_hiddenTotal. Repeated reports of the same state must be ignored, or a second
// "hidden" would restart the measurement and a second "shown" would add the span again.
void WebCanvas::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    if (hidden)
        m_hiddenSince = emscripten_get_now();
    else
        m_hiddenTotal += emscripten_get_now() - m_hiddenSince;
    if (m_clockSource != nullptr)
        m_clockSource->setPaused(hidden);
}

void WebCanvas::takeEvents()
{
    emscripten_current_thread_process_queued_calls();
}

// Gives one event per call, and a quit goes ahead of queued keys. quit is only ever set to true
// here, so the caller must clear it beforehand. m_lastKey stays None unless this call delivers a
// key.
bool WebCanvas::pollEvent(bool& quit)
{
    // Runs the html5 callbacks queued for this thread; while the page is hidden, waits here,
    // so that no frame is drawn and the timeline stands still.
    m_lastKey = ViewerKey::None;
    takeEvents();
    // The flags tested here change only inside takeEvents, so the loop has to keep calling it. A
    // quit ends the wait even on a hidden page.
    while (m_hidden && !m_quit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        takeEvents();
    }
    if (m_quit)
    {
        // Cleared so that one request is reported once; m_escaped is left set.
        m_quit = false;
        quit = true;
        return true;
    }
    if (m_keyCount == 0)
        return false;
    m_lastKey = m_keys[0];
    --m_keyCount;
    // Moves the remaining keys down one place, which keeps them in the order they were pressed.
    std::copy(m_keys + 1, m_keys + 1 + m_keyCount, m_keys);
    return true;
}

// Returns early for a key, a quit or a page becoming hidden, and leaves all three for pollEvent to
// handle. Events are processed at least once, even with a timeout of 0, and the 5 ms sleeps can
// carry the wait slightly past its end.
void WebCanvas::waitForEvent(int32_t timeoutMs)
{
    const double until = emscripten_get_now() + timeoutMs;
    takeEvents();
    while (m_keyCount == 0 && !m_quit && !m_hidden && emscripten_get_now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        takeEvents();
    }
}

void WebCanvas::frameDrawn(int32_t timeMs)
{
    m_frameTime = timeMs;
    // m_heard is the count from the latest ticks call that read the audio clock, so the time
    // passed in should come from that same call for the two to match.
    m_frameHeard = m_heard;
}

// Stands still while the page is hidden. With 3000 ms hidden earlier and the page hidden again
// since 9000, a reading at 10000 gives 10000 - 3000 - 1000 = 6000.
double WebCanvas::pageMilliseconds() const
{
    const double hiddenNow = m_hidden ? emscripten_get_now() - m_hiddenSince : 0.0;
    return emscripten_get_now() - m_hiddenTotal - hiddenNow;
}

// The audio clock counts from the output's opening and the page's clock does not, so compare only
// values taken from the same source.
uint32_t WebCanvas::ticks()
{
    if (m_clockSource != nullptr && m_clockSource->isOpen())
    {
        m_heard = m_clockSource->playedFrames();
        return m_clockSource->playedMilliseconds(m_heard);
    }
    // Going through 64 bits makes the value wrap after 2^32 ms; converting a double too large for
    // uint32_t directly is undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(pageMilliseconds()));
}

// Unlike ticks, this also runs on while the page is hidden or the sound is paused.
uint32_t WebCanvas::wallTicks()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

void WebCanvas::windowPixelSize(int32_t& width, int32_t& height)
{
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    // The browser gives the size in CSS pixels: 640 at a ratio of 1.5 becomes 960 device pixels.
    width = static_cast<int32_t>(std::lround(cssWidth * ratio));
    height = static_cast<int32_t>(std::lround(cssHeight * ratio));
}

bool WebCanvas::takeResize(int32_t& width, int32_t& height)
{
    if (!m_resized || !m_fitWindow)
        return false;
    // Several resizes since the last call become one, measured at its present size. The flag is
    // used up even when the canvas measures zero, in which case the caller gets false.
    m_resized = false;
    windowPixelSize(width, height);
    return width > 0 && height > 0;
}
