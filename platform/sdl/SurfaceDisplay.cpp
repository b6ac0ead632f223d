/*
 * Keeps an ImageDisplay's picture on an SDL window surface. createWindow opens the window and fits
 * the picture to it. Each frame then starts in clear, which chooses the memory to compose into,
 * and ends in swapBuffers, which copies the picture only if it was composed outside the surface.
 * m_fit links these steps: its offsets decide whether the surface can be used directly and where a
 * copied picture lands.
 */
#include "platform/sdl/SurfaceDisplay.h"

#include "display/FrameCompositor.h"
#include "core/FrameStages.h"
#include "core/MessageBox.h"
#include "platform/sdl/SdlWindow.h"

SurfaceDisplay::SurfaceDisplay(SdlWindow& window) : ImageDisplay(Storage::Composed), m_window(window) {}

bool SurfaceDisplay::createWindow()
{
    m_window.setGraphics(SdlWindow::Graphics::Surface);
    if (!m_window.open(m_width, m_height, m_bitsPerPixel, m_fullscreen))
    {
        m_fullscreen = false;
        return false;
    }
    layout();
    return true;
}

// Reconfigures only when the fitted size differs from the current one, so a resize that leaves the
// picture's size alone merely moves it.
void SurfaceDisplay::layout()
{
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    m_window.drawableSize(drawableWidth, drawableHeight);
    m_fit = WindowFit::of(m_aspect, drawableWidth, drawableHeight, m_width, m_height);
    if (m_fit.width != m_width || m_fit.height != m_height)
        configure(m_fit.width, m_fit.height, m_viewScale, m_bitsPerPixel, m_fullscreen);
}

void SurfaceDisplay::clear(const Vector3& colour)
{
    // Comes before the surface is asked for, because layout can change m_width, m_height and
    // m_fit, all used below.
    if (m_window.takeResized())
        layout();
    // A picture that fills the window is composed in the window surface's own pixels.
    bool blueLowest = false;
    uint32_t* words = m_fit.x == 0 && m_fit.y == 0 ? m_window.surfaceWords(m_width, m_height, blueLowest) : nullptr;
    composeInto(words, blueLowest ? FrameCompositor::WordOrder::BlueLowest : FrameCompositor::WordOrder::RedLowest);
    ImageDisplay::clear(colour);
}

void SurfaceDisplay::swapBuffers()
{
    FrameCompositor* image = compositor();
    if (image != nullptr && !image->composesElsewhere())
    {
        FrameStages::Timer timer(stageTimes(), FrameStages::Present);
        m_window.drawImage(image->words(), image->width(), image->height(), m_fit.x, m_fit.y, sharedWorkers());
    }
    // The copy's timer has ended with its block, so copying and swapping are measured apart.
    FrameStages::Timer timer(stageTimes(), FrameStages::Swap);
    m_window.swap();
}

void SurfaceDisplay::shutdown()
{
    m_window.close();
}

int32_t SurfaceDisplay::createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline)
{
    const int32_t font = ImageDisplay::createFont(typeface, pixelHeight, bold, italic, underline);
    if (font == 0)
        MessageBox::show("Error", error());
    return font;
}
