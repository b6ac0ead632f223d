#include "display/Display.h"

#include "display/View.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

Display::~Display() = default;

void Display::configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen)
{
    m_width = width;
    m_height = height;
    m_viewScale = viewScale;
    m_bitsPerPixel = bitsPerPixel;
    m_fullscreen = fullscreen;
    ++m_layout;

    m_sampleGrid.release();
    if (sampleCount() <= 0)
        return;
    const View view = View::forSize(m_width, m_height);
    // Rows for the finest detail's bands and one worker, so that a size too big for this
    // machine's memory shows now; a renderer arranges its own bands on its first frame.
    if (m_sampleGrid.configure(m_width, m_height, view.horizontal, this->viewScale() * view.vertical))
    {
        if (!m_sampleGrid.arrange(kDefaultBandHeight, 1))
            m_sampleGrid.release();
    }
}

int32_t Display::sampleCount() const
{
    if (m_width < 0 || m_height < 0)
        return 0;
    const int64_t n = (static_cast<int64_t>(m_width) + 1) * (static_cast<int64_t>(m_height) + 1);
    return n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}
