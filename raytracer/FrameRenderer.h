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

    // Where a block that splits is cut, between its corners a and b along one axis: the column
    // (or row) its halves share, for the scalar and the packet tracing alike.
    static int32_t middle(int32_t a, int32_t b) { return a + (b - a + 1) / 2; }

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

    // What a frame is traced from: the world, prepared for rays from eye (the point last given
    // to its setRayOrigin), seen through the camera (camera to world), with these settings, at
    // the size and view of the picture (a display).
    struct Frame
    {
        const World& world;
        const Matrix3& camera;
        const Vector3& eye;
        const RendererSettings& settings;
        const Display& picture;
    };
    // The outputs of a frame, one call each; every one traces the frame into the sample grid,
    // band by band on the pool's workers when the world allows it, and returns false when no
    // grid fits the picture's size (nothing traced). The quads filled into the composed
    // picture or into a canvas, each band clipped to its own rows:
    bool traceInto(const Frame& frame, FrameCompositor& picture);
    bool traceInto(const Frame& frame, QuadCanvas& canvas);
    // The quads recorded in bandQuads(), for the caller to draw band by band in order:
    bool traceRecorded(const Frame& frame);
    // settings.supersample x supersample samples per pixel, traced at that many times the
    // picture's size each way into the renderer's own image and averaged into picture. False,
    // with nothing traced, when the frame has one sample per pixel or the renderer cannot hold
    // that many (the caller then traces one sample per pixel).
    bool traceSupersampled(const Frame& frame, FrameCompositor& picture);
    // The gradient quads of the last frame, one list per first-level band (top to bottom) in
    // drawing order, of the last frame traceRecorded traced.
    const std::vector<QuadList>& bandQuads() const { return m_bandQuads; }
    // Frames traced so far.
    int32_t frameNumber() const { return m_frameNumber; }
    // Workers the last frame was traced on: the pool's, or 1 for a frame on the calling thread.
    int32_t lastFrameWorkers() const { return m_parallel ? workerCount() : 1; }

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
    // Gradient quads the frames were made of (recorded or filled), on all workers together.
    int64_t quadCount() const;

private:
    // A clear still pending in a picture no quads were filled into (FrameCompositor::clearLater).
    static void clearUncovered(FrameCompositor& picture);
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
        // The sample points claimed and not yet traced: room for every point of a band.
        std::vector<int32_t, CacheLineAllocator<int32_t>> pendingX;
        std::vector<int32_t, CacheLineAllocator<int32_t>> pendingY;
        // The band's blocks, level by level, each split one pointing at its halves.
        std::vector<Block, CacheLineAllocator<Block>> tree;
    };
    // Where one band's samples and quads go.
    struct Band
    {
        Worker* worker = nullptr;
        // When set, the band's finished blocks and traced points are kept here too.
        std::vector<FrameAnatomy::Block>* anatomyBlocks = nullptr;
        std::vector<FrameAnatomy::Point>* anatomyPoints = nullptr;
        // A canvas takes the band's quads clipped to its rows y0 .. rowEnd - 1.
        int32_t rowEnd = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t y0 = 0;
        int32_t y1 = 0;
        // The band's rows of the sample grid: rows[i] is row y0 + i.
        const SampleGrid* grid = nullptr;
        SampleGrid::Row& row(int32_t y) const { return worker->rows[y - y0]; }
    };
    // Where a band's quads go, the renderer's outputs: filled into the composed picture (without
    // a virtual call for each quad) or a canvas, clipped to the band's rows, or recorded.
    struct CompositorSink
    {
        FrameCompositor* picture;
        void put(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0, const Vector3& c1, const Vector3& c2,
                 const Vector3& c3, const GradientQuad::Clip& clip) const
        {
            picture->fillGradientQuadRows(x, y, w, h, c0, c1, c2, c3, clip);
        }
    };
    struct CanvasSink
    {
        QuadCanvas* canvas;
        void put(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0, const Vector3& c1, const Vector3& c2,
                 const Vector3& c3, const GradientQuad::Clip& clip) const
        {
            canvas->fillGradientQuadRows(x, y, w, h, c0, c1, c2, c3, clip);
        }
    };
    struct ListSink
    {
        QuadList* quads;
        void put(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0, const Vector3& c1, const Vector3& c2,
                 const Vector3& c3, const GradientQuad::Clip&) const
        {
            quads->add(x, y, w, h, c0, c1, c2, c3);
        }
    };

    Worker& worker(int32_t index);
    // A worker's counter summed over the workers.
    int64_t sumOverWorkers(int64_t Worker::*count) const;
    Band band(int32_t workerIndex, int32_t index);
    // Starts a frame: its world, camera and settings, the grid (the fine one when supersampled)
    // arranged for its bands and workers, the packets' snapshot; false when no grid fits.
    bool begin(const Frame& frame, bool supersampled);
    // Ends a frame: the rays it sent go into the anatomy when that is kept.
    void end();
    // Traces the frame's bands, on the workers or on this thread, each band's quads going to
    // sinkOf(band, index).
    template <typename SinkOf>
    void traceBands(SinkOf sinkOf);
    // The band's blocks, traced one sample at a time as the subdivision needs them.
    template <typename Sink>
    void traceBand(Band& band, const Sink& sink);
    // The band's sample points gathered level by level and traced in packets, then drawn as
    // traceBand draws it.
    template <typename Sink>
    void traceBandPackets(Band& band, const Sink& sink);
    // Edges of a block that quads drawn after it fill again: a canvas need not fill them first.
    enum CoveredEdges : uint8_t
    {
        kLeftCovered = 1,
        kRightCovered = 2,
        kBottomCovered = 4,
    };
    // Draws block `index` of the worker's tree, or its halves in traceBand's order.
    template <typename Sink>
    void drawTree(Band& band, const Sink& sink, int32_t index, uint8_t covered);
    // Calls visit(x0, x1) for the band's first-level blocks, left to right; the last column
    // ends at the picture's edge when the width is not a multiple of the block side.
    template <typename Visit>
    void forEachFirstBlock(const Band& band, Visit visit) const;
    // Traces the first `total` of the worker's pending points into the band's rows.
    void tracePending(Band& band, int32_t total);
    void sampleInto(Band& band, int32_t x, int32_t y, Vector3& colour);
    template <typename Sink>
    void blockInto(Band& band, const Sink& sink, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Vector3& c0,
                   const Vector3& c1, const Vector3& c2, const Vector3& c3);
    template <typename Sink>
    void emitQuad(Band& band, const Sink& sink, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0,
                  const Vector3& c1, const Vector3& c2, const Vector3& c3, uint8_t covered);
    // The quad of a block that is not split.
    template <typename Sink>
    void emitBlock(Band& band, const Sink& sink, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Vector3& c0,
                   const Vector3& c1, const Vector3& c2, const Vector3& c3, uint8_t covered);
    // Traces the frame's bands on the pool's workers, each band's quads going to sinkOf(band, index).
    template <typename SinkOf>
    void traceParallel(SinkOf& sinkOf);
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
    const RendererSettings* m_settings = nullptr; // the caller's, for the length of the call
    bool m_packets = false;
    bool m_parallel = false;      // the frame's bands go to the pool's workers
    int64_t m_raysBefore[3] = {}; // traced samples, shadow rays, mirror rays before the frame
    PacketWorld m_snapshot;       // the world's numbers for the packet kernels, shared by the workers
    std::vector<QuadList> m_bandQuads;
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_keepAnatomy = false;
    FrameAnatomy m_anatomy;
};
