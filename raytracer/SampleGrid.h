#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/Matrix3.h"
#include "geometry/Vector3.h"

// The sample points of a picture of width x height pixels: one at every pixel corner,
// (width + 1) x (height + 1), column x from the left and row y from the top.
//
// A frame is traced in bands of rows: band b covers rows b * bandHeight to
// b * bandHeight + bandHeight (the last band ends at the picture's bottom row), so neighbouring
// bands meet on one row. Per point the grid keeps the colour traced for it and a stamp that says
// whether that colour is current. Every worker traces into rows of its own, so no two workers
// ever write the same memory: a worker that goes on to the band below (or above) the one it has
// just traced keeps the row they share, already traced; a worker that starts a band apart from
// its last one starts both of its edge rows afresh, and the row it shares with a band another
// worker traces is traced by both (the same colours: a point's colour depends on its ray alone).
// So a 3840 x 2160 frame in bands of 4 rows needs a few megabytes instead of a colour for every
// point. Keeping every row (for reading a frame's points afterwards) copies each band's points
// into rows kept for the whole frame when the band is done.
//
// Each point's camera-space ray direction is computed when asked for, from the view's extents.
class SampleGrid
{
public:
    // One row of a band: its points' stamps and colours (indexed by column), and the stamp
    // value that marks a point of this row as traced for the band being traced.
    struct Row
    {
        int32_t* stamps;
        Vector3* colours;
        int32_t current;
    };

    SampleGrid() = default;
    SampleGrid(const SampleGrid&) = delete;
    SampleGrid& operator=(const SampleGrid&) = delete;

    // Number of points of a width x height picture, (width + 1) x (height + 1); 0 for a size
    // whose points cannot be counted in 32 bits.
    static int32_t pointCount(int32_t width, int32_t height);

    // A new picture size and view: point (x, y) lies at (horizontal x (x / width - 0.5),
    // vertical x (y / height - 0.5)) on the view plane at distance 1. Drops every row. False for
    // an empty picture, one whose points cannot be counted (pointCount), or when the direction
    // tables cannot be allocated; the grid is then empty.
    bool configure(int32_t width, int32_t height, double horizontal, double vertical);
    void release();
    bool isConfigured() const { return !m_u.empty(); }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // Unit camera-space direction of the primary ray through point (x, y).
    void direction(int32_t x, int32_t y, Vector3& out) const
    {
        const double u = m_u[x];
        const double v = m_v[y];
        const float d = static_cast<float>(std::sqrt(u * u + v * v + 1.0));
        out = Vector3(static_cast<float>(u / d), static_cast<float>(v / d), static_cast<float>(1.0 / d));
    }

    // World-space directions of the primary rays through points (x[i], y[i]): direction()
    // turned by camera (Matrix3::transform), for count points at once on vector lanes.
    void directions(const int32_t* x, const int32_t* y, int32_t count, const Matrix3& camera, float* dx, float* dy,
                    float* dz) const;

    // Number of bands of bandHeight rows that cover the picture.
    static int32_t bandCount(int32_t height, int32_t bandHeight);

    // Makes room for bands of bandHeight rows traced by up to `workers` workers at a time.
    // Allocates only when the band height changes or more workers are asked for than before;
    // stamps start at 0. False when the rows cannot be allocated (nothing can be traced then).
    bool arrange(int32_t bandHeight, int32_t workers);
    // Keep every row for the whole frame instead of only the shared ones, so that every point
    // a frame traced can be read afterwards (costs a colour and a stamp per point). Takes
    // effect at the next arrange.
    void keepEveryRow(bool keep);

    // The rows of band `band` as worker `worker` traces it in frame `frame`: rows[i] is row
    // band * bandHeight + i, for every row of the band, all the worker's own. They stay current
    // while the worker keeps tracing the same band of the same frame; the edge row the band
    // shares with the worker's last band of the frame stays current too.
    void bandRows(int32_t band, int32_t worker, int32_t frame, Row* rows);
    int32_t bandHeight() const { return m_bandHeight; }
    // The worker is done with the band bandRows last gave it: its points are copied into the
    // rows kept for the frame when the grid keeps every row (nothing otherwise).
    void finishBand(int32_t worker);

    // Whether point (x, y) was traced in the frame, and its colour; only with keepEveryRow.
    bool traced(int32_t x, int32_t y, int32_t frame, Vector3& colour) const;
    // Rows between two bands that both bands of the last frame (as far as it was traced)
    // started afresh: traced by both, at most twice the points of one row.
    int32_t rowsTracedTwice() const;

    // Bytes held for the points' stamps and colours and the direction tables.
    size_t bytes() const;

private:
    // A worker's rows: two edge rows (slots 0 and 1) and the bandHeight - 1 inner rows.
    struct Worker
    {
        std::vector<int32_t> stamps;
        std::vector<Vector3> colours;
        int32_t band = -1;
        int32_t frame = 0;
        int32_t top = 0;      // edge slot of the band's top row; the other is its bottom row
        int32_t current[2]{}; // per edge slot, the stamp of its current points
        int32_t inner = 0;    // stamp of the inner rows' current points
        int32_t serial = 0;   // the last stamp handed out
    };
    // Per band of the frame, whether its top and bottom rows started afresh.
    enum : uint8_t
    {
        kFreshTop = 1,
        kFreshBottom = 2
    };

    // Row i of the worker's band (see bandRows).
    Row workerRow(Worker& w, int32_t i);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;    // points per row
    std::vector<double> m_u; // per column: horizontal view-plane coordinate
    std::vector<double> m_v; // per row: vertical view-plane coordinate
    int32_t m_bandHeight = 0;
    bool m_keepEveryRow = false;
    bool m_keptEveryRow = false; // the layout arranged
    // With keepEveryRow: every picture row, each copied from the band whose top or inner row it
    // is; then, one per band, the band's bottom row (whose points the band below may lack).
    std::vector<int32_t> m_keptStamps;
    std::vector<Vector3> m_keptColours;
    std::vector<Worker> m_workers;
    std::vector<uint8_t> m_freshEdges; // per band: kFreshTop | kFreshBottom
};
