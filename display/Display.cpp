/*
 * Holds what a display was configured with, and supplies the default quad canvas and layered text.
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

void Painter::drawTextShades(float x, float y, int32_t font, const char* text, const TextShade* shades, int32_t count)
{
    // Shades are drawn in array order, so later ones land over earlier ones.
    for (int32_t i = 0; i < count; ++i)
        drawTextShade(x + shades[i].dx, y + shades[i].dy, font, text, shades[i].opacity);
}
