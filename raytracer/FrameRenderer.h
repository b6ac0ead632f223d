#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/FrameCompositor.h"
#include "geometry/Matrix3.h"
#include "geometry/Ray.h"
#include "geometry/Vector3.h"
#include "raytracer/BandSchedule.h"
#include "raytracer/CacheLineAllocator.h"
#include "raytracer/FrameAnatomy.h"
#include "raytracer/PacketTracer.h"
#include "raytracer/PacketWorld.h"
#include "raytracer/QuadList.h"
#include "raytracer/RendererSettings.h"
#include "raytracer/SampleGrid.h"

class Display;
class TracePool;
class World;

// Turns a world into a frame by adaptive block subdivision: the picture is cut into bands of
// first-level blocks, each block's corners are traced into the renderer's sample grid, and a
// block whose neighbouring corners differ is cut into four, down to the finest block; every
// finished block becomes a smooth-shaded quad (drawn, recorded per band, or composed). Bands
// go to the trace pool's workers when the world allows it; frames are the same for any
// number of workers, and in packets or through the scalar tracer. One renderer may draw many
// worlds, one frame after another (the demo's six scenes share one, and so its grid and its
// workers' lists).
//
// With n x n samples per pixel (RendererSettings::supersample) on a display that composes its
// picture, a frame is traced at n times the display's size each way into the renderer's own
// image, in its own grid, and every n x n block of it is averaged into the display's picture
// (SampleAverage, as a supersampled capture averages its frames). Both are sized when the
// display's size or n changes, never in a frame.
class FrameRenderer
{
public:
    // Block corners whose squared colour distance exceeds this split the block.
    static constexpr float kSplitThreshold = 0.0075f;

    // Whether the block from corner (x0, y0) to (x1, y1) with these corner colours (top left,
    // top right, bottom right, bottom left) is cut into four: larger than the finest block both
    // ways, and two neighbouring corners differ by more than the threshold.
    static bool splits(int32_t finestBlockPixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Vector3& c0,
                       const Vector3& c1, const Vector3& c2, const Vector3& c3)
    {
        if (x1 - x0 <= finestBlockPixels || y1 - y0 <= finestBlockPixels)
            return false;
        const auto apart = [](const Vector3& a, const Vector3& b)
        {
            const Vector3 d = a.minus(b);
            return d.dot(d) > kSplitThreshold;
        };
        return apart(c1, c0) || apart(c2, c1) || apart(c3, c2) || apart(c0, c3);
    }

    // Rows the grid is first arranged for: the demo's first-level block, on one worker.
    static constexpr int32_t kFirstBandHeight = 4;

    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The pool whose workers trace the frames; null (the default): the calling thread alone.
    void setTracePool(TracePool* pool) { m_tracePool = pool; }
    int32_t workerCount() const;
    // A frame is starting: the pool's workers get up while its serial part (the scene's
    // update) runs, so that they are there for its first band.
    void wakeWorkers();
    // Camera and shadow rays traced in packets on vector lanes (true, the default) or every
    // sample through the scalar RayTracer, the reference, on the calling thread.
    void setPacketTracing(bool on) { m_packetTracing = on; }
    bool packetTracing() const { return m_packetTracing; }

    // Sets the sample grid up for the display's size and view unless it already is: the
    // points' directions, and rows for bands of kFirstBandHeight on one worker, so that a size
    // too big for this machine's memory shows at once. False when the grid cannot be allocated:
    // nothing can be traced at that size. trace calls it every frame; a program calls it before
    // its first frame to refuse such a size.
    bool fitGrid(const Display& display);
    // The view plane's extents times this from the next frame on (1, the default: the display's
    // view; less: a narrower field of view). The grid's directions are made again when it changes.
    void setViewZoom(float zoom) { m_viewZoom = zoom; }
    float viewZoom() const { return m_viewZoom; }
    // The sample points of the last frame (see SampleGrid).
    const SampleGrid& grid() const { return m_grid; }
    // Keep every traced point of a frame for reading afterwards (SampleGrid::keepEveryRow).
    void keepEverySample(bool keep) { m_grid.keepEveryRow(keep); }
    // Keep what each frame is made of (its blocks, its traced points, its rays by kind) for
    // showing it, from the next frame on; off (the default), nothing is kept and the frames are
    // the same either way.
    void keepAnatomy(bool keep) { m_keepAnatomy = keep; }
    bool keepsAnatomy() const { return m_keepAnatomy; }
    // What the last frame traced while keepAnatomy was on is made of.
    const FrameAnatomy& anatomy() const { return m_anatomy; }

    // Traces a frame of the world, prepared for rays from eye, seen through the camera
    // (camera to world), into the sample grid. Quads are recorded in bandQuads()
    // when record is true or the frame was traced on several workers for a display without a
    // quad canvas; otherwise they are filled band by band into the display's canvas
    // (Display::quadCanvas), by the workers or by this thread, or drawn as they come. Returns whether they were
    // recorded (and not drawn). A frame with several samples per pixel is composed and averaged into the display's
    // compositor when it has one and record is false; otherwise it is traced with one sample per
    // pixel.
    bool trace(Display& display, const World& world, const Matrix3& camera, const Vector3& eye,
               const RendererSettings& settings, bool record);
    // The gradient quads of the last frame, one list per first-level band (top to bottom) in
    // drawing order, when trace said they were recorded.
    const std::vector<QuadList>& bandQuads() const { return m_bandQuads; }
    // Frames traced so far.
    int32_t frameNumber() const { return m_frameNumber; }

    // RayTracer::trace(world, colours[i], {eye, directions[i]}, true) for every ray, in
    // packets when the world allows it. eye is the point last given to the world's setRayOrigin.
    void traceCameraRays(const World& world, const Vector3& eye, const Vector3* directions, int32_t count,
                         Vector3* colours);
    // Camera rays traced in packets, on all workers together.
    int64_t packetRayCount() const;
    // Sample points traced, in packets or one by one, on all workers together.
    int64_t tracedSampleCount() const;
    // Shadow rays and mirror rays traced in packets, on all workers together.
    int64_t shadowRayCount() const;
    int64_t mirrorRayCount() const;
    // Gradient quads the frames were made of (drawn, recorded or filled), on all workers together.
    int64_t quadCount() const;

private:
    struct Block
    {
        int32_t x0, y0, x1, y1;
        int32_t firstChild; // a split block's four halves start here in the worker's tree; -1 for a leaf
    };
    // One worker's working storage, kept from frame to frame so that nothing is allocated once
    // the lists have grown to a frame's needs; on cache lines of its own.
    struct alignas(64) Worker
    {
        PacketTracer tracer;
        int64_t tracedSamples = 0;
        int64_t quads = 0;
        BandSchedule::Taker taker; // where its bands come from in a frame on several workers
        std::vector<SampleGrid::Row, CacheLineAllocator<SampleGrid::Row>> rows; // the band being traced
        // The sample points claimed and not yet traced.
        std::vector<int32_t, CacheLineAllocator<int32_t>> pendingX;
        std::vector<int32_t, CacheLineAllocator<int32_t>> pendingY;
        // The band's blocks, level by level, each split one pointing at its halves.
        std::vector<Block, CacheLineAllocator<Block>> tree;
    };
    // Where one band's samples and quads go.
    struct Band
    {
        Worker* worker = nullptr;
        Display* display = nullptr;
        QuadList* quads = nullptr; // recorded here when set
        // When set, the band's finished blocks and traced points are kept here too.
        std::vector<FrameAnatomy::Block>* anatomyBlocks = nullptr;
        std::vector<FrameAnatomy::Point>* anatomyPoints = nullptr;
        // When set, quads are filled into this picture straight away, clipped to the band's
        // rows (y0 .. rowEnd - 1), instead of going to quads or display.
        QuadCanvas* canvas = nullptr;
        FrameCompositor* compositor = nullptr; // the canvas, when it is a compositor
        int32_t rowEnd = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t y0 = 0;
        int32_t y1 = 0;
        // The band's rows of the sample grid: rows[i] is row y0 + i.
        const SampleGrid* grid = nullptr;
        SampleGrid::Row& row(int32_t y) const { return worker->rows[y - y0]; }
    };
    // At the end of a traced frame, the rays it sent into the anatomy when that is kept.
    struct FrameEnd
    {
        FrameRenderer* renderer;
        const int64_t* raysBefore; // traced samples, shadow rays, mirror rays before the frame
        ~FrameEnd();
    };

    Worker& worker(int32_t index);
    // A worker's counter summed over the workers.
    int64_t sumOverWorkers(int64_t Worker::*count) const;
    Band band(Display& display, QuadList* quads, int32_t workerIndex, int32_t index);
    // The band's quads filled into the canvas (compositor: the canvas, when it is one), clipped
    // to the band's rows, instead of being recorded or drawn; nothing changes without a canvas.
    static void fillInto(Band& band, QuadCanvas* canvas, FrameCompositor* compositor);
    // The band's blocks, traced one sample at a time as the subdivision needs them.
    void traceBand(Band& band);
    // The band's sample points gathered level by level and traced in packets, then drawn as
    // traceBand draws it.
    void traceBandPackets(Band& band);
    // Edges of a block that quads drawn after it fill again: a canvas need not fill them first.
    enum CoveredEdges : uint8_t
    {
        kLeftCovered = 1,
        kRightCovered = 2,
        kBottomCovered = 4,
    };
    // Draws block `index` of the worker's tree, or its halves in traceBand's order.
    void drawTree(Band& band, int32_t index, uint8_t covered);
    // Calls visit(x0, x1) for the band's first-level blocks, left to right; the last column
    // ends at the picture's edge when the width is not a multiple of the block side.
    template <typename Visit>
    void forEachFirstBlock(const Band& band, Visit visit) const;
    // Point (x, y) joins the worker's pending samples, unless the frame has it already.
    static void claimSample(Band& band, int32_t x, int32_t y)
    {
        SampleGrid::Row& row = band.row(y);
        if (row.stamps[x] == row.current)
            return;
        // Stamped now, coloured when its packet is traced, before anything reads it.
        row.stamps[x] = row.current;
        band.worker->pendingX.push_back(x);
        band.worker->pendingY.push_back(y);
    }
    void tracePending(Band& band);
    void sampleInto(Band& band, int32_t x, int32_t y, Vector3& colour);
    void blockInto(Band& band, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Vector3& c0, const Vector3& c1,
                   const Vector3& c2, const Vector3& c3);
    void emitQuad(Band& band, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0, const Vector3& c1,
                  const Vector3& c2, const Vector3& c3, uint8_t covered);
    // The quad of a block that is not split.
    void emitBlock(Band& band, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Vector3& c0, const Vector3& c1,
                   const Vector3& c2, const Vector3& c3, uint8_t covered);
    // Traces the frame's bands on the pool's workers, recording their quads, or filling them
    // into the canvas band by band when one is given (compositor: the canvas, when it is one).
    void traceParallel(Display& display, QuadCanvas* canvas, FrameCompositor* compositor);
    // Sets a grid up for a width x height picture seen at the display's view scale unless it
    // already is; false when it cannot be allocated (the grid is then empty).
    static bool fit(SampleGrid& grid, float& gridViewScale, float& gridZoom, int32_t width, int32_t height,
                    float viewScale, float zoom);
    // The grid and image of a frame with n x n samples per pixel of the display, made ready;
    // false when they cannot be had (the frame then takes one sample per pixel).
    bool fitSupersampled(const Display& display, int32_t n);

    SampleGrid m_grid;
    BandSchedule m_schedule;
    float m_gridViewScale = 0.0f; // the display's view scale the grid was set up for
    float m_viewZoom = 1.0f;
    float m_gridZoom = 1.0f; // the zoom the grid was set up for
    // A supersampled frame's grid and its samples composed, n times the display's size each way.
    SampleGrid m_fineGrid;
    float m_fineGridViewScale = 0.0f;
    float m_fineGridZoom = 1.0f;
    FrameCompositor m_fineImage;
    // The picture the frame being traced fills: its grid, its size in samples, its bands.
    SampleGrid* m_traceGrid = &m_grid;
    int32_t m_traceWidth = 0;
    int32_t m_traceHeight = 0;
    int32_t m_bandCount = 0;
    TracePool* m_tracePool = nullptr;
    bool m_packetTracing = true;
    int32_t m_frameNumber = 0;
    // The frame being traced.
    const World* m_world = nullptr;
    Matrix3 m_camera;
    Vector3 m_eye{0.0f, 0.0f, 0.0f};
    RendererSettings m_settings;
    bool m_packets = false;
    PacketWorld m_snapshot; // the world's numbers for the packet kernels, shared by the workers
    std::vector<QuadList> m_bandQuads;
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_keepAnatomy = false;
    FrameAnatomy m_anatomy;
};
