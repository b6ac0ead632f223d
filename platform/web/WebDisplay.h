#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "display/ImageDisplay.h"

class WebCanvas;

// The picture in the page: every frame is composed on the processor in 8-bit levels exactly as
// the desktop's window surface shows it (traced blocks, flares, titles, fades, credits), copied
// as RGBA by rows on the tracing workers, then handed to the page, which shows it at its next
// animation frame with one WebGL2 texture upload and one quad, or with one copy into a 2D canvas
// where WebGL is drawn on the processor (platform/web/page/quorvinal-page.js). At most one frame
// waits to be shown: swapBuffers waits until the page has taken the previous one (a hidden page
// takes it without showing it).
//
// A canvas that fits the window takes the window's new size at the next frame, as a resized
// desktop window does.
class WebDisplay : public ImageDisplay
{
public:
    explicit WebDisplay(WebCanvas& canvas);
    ~WebDisplay() override;

    bool createWindow() override;
    void clear(const Vector3& colour) override;
    void swapBuffers() override;
    void shutdown() override;

    // Frames handed to the page from now on carry this label (a timeline time, for the page's
    // checks); -1, the default, for none.
    void setFrameLabel(int32_t label) { m_label = label; }
    // Waits until the page has shown the last frame handed to it.
    void waitUntilShown();

private:
    WebCanvas& m_canvas;
    std::vector<uint8_t> m_rgba;       // the frame being shown, 8-bit RGBA, top row first
    std::atomic<int32_t> m_pending{0}; // 1 while the page has not shown m_rgb yet (the page clears it)
    int32_t m_label = -1;
    bool m_open = false;
};
