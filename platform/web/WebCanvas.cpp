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
    emscripten_set_visibilitychange_callback(this, false, &WebCanvas::onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebCanvas::onResize);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        setHidden(true);
}

WebCanvas::~WebCanvas()
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
}

EM_BOOL WebCanvas::onKey(int, const EmscriptenKeyboardEvent* event, void* user)
{
    WebCanvas& canvas = *static_cast<WebCanvas*>(user);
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

bool WebCanvas::pollEvent(bool& quit)
{
    // Runs the html5 callbacks queued for this thread; while the page is hidden, waits here,
    // so that no frame is drawn and the timeline stands still.
    m_lastKey = ViewerKey::None;
    takeEvents();
    while (m_hidden && !m_quit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        takeEvents();
    }
    if (m_quit)
    {
        m_quit = false;
        quit = true;
        return true;
    }
    if (m_keyCount == 0)
        return false;
    m_lastKey = m_keys[0];
    --m_keyCount;
    std::copy(m_keys + 1, m_keys + 1 + m_keyCount, m_keys);
    return true;
}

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
    m_frameHeard = m_heard;
}

double WebCanvas::pageMilliseconds() const
{
    const double hiddenNow = m_hidden ? emscripten_get_now() - m_hiddenSince : 0.0;
    return emscripten_get_now() - m_hiddenTotal - hiddenNow;
}

uint32_t WebCanvas::ticks()
{
    if (m_clockSource != nullptr && m_clockSource->isOpen())
    {
        m_heard = m_clockSource->playedFrames();
        return m_clockSource->playedMilliseconds(m_heard);
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(pageMilliseconds()));
}

void WebCanvas::windowPixelSize(int32_t& width, int32_t& height)
{
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = static_cast<int32_t>(std::lround(cssWidth * ratio));
    height = static_cast<int32_t>(std::lround(cssHeight * ratio));
}

bool WebCanvas::takeResize(int32_t& width, int32_t& height)
{
    if (!m_resized || !m_fitWindow)
        return false;
    m_resized = false;
    windowPixelSize(width, height);
    return width > 0 && height > 0;
}
