#include "raytracer/FrameRenderer.h"

#include <algorithm>
#include <climits>

#include "core/Assert.h"
#include "display/Display.h"
#include "display/FrameCompositor.h"
#include "display/SampleAverage.h"
#include "display/View.h"
#include "raytracer/RayTracer.h"
#include "raytracer/TracePool.h"
#include "raytracer/World.h"

FrameRenderer::FrameRenderer() = default;

FrameRenderer::~FrameRenderer() = default;

int32_t FrameRenderer::workerCount() const
{
    return m_tracePool ? m_tracePool->workerCount() : 1;
}

void FrameRenderer::wakeWorkers()
{
    if (m_tracePool != nullptr)
        m_tracePool->wake();
}

FrameRenderer::Worker& FrameRenderer::worker(int32_t index)
{
    if (static_cast<int32_t>(m_workers.size()) <= index)
        m_workers.resize(static_cast<size_t>(index + 1));
    if (!m_workers[index])
        m_workers[index] = std::make_unique<Worker>();
    return *m_workers[index];
}

bool FrameRenderer::fit(SampleGrid& grid, float& gridViewScale, float& gridZoom, int32_t width, int32_t height,
                        float viewScale, float zoom)
{
    if (grid.isConfigured() && grid.width() == width && grid.height() == height && gridViewScale == viewScale &&
        gridZoom == zoom)
        return true;
    gridViewScale = viewScale;
    gridZoom = zoom;
    const View view = View::forSize(width, height);
    if (grid.configure(width, height, view.horizontal * zoom, viewScale * view.vertical * zoom) &&
        grid.arrange(kFirstBandHeight, 1))
        return true;
    grid.release();
    return false;
}

bool FrameRenderer::fitGrid(const Display& display)
{
    return fit(m_grid, m_gridViewScale, m_gridZoom, display.width(), display.height(), display.viewScale(), m_viewZoom);
}

bool FrameRenderer::fitSupersampled(const Display& display, int32_t n)
{
    const int64_t width = static_cast<int64_t>(display.width()) * n;
    const int64_t height = static_cast<int64_t>(display.height()) * n;
    if (width > INT32_MAX / 2 || height > INT32_MAX / 2)
        return false;
    if (!fit(m_fineGrid, m_fineGridViewScale, m_fineGridZoom, static_cast<int32_t>(width), static_cast<int32_t>(height),
             display.viewScale(), m_viewZoom))
        return false;
    if ((m_fineImage.width() != width || m_fineImage.height() != height) &&
        !m_fineImage.resize(static_cast<int32_t>(width), static_cast<int32_t>(height)))
    {
        m_fineGrid.release();
        return false;
    }
    return true;
}

bool FrameRenderer::begin(const Frame& frame, bool supersampled)
{
    QUORVINAL_ASSERT(RendererSettings::isDetail(frame.settings.finestBlockPixels) && frame.settings.supersample >= 1);
    ++m_frameNumber;
    m_world = &frame.world;
    m_camera = frame.camera;
    m_eye = frame.eye;
    m_settings = &frame.settings;
    const int32_t s = frame.settings.firstBlockPixels;
    const int32_t n = supersampled ? frame.settings.supersample : 1;
    m_traceGrid = supersampled ? &m_fineGrid : &m_grid;
    m_traceWidth = frame.picture.width() * n;
    m_traceHeight = frame.picture.height() * n;
    m_bandCount = SampleGrid::bandCount(m_traceHeight, s);
    if (!supersampled && static_cast<int32_t>(m_bandQuads.size()) != m_bandCount)
        m_bandQuads.resize(static_cast<size_t>(m_bandCount));
    for (QuadList& list : m_bandQuads)
        list.clear();
    // Packets only read the world; the scalar tracer writes per-hit state into it, so it
    // traces on this thread alone. Textures that may not be sampled on other threads keep
    // the frame here too.
    m_packets = m_packetTracing && frame.world.onlyKnownKinds();
    m_parallel = m_packets && frame.world.texturesSharable() && m_bandCount >= 2 && workerCount() >= 2;
    const int32_t workers = m_parallel ? workerCount() : 1;
    if (!(supersampled || fitGrid(frame.picture)) || !m_traceGrid->arrange(s, workers))
        return false; // no grid for this size: nothing can be traced
    // A band claims each of its points at most once.
    const size_t bandPoints = (static_cast<size_t>(m_traceWidth) + 1) * (static_cast<size_t>(s) + 1);
    for (int32_t w = 0; w < workers; ++w)
    {
        Worker& each = worker(w);
        each.rows.resize(static_cast<size_t>(s) + 1);
        if (each.pendingX.size() < bandPoints)
        {
            each.pendingX.resize(bandPoints);
            each.pendingY.resize(bandPoints);
        }
    }
    if (m_packets)
        m_snapshot.build(frame.world);
    m_raysBefore[0] = tracedSampleCount();
    m_raysBefore[1] = shadowRayCount();
    m_raysBefore[2] = mirrorRayCount();
    if (m_keepAnatomy)
        m_anatomy.begin(m_bandCount, n, m_traceWidth, m_traceHeight, s, frame.settings.finestBlockPixels);
    return true;
}

void FrameRenderer::end()
{
    if (m_keepAnatomy)
        m_anatomy.setRays(tracedSampleCount() - m_raysBefore[0], shadowRayCount() - m_raysBefore[1],
                          mirrorRayCount() - m_raysBefore[2]);
}

template <typename SinkOf>
void FrameRenderer::traceBands(SinkOf sinkOf)
{
    if (m_parallel)
    {
        traceParallel(sinkOf);
        return;
    }
    for (int32_t index = 0; index < m_bandCount; ++index)
    {
        Band b = band(0, index);
        if (m_packets)
            traceBandPackets(b, sinkOf(b, index));
        else
            traceBand(b, sinkOf(b, index));
        m_traceGrid->finishBand(0);
    }
}

bool FrameRenderer::traceSupersampled(const Frame& frame, FrameCompositor& picture)
{
    // Several samples per pixel are composed in the renderer's own image and averaged into the
    // picture.
    const int32_t n = frame.settings.supersample;
    if (n <= 1 || !fitSupersampled(frame.picture, n))
        return false;
    if (begin(frame, true))
    {
        // Every band fills its own rows of the samples, on the workers or on this thread.
        traceBands([this](Band&, int32_t) { return CompositorSink{&m_fineImage}; });
        picture.finishClear(); // the averages cover every pixel
        SampleAverage::average(m_fineImage.pixels(), 4, frame.picture.width(), n,
                               reinterpret_cast<uint8_t*>(picture.words()), 0, frame.picture.height());
        picture.markFilled();
    }
    else
        clearUncovered(picture);
    end();
    return true;
}

bool FrameRenderer::traceInto(const Frame& frame, FrameCompositor& picture)
{
    // Each band's rows end where the next band's quads overwrite them.
    const bool traced = begin(frame, false);
    if (traced)
    {
        picture.markFilled();
        traceBands([&picture](Band&, int32_t) { return CompositorSink{&picture}; });
        picture.finishClear(); // the bands' quads cover every pixel
    }
    else
        clearUncovered(picture);
    end();
    return traced;
}

void FrameRenderer::clearUncovered(FrameCompositor& picture)
{
    if (!picture.clearPending())
        return;
    picture.clearPendingRows(0, picture.height());
    picture.finishClear();
}

bool FrameRenderer::traceInto(const Frame& frame, QuadCanvas& canvas)
{
    const bool traced = begin(frame, false);
    if (traced)
    {
        canvas.markFilled();
        traceBands([&canvas](Band&, int32_t) { return CanvasSink{&canvas}; });
    }
    end();
    return traced;
}

bool FrameRenderer::traceRecorded(const Frame& frame)
{
    const bool traced = begin(frame, false);
    if (traced)
        traceBands([this](Band&, int32_t index) { return ListSink{&m_bandQuads[index]}; });
    end();
    return traced;
}

FrameRenderer::Band FrameRenderer::band(int32_t workerIndex, int32_t index)
{
    Band b;
    if (m_keepAnatomy)
    {
        b.anatomyBlocks = &m_anatomy.bandBlocks(index);
        b.anatomyPoints = &m_anatomy.bandPoints(index);
    }
    b.worker = m_workers[workerIndex].get();
    m_traceGrid->bandRows(index, workerIndex, m_frameNumber, b.worker->rows.data());
    b.width = m_traceWidth;
    b.height = m_traceHeight;
    b.y0 = index * m_settings->firstBlockPixels;
    b.y1 = std::min(b.y0 + m_settings->firstBlockPixels, b.height);
    b.rowEnd = b.y1;
    b.grid = m_traceGrid;
    return b;
}

template <typename SinkOf>
void FrameRenderer::traceParallel(SinkOf& sinkOf)
{
    TracePool& pool = *m_tracePool;
    // One task per band: whichever worker runs a task traces the next band the schedule has for
    // it, so each worker takes a run of neighbours and the bands may go in any order to any
    // worker, as each traces into rows of its own. Each band records its quads, to be drawn band
    // by band exactly in the order one thread draws them, or fills them into the canvas
    // clipped to its own rows.
    const int32_t bands = m_bandCount;
    const int32_t workers = pool.workerCount();
    m_schedule.start(bands, workers);
    for (int32_t w = 0; w < workers; ++w)
        worker(w).taker = m_schedule.taker(w);
    pool.forEach(bands,
                 [&](int32_t, int32_t w)
                 {
                     // As many tasks as bands: there is always one left for this task.
                     const int32_t index = m_schedule.take(m_workers[w]->taker);
                     if (index < 0)
                         return;
                     Band b = band(w, index);
                     traceBandPackets(b, sinkOf(b, index));
                     m_traceGrid->finishBand(w);
                 });
}

template <typename Visit>
void FrameRenderer::forEachFirstBlock(const Band& band, Visit visit) const
{
    const int32_t s = m_settings->firstBlockPixels;
    const int32_t w = band.width;
    for (int32_t x0 = 0;; x0 += s)
    {
        visit(x0, x0 + s < w ? x0 + s : w);
        if (x0 >= w - s)
            break;
    }
}

template <typename Sink>
void FrameRenderer::traceBand(Band& band, const Sink& sink)
{
    forEachFirstBlock(band,
                      [this, &band, &sink](int32_t x0, int32_t x1)
                      {
                          Vector3 c0, c1, c2, c3;
                          sampleInto(band, x0, band.y0, c0);
                          sampleInto(band, x1, band.y0, c1);
                          sampleInto(band, x1, band.y1, c2);
                          sampleInto(band, x0, band.y1, c3);
                          blockInto(band, sink, x0, band.y0, x1, band.y1, c0, c1, c2, c3);
                      });
}

template <typename Sink>
void FrameRenderer::traceBandPackets(Band& band, const Sink& sink)
{
    Worker& w = *band.worker;
    const int32_t finest = m_settings->finestBlockPixels;
    SampleGrid::Row* rows = w.rows.data(); // rows[y - band.y0]
    const auto row = [rows, &band](int32_t y) -> SampleGrid::Row&
    {
        return rows[y - band.y0];
    };
    SampleGrid::Row& top = row(band.y0);
    SampleGrid::Row& bottom = row(band.y1);
    // Point (x, y) of row r joins the pending samples unless the frame has it already; it is
    // stamped now and coloured when its packet is traced, before anything reads it.
    int32_t* pendingX = w.pendingX.data();
    int32_t* pendingY = w.pendingY.data();
    int32_t pending = 0;
    const auto claim = [pendingX, pendingY, &pending](SampleGrid::Row& r, int32_t x, int32_t y)
    {
        if (r.stamps[x] == r.current)
            return;
        r.stamps[x] = r.current;
        pendingX[pending] = x;
        pendingY[pending] = y;
        ++pending;
    };
    // A split block's halves go into the tree, with the points they need.
    const auto split = [&](int32_t i, const Block& b)
    {
        const int32_t xm = middle(b.x0, b.x1);
        const int32_t ym = middle(b.y0, b.y1);
        SampleGrid::Row& upper = row(b.y0);
        SampleGrid::Row& centre = row(ym);
        SampleGrid::Row& lower = row(b.y1);
        claim(upper, xm, b.y0);
        claim(centre, b.x1, ym);
        claim(lower, xm, b.y1);
        claim(centre, b.x0, ym);
        claim(centre, xm, ym);
        w.tree[i].firstChild = static_cast<int32_t>(w.tree.size());
        w.tree.push_back(Block{b.x0, b.y0, xm, ym, -1});
        w.tree.push_back(Block{xm, b.y0, b.x1, ym, -1});
        w.tree.push_back(Block{xm, ym, b.x1, b.y1, -1});
        w.tree.push_back(Block{b.x0, ym, xm, b.y1, -1});
    };

    // The corners of the band's first-level blocks.
    w.tree.clear();
    forEachFirstBlock(band,
                      [&](int32_t x0, int32_t x1)
                      {
                          w.tree.push_back(Block{x0, band.y0, x1, band.y1, -1});
                          claim(top, x0, band.y0);
                          claim(top, x1, band.y0);
                          claim(bottom, x1, band.y1);
                          claim(bottom, x0, band.y1);
                      });
    const int32_t firstBlocks = static_cast<int32_t>(w.tree.size());
    tracePending(band, pending);
    pending = 0;

    // The first level's blocks as splits() decides them, in a row between the band's two
    // edge rows: each block's left edge is the one before's right (the same squared
    // distance, its difference negated).
    const auto apart = [](const Vector3& a, const Vector3& b)
    {
        const Vector3 d = a.minus(b);
        return d.dot(d) > kSplitThreshold;
    };
    if (band.y1 - band.y0 > finest)
    {
        bool leftApart = apart(top.colours[w.tree[0].x0], bottom.colours[w.tree[0].x0]);
        for (int32_t i = 0; i < firstBlocks; ++i)
        {
            const Block b = w.tree[i];
            const Vector3& c0 = top.colours[b.x0];
            const Vector3& c1 = top.colours[b.x1];
            const Vector3& c2 = bottom.colours[b.x1];
            const Vector3& c3 = bottom.colours[b.x0];
            const bool rightApart = apart(c2, c1);
            const bool splits = b.x1 - b.x0 > finest && (leftApart || rightApart || apart(c1, c0) || apart(c3, c2));
            leftApart = rightApart;
            if (splits)
                split(i, b);
        }
    }
    tracePending(band, pending);
    pending = 0;

    // Level by level below: the blocks blockInto would split, and the points their halves need.
    for (int32_t begin = firstBlocks, end = static_cast<int32_t>(w.tree.size()); begin < end;)
    {
        for (int32_t i = begin; i < end; ++i)
        {
            const Block b = w.tree[i];
            const SampleGrid::Row& upper = row(b.y0);
            const SampleGrid::Row& lower = row(b.y1);
            if (splits(finest, b.x0, b.y0, b.x1, b.y1, upper.colours[b.x0], upper.colours[b.x1], lower.colours[b.x1],
                       lower.colours[b.x0]))
                split(i, b);
        }
        tracePending(band, pending);
        pending = 0;
        begin = end;
        end = static_cast<int32_t>(w.tree.size());
    }

    // Every point is traced and every split decided: the quads go out in traceBand's order. A
    // block's right column is the next one's left.
    for (int32_t i = 0; i < firstBlocks; ++i)
    {
        const uint8_t covered = i + 1 < firstBlocks ? kRightCovered : 0;
        const Block& b = w.tree[i];
        if (b.firstChild >= 0)
            drawTree(band, sink, i, covered);
        else
            emitBlock(band, sink, b.x0, b.y0, b.x1, b.y1, top.colours[b.x0], top.colours[b.x1], bottom.colours[b.x1],
                      bottom.colours[b.x0], covered);
    }
}

template <typename Sink>
void FrameRenderer::drawTree(Band& band, const Sink& sink, int32_t index, uint8_t covered)
{
    const Block& b = band.worker->tree[index];
    if (b.firstChild >= 0)
    {
        // The halves share the middle column and row: the top left's right column and bottom
        // row are the top right's left column and the bottom left's top row, the top right's
        // bottom row is the bottom right's top row, and the bottom right's left column is the
        // bottom left's right column; the outer edges are the block's.
        const uint8_t left = covered & kLeftCovered, right = covered & kRightCovered;
        const uint8_t bottom = covered & kBottomCovered;
        drawTree(band, sink, b.firstChild, left | kRightCovered | kBottomCovered);
        drawTree(band, sink, b.firstChild + 1, right | kBottomCovered);
        drawTree(band, sink, b.firstChild + 2, kLeftCovered | right | bottom);
        drawTree(band, sink, b.firstChild + 3, left | bottom);
        return;
    }
    const SampleGrid::Row& top = band.row(b.y0);
    const SampleGrid::Row& bottom = band.row(b.y1);
    emitBlock(band, sink, b.x0, b.y0, b.x1, b.y1, top.colours[b.x0], top.colours[b.x1], bottom.colours[b.x1],
              bottom.colours[b.x0], covered);
}

void FrameRenderer::tracePending(Band& band, int32_t total)
{
    if (total == 0)
        return;
    Worker& w = *band.worker;
    w.tracedSamples += total;
    if (band.anatomyPoints != nullptr)
        for (int32_t i = 0; i < total; ++i)
            band.anatomyPoints->push_back(FrameAnatomy::Point{w.pendingX[i], w.pendingY[i]});
    w.tracer.traceRays(
        *m_world, m_snapshot, m_eye, total,
        [this, &band, &w](int32_t first, int32_t n, float* dx, float* dy, float* dz)
        { band.grid->directions(w.pendingX.data() + first, w.pendingY.data() + first, n, m_camera, dx, dy, dz); },
        [&band, &w](int32_t i, const Vector3& colour) { band.row(w.pendingY[i]).colours[w.pendingX[i]] = colour; });
}

void FrameRenderer::sampleInto(Band& band, int32_t x, int32_t y, Vector3& colour)
{
    SampleGrid::Row& row = band.row(y);
    if (row.stamps[x] == row.current)
    {
        colour = row.colours[x];
        return;
    }
    Vector3 local;
    band.grid->direction(x, y, local);
    Ray ray;
    ray.origin = m_eye;
    m_camera.transform(local, ray.direction);
    RayTracer::trace(*m_world, colour, ray, true);
    row.stamps[x] = row.current;
    row.colours[x] = colour;
    ++band.worker->tracedSamples;
    if (band.anatomyPoints != nullptr)
        band.anatomyPoints->push_back(FrameAnatomy::Point{x, y});
}

template <typename Sink>
void FrameRenderer::emitQuad(Band& band, const Sink& sink, int32_t x, int32_t y, int32_t w, int32_t h,
                             const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3,
                             uint8_t covered)
{
    ++band.worker->quads;
    // In a canvas only the band's rows, and not the edges later quads fill again.
    const GradientQuad::Clip clip{(covered & kLeftCovered) != 0 ? x + 1 : x, band.y0,
                                  (covered & kRightCovered) != 0 ? x + w - 1 : x + w,
                                  std::min(band.rowEnd, (covered & kBottomCovered) != 0 ? y + h - 1 : y + h)};
    sink.put(x, y, w, h, c0, c1, c2, c3, clip);
}

template <typename Sink>
void FrameRenderer::emitBlock(Band& band, const Sink& sink, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3,
                              uint8_t covered)
{
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    if (band.anatomyBlocks != nullptr)
        band.anatomyBlocks->push_back(FrameAnatomy::Block{x0, y0, x1, y1});
    // A block one pixel across takes one colour.
    if (w <= 2 || h <= 2)
        emitQuad(band, sink, x0, y0, w, h, c1, c1, c1, c1, covered);
    else
        emitQuad(band, sink, x0, y0, w, h, c0, c1, c2, c3, covered);
}

template <typename Sink>
void FrameRenderer::blockInto(Band& band, const Sink& sink, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    if (!splits(m_settings->finestBlockPixels, x0, y0, x1, y1, c0, c1, c2, c3))
    {
        emitBlock(band, sink, x0, y0, x1, y1, c0, c1, c2, c3, 0);
        return;
    }
    const int32_t xm = middle(x0, x1);
    const int32_t ym = middle(y0, y1);
    Vector3 top, right, bottom, left, centre;
    sampleInto(band, xm, y0, top);
    sampleInto(band, x1, ym, right);
    sampleInto(band, xm, y1, bottom);
    sampleInto(band, x0, ym, left);
    sampleInto(band, xm, ym, centre);
    blockInto(band, sink, x0, y0, xm, ym, c0, top, centre, left);
    blockInto(band, sink, xm, y0, x1, ym, top, c1, right, centre);
    blockInto(band, sink, xm, ym, x1, y1, centre, right, c2, bottom);
    blockInto(band, sink, x0, ym, xm, y1, left, centre, bottom, c3);
}

void FrameRenderer::traceCameraRays(const World& world, const Vector3& eye, const Vector3* directions, int32_t count,
                                    Vector3* colours)
{
    if (!m_packetTracing || !world.onlyKnownKinds())
    {
        Ray ray;
        ray.origin = eye;
        for (int32_t i = 0; i < count; ++i)
        {
            ray.direction = directions[i];
            RayTracer::trace(world, colours[i], ray, true);
        }
        return;
    }
    m_snapshot.build(world);
    worker(0).tracer.traceRays(
        world, m_snapshot, eye, count,
        [directions](int32_t first, int32_t n, float* dx, float* dy, float* dz)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                dx[i] = directions[first + i].x;
                dy[i] = directions[first + i].y;
                dz[i] = directions[first + i].z;
            }
        },
        [colours](int32_t i, const Vector3& colour) { colours[i] = colour; });
}

int64_t FrameRenderer::packetRayCount() const
{
    int64_t n = 0;
    for (const std::unique_ptr<Worker>& w : m_workers)
        n += w ? w->tracer.rayCount() : 0;
    return n;
}

int64_t FrameRenderer::tracedSampleCount() const
{
    return sumOverWorkers(&Worker::tracedSamples);
}

int64_t FrameRenderer::shadowRayCount() const
{
    int64_t n = 0;
    for (const std::unique_ptr<Worker>& w : m_workers)
        n += w ? w->tracer.shadowRayCount() : 0;
    return n;
}

int64_t FrameRenderer::mirrorRayCount() const
{
    int64_t n = 0;
    for (const std::unique_ptr<Worker>& w : m_workers)
        n += w ? w->tracer.mirrorRayCount() : 0;
    return n;
}

int64_t FrameRenderer::quadCount() const
{
    return sumOverWorkers(&Worker::quads);
}

int64_t FrameRenderer::sumOverWorkers(int64_t Worker::*count) const
{
    int64_t n = 0;
    for (const std::unique_ptr<Worker>& w : m_workers)
        n += w ? (*w).*count : 0;
    return n;
}
