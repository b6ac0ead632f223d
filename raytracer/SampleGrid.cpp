#include "raytracer/SampleGrid.h"

#include <algorithm>
#include <climits>
#include <exception>

bool SampleGrid::configure(int32_t width, int32_t height, double horizontal, double vertical)
{
    release();
    if (width < 1 || height < 1 || pointCount(width, height) == 0)
        return false;
    try
    {
        m_u.resize(static_cast<size_t>(width) + 1);
        m_v.resize(static_cast<size_t>(height) + 1);
    }
    catch (const std::exception&)
    {
        release();
        return false;
    }
    m_width = width;
    m_height = height;
    m_stride = width + 1;
    for (int32_t x = 0; x <= width; ++x)
        m_u[x] = horizontal * (static_cast<double>(x) / width - 0.5);
    for (int32_t y = 0; y <= height; ++y)
        m_v[y] = vertical * (static_cast<double>(y) / height - 0.5);
    return true;
}

void SampleGrid::release()
{
    m_width = 0;
    m_height = 0;
    m_stride = 0;
    std::vector<double>().swap(m_u);
    std::vector<double>().swap(m_v);
    m_bandHeight = 0;
    std::vector<int32_t>().swap(m_keptStamps);
    std::vector<Vector3>().swap(m_keptColours);
    std::vector<Worker>().swap(m_workers);
}

int32_t SampleGrid::pointCount(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return 0;
    const int64_t n = (static_cast<int64_t>(width) + 1) * (static_cast<int64_t>(height) + 1);
    return n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

int32_t SampleGrid::bandCount(int32_t height, int32_t bandHeight)
{
    // Bands start every bandHeight rows; the last one ends at the picture's bottom row when
    // the height is not a multiple of the band height.
    int32_t bands = 1;
    while ((bands - 1) * bandHeight < height - bandHeight)
        ++bands;
    return bands;
}

void SampleGrid::keepEveryRow(bool keep)
{
    m_keepEveryRow = keep;
}

bool SampleGrid::arrange(int32_t bandHeight, int32_t workers)
{
    if (!isConfigured() || bandHeight < 1 || workers < 1)
        return false;
    const bool sameLayout = bandHeight == m_bandHeight && m_keepEveryRow == m_keptEveryRow && !m_keptStamps.empty();
    if (sameLayout && static_cast<int32_t>(m_workers.size()) >= workers)
        return true;
    const size_t stride = static_cast<size_t>(m_stride);
    const size_t kept =
        m_keepEveryRow ? static_cast<size_t>(m_height) + 1 : static_cast<size_t>(bandCount(m_height, bandHeight)) + 1;
    const size_t inner = m_keepEveryRow ? 0 : static_cast<size_t>(bandHeight - 1);
    try
    {
        if (!sameLayout)
        {
            m_keptStamps.assign(kept * stride, 0);
            m_keptColours.assign(kept * stride, Vector3(0.0f, 0.0f, 0.0f));
            m_workers.clear();
        }
        m_workers.resize(std::max(static_cast<size_t>(workers), m_workers.size()));
        for (Worker& w : m_workers)
        {
            if (w.stamps.size() == inner * stride)
                continue;
            w.stamps.assign(inner * stride, 0);
            w.colours.assign(inner * stride, Vector3(0.0f, 0.0f, 0.0f));
            w.band = -1;
            w.serial = 0;
        }
    }
    catch (const std::exception&)
    {
        std::vector<int32_t>().swap(m_keptStamps);
        std::vector<Vector3>().swap(m_keptColours);
        std::vector<Worker>().swap(m_workers);
        m_bandHeight = 0;
        return false;
    }
    m_bandHeight = bandHeight;
    m_keptEveryRow = m_keepEveryRow;
    return true;
}

int32_t SampleGrid::keptRow(int32_t y) const
{
    if (m_keptEveryRow)
        return y;
    if (y == m_height)
        return bandCount(m_height, m_bandHeight);
    return y % m_bandHeight == 0 ? y / m_bandHeight : -1;
}

void SampleGrid::bandRows(int32_t band, int32_t worker, int32_t frame, Row* rows)
{
    Worker& w = m_workers[worker];
    if (w.band != band || w.frame != frame)
    {
        w.band = band;
        w.frame = frame;
        if (w.serial == INT32_MAX)
        {
            std::fill(w.stamps.begin(), w.stamps.end(), 0);
            w.serial = 0;
        }
        ++w.serial;
    }
    const int32_t y0 = band * m_bandHeight;
    const int32_t y1 = std::min(y0 + m_bandHeight, m_height);
    for (int32_t y = y0; y <= y1; ++y)
    {
        const int32_t k = keptRow(y);
        Row& row = rows[y - y0];
        if (k >= 0)
        {
            row.stamps = &m_keptStamps[static_cast<size_t>(k) * m_stride];
            row.colours = &m_keptColours[static_cast<size_t>(k) * m_stride];
            row.current = frame;
        }
        else
        {
            const size_t inner = static_cast<size_t>(y - y0 - 1) * m_stride;
            row.stamps = &w.stamps[inner];
            row.colours = &w.colours[inner];
            row.current = w.serial;
        }
    }
}

bool SampleGrid::traced(int32_t x, int32_t y, int32_t frame, Vector3& colour) const
{
    if (m_bandHeight == 0 || x < 0 || x > m_width || y < 0 || y > m_height)
        return false;
    const int32_t k = keptRow(y);
    if (k < 0)
        return false;
    const size_t i = static_cast<size_t>(k) * m_stride + x;
    if (m_keptStamps[i] != frame)
        return false;
    colour = m_keptColours[i];
    return true;
}

size_t SampleGrid::bytes() const
{
    size_t n = (m_u.capacity() + m_v.capacity()) * sizeof(double);
    n += m_keptStamps.capacity() * sizeof(int32_t) + m_keptColours.capacity() * sizeof(Vector3);
    for (const Worker& w : m_workers)
        n += w.stamps.capacity() * sizeof(int32_t) + w.colours.capacity() * sizeof(Vector3);
    return n + m_workers.capacity() * sizeof(Worker);
}
