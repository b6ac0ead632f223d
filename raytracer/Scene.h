#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Light.h"
#include "geometry/Matrix3.h"
#include "geometry/Plane.h"
#include "geometry/Primitive.h"
#include "geometry/Ray.h"
#include "geometry/Transform.h"
#include "geometry/Vector3.h"
#include "display/SampleGrid.h"
#include "raytracer/QuadList.h"
#include "raytracer/TraceWorld.h"

class BandTracer;
struct BandTracerLanes;
class Display;
class FrameCompositor;
class TracePool;
class WorldReplica;

// Nesting depth of trace on this thread, shared by every scene; 0 whenever no ray is being
// traced on it.
extern thread_local int32_t traceDepth;

// Base class of the demo's scenes: a world of spheres, planes and cylinders lit by point
// lights, a camera, the ray tracer and the adaptive block renderer with its lens flares.
class Scene
{
public:
    static constexpr int32_t kMaxEntries = 1024;
    static constexpr float kSplitThreshold = 0.0075f;

    Transform m_camera;
    Primitive* m_primitives[kMaxEntries]; // every primitive, in the order added; owned
    int32_t m_primitiveCount = 0;
    Primitive* m_planes[kMaxEntries];
    int32_t m_planeCount = 0;
    Primitive* m_spheres[kMaxEntries];
    int32_t m_sphereCount = 0;
    Primitive* m_cylinders[kMaxEntries];
    int32_t m_cylinderCount = 0;
    Light* m_lights[kMaxEntries]; // owned
    int32_t m_lightCount = 0;
    int32_t m_flareTexture = -1;     // display texture of "lightflare.tga"; -1 until the first frame
    int32_t m_ghostTexture = -1;     // display texture of "flare3.tga"; -1 until the first frame
    Plane m_screenPlane;             // camera-space plane z = 0, projects lights for the flares
    int32_t m_finestBlockPoints = 2; // smallest block side in sample points (2, 3, 5 or 9)
    int32_t m_initialBlockSize = 8;  // first-level block side in pixels
    bool m_lensFlares = true;
    Matrix3 m_cameraMatrix;    // camera to world, rebuilt every frame
    int32_t m_frameNumber = 0; // +1 at the start of every render
    // Camera and shadow rays traced in packets on vector lanes (the same colours as the scalar
    // tracer); false traces every sample through trace, the reference.
    bool m_packetTracing = true;

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- virtual operations, in slot order ---
    virtual ~Scene();
    virtual void init();
    // Draws one frame of the scene at the given time (ms): traceFrame, the recorded quads
    // issued band by band, then the lens flares (when on).
    virtual void render(Display& display, int32_t timeMs);
    virtual void update(int32_t timeMs);

    // --- a frame in two halves, for presenters that draw the quads themselves ---
    // Traces the frame at the given time into the display's sample grid and records every
    // gradient quad in bandQuads(), on any number of workers, drawing nothing (the first frame
    // still creates the flare textures on the display). Issuing the bands' lists in order,
    // then drawLensFlares(display) if m_lensFlares, draws what render draws.
    void traceFrame(Display& display, int32_t timeMs);
    // The lens flares for the camera position of the last frame traced.
    void drawLensFlares(Display& display);

    // --- tracing threads ---
    // The pool whose workers trace this scene's frames; null (the default) means
    // TracePool::shared(). Frames are the same for any number of workers.
    void setTracePool(TracePool* pool) { m_tracePool = pool; }
    TracePool& tracePool() const;
    // The gradient quads of the last frame traced on more than one worker or by traceFrame,
    // one list per first-level band (top to bottom) in drawing order; empty lists after a
    // frame render traced on one thread (it draws them as it goes) or filled by the workers
    // straight into the display's compositor.
    const std::vector<QuadList>& bandQuads() const { return m_bandQuads; }
    // True when the next frame can be traced on several workers: every primitive and light
    // is of a kind a worker can copy, and every texture can be sampled from any thread.
    bool canTraceInParallel() const;
    // Camera rays this scene has traced in packets, on all workers together.
    int64_t packetRayCount() const;
    // Sample points this scene has traced, in packets or one by one, on all workers together.
    int64_t tracedSampleCount() const;

    // --- ray tracer ---
    // Colour seen along the ray; primary only for camera rays from this frame's camera position.
    void trace(Vector3& colour, const Ray& ray, bool primary);
    bool findNearest(const Ray& ray, Primitive*& hit, float& distance, bool primary);
    bool isShadowed(Primitive* shaded, const Vector3& point, Light* light, const Vector3& toLight, float distanceSq);
    // trace(colours[i], {eye, directions[i]}, true) for every ray, in packets when the world
    // allows it. eye is the point last given to the primitives' setRayOrigin.
    void traceCameraRays(const Vector3& eye, const Vector3* directions, int32_t count, Vector3* colours);
    // The same, on the given world (the scene's own lists or a worker's copy).
    void traceIn(const TraceWorld& world, Vector3& colour, const Ray& ray, bool primary);
    static bool findNearestIn(const TraceWorld& world, const Ray& ray, Primitive*& hit, float& distance, bool primary);
    static bool isShadowedIn(const TraceWorld& world, Primitive* shaded, const Vector3& point, Light* light,
                             const Vector3& toLight, float distanceSq);
    // The scene's own lists as a world.
    TraceWorld ownWorld() const;
    void shadeLight(Vector3& out, const Vector3& surface, const Vector3& normal, bool shadowed, const Light* light,
                    const Material& material, const Vector3& toLight, const Vector3& toEye, float distanceSq) const;

    // --- block renderer ---
    void samplePoint(Display& display, int32_t x, int32_t y, Ray& ray, Vector3& colour);
    void renderBlock(Display& display, int32_t x0, int32_t y0, Ray& ray, int32_t x1, int32_t y1, const Vector3& c0,
                     const Vector3& c1, const Vector3& c2, const Vector3& c3);

    // --- lens flares ---
    void drawLensFlares(Display& display, const Ray& eye);

protected:
    void addSphere(Primitive* sphere);
    void addPlane(Primitive* plane);
    void addCylinder(Primitive* cylinder);
    void addLight(Light* light);

    // Creates the two flare textures on the display (first frame).
    void createFlareTextures(Display& display);

private:
    // Where one band's samples and quads go: the world its rays are traced in, and either the
    // display (quads drawn at once) or a list (quads recorded for later).
    struct BandTarget
    {
        const TraceWorld* world = nullptr;
        Display* display = nullptr;
        QuadList* quads = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        // The band's rows of the display's sample grid: rows[i] is row y0 + i.
        const SampleGrid* grid = nullptr;
        SampleGrid::Row* rows = nullptr;
        int32_t y0 = 0;
        int64_t* traced = nullptr; // counts the points traced
        // When set, quads are filled into this image straight away, clipped to the band's
        // rows (rows y0 .. y0 + band height - 1), instead of going to quads or display.
        FrameCompositor* compositor = nullptr;
        int32_t rowEnd = 0;
        SampleGrid::Row& row(int32_t y) const { return rows[y - y0]; }
    };
    struct ParallelFrame;

    // The target of band `band` traced by `worker` in this frame, its rows fetched from the grid.
    BandTarget bandTarget(const TraceWorld* world, Display& display, QuadList* quads, int32_t worker, int32_t band);
    // For the single-point and single-block calls: the band holding rows y0 .. y1, traced by
    // worker 0; false when they are not all in one band or the grid has no room for the bands.
    bool bandTargetFor(const TraceWorld* world, Display& display, int32_t y0, int32_t y1, BandTarget& target);
    void renderBand(BandTarget& target, int32_t band, Ray& ray);
    // The same band, its new sample points gathered level by level and traced in packets,
    // then drawn as renderBand draws it.
    void renderBandPackets(BandTarget& target, BandTracer& tracer, int32_t band, Ray& ray);
    void claimSample(BandTarget& target, BandTracer& tracer, int32_t x, int32_t y);
    void tracePending(BandTarget& target, BandTracer& tracer, const Vector3& eye);
    // The chunk's rays from the tracer's direction arrays; colours into its sums.
    void tracePacket(const TraceWorld& world, BandTracer& tracer, int32_t count, const Vector3& eye);
    void shadeLanes(const TraceWorld& world, BandTracer& tracer, BandTracerLanes& lanes, int32_t count,
                    const Vector3* eye);
    static Primitive* primitiveAt(const TraceWorld& world, int32_t index);
    BandTracer& bandTracer(int32_t worker);
    void sampleInto(BandTarget& target, int32_t x, int32_t y, Ray& ray, Vector3& colour);
    void blockInto(BandTarget& target, int32_t x0, int32_t y0, Ray& ray, int32_t x1, int32_t y1, const Vector3& c0,
                   const Vector3& c1, const Vector3& c2, const Vector3& c3);
    void emitQuad(BandTarget& target, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0, const Vector3& c1,
                  const Vector3& c2, const Vector3& c3);
    // Everything render does before the flares, quads recorded when record is true or when
    // traced on several workers; returns whether they were recorded (and not drawn).
    bool traceBands(Display& display, int32_t timeMs, bool record);
    // Traces the frame's bands on the pool's workers, recording their quads, or filling them
    // into the compositor band by band when one is given.
    void traceParallel(Display& display, const Ray& eye, FrameCompositor* compositor);
    // Task `task` of a pass: a run of kBandsPerTask neighbouring bands, traced in order.
    static void runBands(void* frame, int32_t worker, int32_t task);
    static constexpr int32_t kBandsPerTask = 4;

    TracePool* m_tracePool = nullptr;
    Vector3 m_eye{0.0f, 0.0f, 0.0f};                       // camera position of the last frame
    std::vector<std::unique_ptr<WorldReplica>> m_replicas; // per worker; worker 0 uses the scene
    std::vector<QuadList> m_bandQuads;
    std::vector<std::unique_ptr<BandTracer>> m_bandTracers; // per worker
};
