/*
 * Keeps the points at which a picture is sampled, and the colours traced there, for workers that
 * each handle one band of rows at a time. After configure sets the picture and arrange the bands,
 * a worker calls bandRows, traces into the rows it gets, and then finishBand, which copies them to
 * the kept rows if these are on. Rows are emptied by changing the number that counts as current,
 * not by clearing them. Neighbouring bands share an edge row, which a worker moving to the next
 * band reuses; otherwise each band has its own copy.
 */
#include "raytracer/SampleGrid.h"

#include "raytracer/PacketCameraRays.h"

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
        // Points lie on the corners of the pixels, so there is one more each way than there are
        // pixels.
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
    // Spreads the points evenly about the centre: width 4 and horizontal 2 give -1, -0.5, 0, 0.5
    // and 1.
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
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<double>().swap(m_u);
    std::vector<double>().swap(m_v);
    m_bandHeight = 0;
    std::vector<int32_t>().swap(m_keptStamps);
    std::vector<Vector3>().swap(m_keptColours);
    std::vector<Worker>().swap(m_workers);
    std::vector<uint8_t>().swap(m_freshEdges);
}

int32_t SampleGrid::pointCount(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return 0;
    // Multiplied in 64 bits so that an overflow of the 32-bit point index is seen, and reported as
    // 0.
    const int64_t n = (static_cast<int64_t>(width) + 1) * (static_cast<int64_t>(height) + 1);
    return n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

int32_t SampleGrid::bandCount(int32_t height, int32_t bandHeight)
{
    // Bands start every bandHeight rows; the last one ends at the picture's bottom row when
    // the height is not a multiple of the band height.
    int32_t bands = 1;
    // Height 100 in bands of 32 gives 4, the last one 4 rows high; height 96 gives 3.
    while ((bands - 1) * bandHeight < height - bandHeight)
        ++bands;
    return bands;
}

void SampleGrid::keepEveryRow(bool keep)
{
    // Takes effect at the next arrange. Until then m_keptEveryRow tells how the present storage is
    // laid out, and finishBand and traced go by that.
    m_keepEveryRow = keep;
}

bool SampleGrid::arrange(int32_t bandHeight, int32_t workers)
{
    if (!isConfigured() || bandHeight < 1 || workers < 1)
        return false;
    const bool sameLayout = bandHeight == m_bandHeight && m_keepEveryRow == m_keptEveryRow;
    // Surplus workers are kept, so asking for fewer costs nothing; asking for more leaves the rows
    // of the existing ones as they are.
    if (sameLayout && static_cast<int32_t>(m_workers.size()) >= workers)
        return true;
    const size_t stride = static_cast<size_t>(m_stride);
    const size_t bands = static_cast<size_t>(bandCount(m_height, bandHeight));
    // One row for each y from 0 to the height, followed by one for each band's bottom edge.
    const size_t kept = m_keepEveryRow ? static_cast<size_t>(m_height) + 1 + bands : 0;
    const size_t own = static_cast<size_t>(bandHeight) + 1;
    try
    {
        if (!sameLayout)
        {
            m_keptStamps.assign(kept * stride, 0);
            m_keptColours.assign(kept * stride, Vector3(0.0f, 0.0f, 0.0f));
            m_freshEdges.assign(bands, 0);
            m_workers.clear();
        }
        m_workers.resize(std::max(static_cast<size_t>(workers), m_workers.size()));
        for (Worker& w : m_workers)
        {
            if (w.stamps.size() == own * stride)
                continue;
            w = Worker();
            w.stamps.assign(own * stride, 0);
            w.colours.assign(own * stride, Vector3(0.0f, 0.0f, 0.0f));
        }
    }
    catch (const std::exception&)
    {
        // A failure drops all band storage and sets the band height to 0, which matches no valid
        // request, so the next arrange starts over. The configured picture stays.
        std::vector<int32_t>().swap(m_keptStamps);
        std::vector<Vector3>().swap(m_keptColours);
        std::vector<Worker>().swap(m_workers);
        std::vector<uint8_t>().swap(m_freshEdges);
        m_bandHeight = 0;
        return false;
    }
    m_bandHeight = bandHeight;
    m_keptEveryRow = m_keepEveryRow;
    return true;
}

SampleGrid::Row SampleGrid::workerRow(Worker& w, int32_t i)
{
    const int32_t y0 = w.band * m_bandHeight;
    const int32_t last = std::min(y0 + m_bandHeight, m_height) - y0;
    // Slots 0 and 1 hold the two edge rows, with w.top telling which is the top; inner rows follow
    // from slot 2. In a band of 4 with top 0, rows 0 to 4 use slots 0, 2, 3, 4 and 1. A shorter
    // last band still has its bottom row in an edge slot.
    const int32_t slot = i == 0 ? w.top : i == last ? 1 - w.top : i + 1;
    const size_t at = static_cast<size_t>(slot) * m_stride;
    return Row{&w.stamps[at], &w.colours[at], slot < 2 ? w.current[slot] : w.inner};
}

void SampleGrid::bandRows(int32_t band, int32_t worker, int32_t frame, Row* rows)
{
    Worker& w = m_workers[worker];
    const int32_t y0 = band * m_bandHeight;
    const int32_t y1 = std::min(y0 + m_bandHeight, m_height);
    // Asking again for the same band and frame skips this block, so points already traced in it
    // stay current.
    if (w.band != band || w.frame != frame)
    {
        // One band uses up to three new numbers: one for the inner rows and one for each edge.
        if (w.serial > INT32_MAX - 3)
        {
            // Every stamp handed out so far is forgotten at once (after 700 million bands).
            std::fill(w.stamps.begin(), w.stamps.end(), 0);
            w.serial = 0;
            w.band = -1;
        }
        // The edge row shared with the worker's last band stays when this band is its
        // neighbour, below or above; every other row starts afresh.
        const bool below = w.band >= 0 && w.frame == frame && band == w.band + 1;
        const bool above = w.band >= 0 && w.frame == frame && band == w.band - 1;
        w.inner = ++w.serial;
        if (below || above)
        {
            // Below: the last bottom row is this band's top. Above: the last top row is this
            // band's bottom. Either way the slots swap roles and the other one is new.
            w.top = 1 - w.top;
            // Going from band 3 to 4 with top 0, slot 1 becomes the top and keeps its number, so
            // its colours still count; slot 0 becomes the bottom and gets a new number.
            w.current[below ? 1 - w.top : w.top] = ++w.serial;
        }
        else
        {
            w.current[0] = ++w.serial;
            w.current[1] = ++w.serial;
        }
        m_freshEdges[band] = static_cast<uint8_t>((below ? 0 : kFreshTop) | (above ? 0 : kFreshBottom));
        w.band = band;
        w.frame = frame;
    }
    for (int32_t i = 0; i <= y1 - y0; ++i)
        rows[i] = workerRow(w, i);
}

void SampleGrid::finishBand(int32_t worker)
{
    if (!m_keptEveryRow)
        return;
    Worker& w = m_workers[worker];
    const int32_t y0 = w.band * m_bandHeight;
    const int32_t y1 = std::min(y0 + m_bandHeight, m_height);
    // Rows y0 .. y1 - 1 are this band's alone; its bottom row goes to the band's own kept row.
    for (int32_t i = 0; i <= y1 - y0; ++i)
    {
        const Row row = workerRow(w, i);
        // Two workers may finish neighbouring bands at the same time, so they must not write to
        // the same row. With height 100 and bands of 32, row 32 goes to kept row 101 for band 0
        // and to kept row 32 for band 1.
        const size_t k = static_cast<size_t>(i < y1 - y0 ? y0 + i : m_height + 1 + w.band) * m_stride;
        for (int32_t x = 0; x < m_stride; ++x)
        {
            // Points not traced for this band are skipped, so their kept stamps still name an
            // older frame.
            if (row.stamps[x] != row.current)
                continue;
            m_keptStamps[k + x] = w.frame;
            m_keptColours[k + x] = row.colours[x];
        }
    }
}

bool SampleGrid::traced(int32_t x, int32_t y, int32_t frame, Vector3& colour) const
{
    if (m_bandHeight == 0 || !m_keptEveryRow || x < 0 || x > m_width || y < 0 || y > m_height)
        return false;
    size_t i = static_cast<size_t>(y) * m_stride + x;
    if (m_keptStamps[i] != frame && y > 0 && (y % m_bandHeight == 0 || y == m_height))
    {
        // A point of the row two bands meet on may have been traced for the band above only.
        const int32_t above = y == m_height ? bandCount(m_height, m_bandHeight) - 1 : y / m_bandHeight - 1;
        i = static_cast<size_t>(m_height + 1 + above) * m_stride + x;
    }
    if (m_keptStamps[i] != frame)
        return false;
    colour = m_keptColours[i];
    return true;
}

int32_t SampleGrid::rowsTracedTwice() const
{
    int32_t n = 0;
    // An edge counts when both bands beside it started it afresh, so neither took it over from the
    // other.
    for (size_t b = 1; b < m_freshEdges.size(); ++b)
        n += (m_freshEdges[b - 1] & kFreshBottom) && (m_freshEdges[b] & kFreshTop);
    return n;
}

size_t SampleGrid::bytes() const
{
    size_t n = (m_u.capacity() + m_v.capacity()) * sizeof(double);
    n += m_keptStamps.capacity() * sizeof(int32_t) + m_keptColours.capacity() * sizeof(Vector3);
    for (const Worker& w : m_workers)
        n += w.stamps.capacity() * sizeof(int32_t) + w.colours.capacity() * sizeof(Vector3);
    return n + m_workers.capacity() * sizeof(Worker) + m_freshEdges.capacity();
}

void SampleGrid::directions(const int32_t* x, const int32_t* y, int32_t count, const Matrix3& camera, float* dx,
                            float* dy, float* dz) const
{
    // The loop below does the same work one ray at a time when the packet kernel returns false.
    if (PacketKernels::cameraDirections(m_u.data(), m_v.data(), x, y, count, camera.m, dx, dy, dz))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        Vector3 local, world;
        direction(x[i], y[i], local);
        camera.transform(local, world);
        dx[i] = world.x;
        dy[i] = world.y;
        dz[i] = world.z;
    }
}
