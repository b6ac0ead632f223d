/*
 * Holds the base display's stored settings and its default quad canvas, whose pointer conversion
 * needs FrameCompositor's full definition.
 */
#include "display/Display.h"

#include "display/FrameCompositor.h"

Display::~Display() = default;

QuadCanvas* Display::quadCanvas()
{
    return compositor();
}

void Display::configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen)
{
    m_width = width;
    m_height = height;
    m_viewScale = viewScale;
    m_bitsPerPixel = bitsPerPixel;
    m_fullscreen = fullscreen;
    ++m_layout;
}
