#include "platform/web/WebDisplay.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include "platform/web/WebCanvas.h"

WebDisplay::WebDisplay(WebCanvas& canvas) : ImageDisplay(Storage::Composed), m_canvas(canvas) {}

WebDisplay::~WebDisplay()
{
    shutdown();
}

bool WebDisplay::createWindow()
{
    const int ok = MAIN_THREAD_EM_ASM_INT({ return Module.quorvinalPresenter ? Module.quorvinalPresenter.open() : 0; });
    if (!ok)
        return false;
    m_open = true;
    return ImageDisplay::createWindow();
}

void WebDisplay::clear(const Vector3& colour)
{
    int32_t width = 0;
    int32_t height = 0;
    if (m_canvas.takeResize(width, height) && (width != m_width || height != m_height))
        configure(width, height, m_viewScale, m_bitsPerPixel, m_fullscreen);
    ImageDisplay::clear(colour);
}

void WebDisplay::waitUntilShown()
{
    while (m_open && m_pending.load() != 0)
        emscripten_futex_wait(&m_pending, 1, 100.0);
}

void WebDisplay::swapBuffers()
{
    if (!m_open)
        return;
    waitUntilShown();
    // Copied by rows on the tracing workers, so that the page uploads it as it is and this
    // thread can draw the next frame meanwhile.
    m_rgba.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    readRgba(m_rgba.data());
    m_pending.store(1);
    // The frame's timeline time and the music heard then go with it, for the page's checks.
    MAIN_THREAD_ASYNC_EM_ASM({ Module.quorvinalPresenter.show($0, $1, $2, $3, $4, $5, $6 >>> 0); }, m_rgba.data(),
                             m_width, m_height, static_cast<void*>(&m_pending), m_label, m_canvas.frameTime(),
                             m_canvas.frameHeard());
}

void WebDisplay::shutdown()
{
    if (!m_open)
        return;
    waitUntilShown();
    m_open = false;
    MAIN_THREAD_EM_ASM({ Module.quorvinalPresenter.close(); });
}
