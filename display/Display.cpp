#include "display/Display.h"

Display::~Display() = default;

void Display::configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen)
{
    m_width = width;
    m_height = height;
    m_viewScale = viewScale;
    m_bitsPerPixel = bitsPerPixel;
    m_fullscreen = fullscreen;
    ++m_layout;
}
