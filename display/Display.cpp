#include "display/Display.h"

#include "display/View.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

Display::~Display()
{
    releaseSampleGrid();
}

void Display::releaseSampleGrid()
{
    delete[] m_sampleStamps;
    delete[] m_sampleColours;
    delete[] m_rayDirections;
    m_sampleStamps = nullptr;
    m_sampleColours = nullptr;
    m_rayDirections = nullptr;
    m_sampleOwner = nullptr;
}

void Display::configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen)
{
    m_width = width;
    m_height = height;
    m_viewScale = viewScale;
    m_bitsPerPixel = bitsPerPixel;
    m_fullscreen = fullscreen;
    ++m_layout;

    // A second configure replaces the grid instead of leaking the first one.
    releaseSampleGrid();
    const int32_t n = sampleCount();
    if (n <= 0)
        return;
    m_sampleStamps = new (std::nothrow) int32_t[n];
    m_sampleColours = new (std::nothrow) Vector3[n];
    m_rayDirections = new (std::nothrow) Vector3[n];
    if (!m_sampleStamps || !m_sampleColours || !m_rayDirections)
    {
        releaseSampleGrid();
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        m_sampleStamps[i] = 0;
    computeRayDirections();
}

int32_t Display::sampleCount() const
{
    if (m_width < 0 || m_height < 0)
        return 0;
    const int64_t n = (static_cast<int64_t>(m_width) + 1) * (static_cast<int64_t>(m_height) + 1);
    return n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

void Display::computeRayDirections()
{
    const View view = View::forSize(m_width, m_height);
    const double scale = getViewScale() * view.vertical;
    for (int32_t y = 0; y <= m_height; ++y)
    {
        for (int32_t x = 0; x <= m_width; ++x)
        {
            const double u = view.horizontal * (static_cast<double>(x) / m_width - 0.5);
            const double v = scale * (static_cast<double>(y) / m_height - 0.5);
            const float d = static_cast<float>(std::sqrt(u * u + v * v + 1.0));
            m_rayDirections[x + y * (m_width + 1)] =
                Vector3(static_cast<float>(u / d), static_cast<float>(v / d), static_cast<float>(1.0 / d));
        }
    }
}

void Display::claimSampleGrid(const void* owner, bool restarting)
{
    if (owner != m_sampleOwner || restarting)
    {
        const int32_t n = m_sampleStamps ? sampleCount() : 0;
        for (int32_t i = 0; i < n; ++i)
            m_sampleStamps[i] = 0;
        m_sampleOwner = owner;
    }
}
