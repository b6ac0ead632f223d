#pragma once

#include <cstdint>

#include "display/ImageDisplay.h"
#include "display/WindowFit.h"

class SdlWindow;

// The picture made entirely on the processor and shown through SDL's window surface, with no
// OpenGL: the traced blocks composed band by band on the tracing threads, then the grade, flares,
// text and fades drawn into the same 8-bit image as the CPU display draws them (ImageDisplay's
// composed storage), which is the window surface's own pixels when the picture fills the window
// (else the finished image is copied into the window once a frame). A software
// GL driver would otherwise raster that image again as a textured quad and copy its back buffer.
class SurfaceDisplay : public ImageDisplay
{
public:
    using Aspect = WindowFit::Aspect;

    explicit SurfaceDisplay(SdlWindow& window);

    // The picture's shape in its window; set before createWindow.
    void setAspect(Aspect aspect) { m_aspect = aspect; }
    // Where the picture lies in the window, in pixels from its top-left corner.
    int32_t pictureX() const { return m_fit.x; }
    int32_t pictureY() const { return m_fit.y; }

    // Opens the window without OpenGL at the configured size and fits the picture to it.
    bool createWindow() override;
    // Fits the picture to a resized window first (a new size reconfigures the display), and
    // composes the frame in the window surface where it can.
    void clear(const Vector3& colour) override;
    // Copies the picture into the window surface (presenting) unless it was composed there, and
    // shows it (swapping).
    void swapBuffers() override;
    void shutdown() override;
    // Tells the user why a font cannot be made.
    int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) override;

private:
    void layout();

    SdlWindow& m_window;
    Aspect m_aspect = Aspect::Fill;
    WindowFit m_fit;
};
