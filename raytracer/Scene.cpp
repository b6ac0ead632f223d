#include "raytracer/Scene.h"

#include <algorithm>
#include <cmath>

#include <typeinfo>

#include "assets/CheckerTexture.h"
#include "assets/ImageTexture.h"
#include "geometry/Sphere.h"
#include "display/Display.h"
#include "display/FrameCompositor.h"
#include "display/View.h"
#include "raytracer/BandTracer.h"
#include "raytracer/PacketKernels.h"
#include "raytracer/TracePool.h"
#include "raytracer/WorldReplica.h"

thread_local int32_t traceDepth = 0;

namespace
{

// Offset of a reflected ray's origin along its direction, off the surface it leaves.
constexpr float kReflectionOffset = 1e-5f;

// Ghost chain of a flare: side of each ghost as a divisor of the window width.
constexpr int32_t kGhostSideDivisors[5] = {10, 20, 12, 20, 3};

float distanceSq(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a.minus(b);
    return d.dot(d);
}

} // namespace

Scene::Scene()
{
    m_screenPlane.rotateAboutX(1.5707964f);
    m_screenPlane.commitTransform();
}

Scene::~Scene()
{
    for (int32_t i = 0; i < m_primitiveCount; ++i)
        delete m_primitives[i];
    for (int32_t i = 0; i < m_lightCount; ++i)
        delete m_lights[i];
}

void Scene::init() {}

void Scene::update(int32_t) {}

void Scene::addSphere(Primitive* sphere)
{
    m_primitives[m_primitiveCount++] = sphere;
    m_spheres[m_sphereCount++] = sphere;
}

void Scene::addPlane(Primitive* plane)
{
    m_primitives[m_primitiveCount++] = plane;
    m_planes[m_planeCount++] = plane;
}

void Scene::addCylinder(Primitive* cylinder)
{
    m_primitives[m_primitiveCount++] = cylinder;
    m_cylinders[m_cylinderCount++] = cylinder;
}

void Scene::addLight(Light* light)
{
    m_lights[m_lightCount++] = light;
}

// ---------------------------------------------------------------------------------------
// Ray tracer
// ---------------------------------------------------------------------------------------

TraceWorld Scene::ownWorld() const
{
    TraceWorld w;
    w.spheres = m_spheres;
    w.sphereCount = m_sphereCount;
    w.planes = m_planes;
    w.planeCount = m_planeCount;
    w.cylinders = m_cylinders;
    w.cylinderCount = m_cylinderCount;
    w.lights = m_lights;
    w.lightCount = m_lightCount;
    return w;
}

void Scene::trace(Vector3& colour, const Ray& ray, bool primary)
{
    const TraceWorld world = ownWorld();
    traceIn(world, colour, ray, primary);
}

bool Scene::findNearest(const Ray& ray, Primitive*& hit, float& distance, bool primary)
{
    return findNearestIn(ownWorld(), ray, hit, distance, primary);
}

bool Scene::isShadowed(Primitive* shaded, const Vector3& point, Light* light, const Vector3& toLight, float distanceSq)
{
    return isShadowedIn(ownWorld(), shaded, point, light, toLight, distanceSq);
}

void Scene::traceIn(const TraceWorld& world, Vector3& colour, const Ray& ray, bool primary)
{
    ++traceDepth;
    Primitive* p = nullptr;
    float t = 0.0f;
    if (!findNearestIn(world, ray, p, t, primary))
    {
        colour = Vector3(0.0f, 0.0f, 0.0f);
        --traceDepth;
        return;
    }
    const Vector3 point = ray.origin.plus(ray.direction.scaled(t));
    const Vector3 toEye = ray.direction.scaled(-1.0f);
    Vector3 normal;
    p->normalAt(point, normal);
    Vector3 surface;
    p->surfaceColour(surface);
    const Material material = *p->material();

    Vector3 sum(0.0f, 0.0f, 0.0f);
    if (!p->m_lit)
    {
        sum = surface;
    }
    else
    {
        for (int32_t i = 0; i < world.lightCount; ++i)
        {
            Light* light = world.lights[i];
            const Vector3 d = light->m_position.minus(point);
            const float dSq = d.dot(d);
            const Vector3 toLight = d.scaled(1.0f / std::sqrt(dSq));
            const bool shadowed = isShadowedIn(world, p, point, light, toLight, dSq);
            Vector3 contribution;
            shadeLight(contribution, surface, normal, shadowed, light, material, toLight, toEye, dSq);
            sum = sum.plus(contribution);
        }
    }

    if (material.m_reflectivity > 0.0f && traceDepth <= 1)
    {
        const Vector3 r = normal.scaled(2.0f * normal.dot(toEye)).minus(toEye);
        Ray reflected;
        reflected.origin = point.plus(r.scaled(kReflectionOffset));
        reflected.direction = r;
        Vector3 seen;
        traceIn(world, seen, reflected, false);
        sum = sum.plus(seen.scaled(material.m_reflectivity));
    }
    colour = sum;
    --traceDepth;
}

bool Scene::findNearestIn(const TraceWorld& world, const Ray& ray, Primitive*& hit, float& distance, bool primary)
{
    bool found = false;
    float t = 0.0f;
    // Spheres and planes are tested without a virtual call: the lists hold only their kind.
    for (int32_t i = 0; i < world.sphereCount; ++i)
    {
        Sphere* s = static_cast<Sphere*>(world.spheres[i]);
        const bool h = primary ? s->Sphere::intersectFromOrigin(ray, t) : s->Sphere::intersect(ray, t);
        if (h && (!found || t < distance))
        {
            found = true;
            hit = s;
            distance = t;
        }
    }
    for (int32_t i = 0; i < world.planeCount; ++i)
    {
        Plane* pl = static_cast<Plane*>(world.planes[i]);
        const bool h = primary ? pl->Plane::intersectFromOrigin(ray, t) : pl->Plane::intersect(ray, t);
        if (h && (!found || t < distance))
        {
            found = true;
            hit = pl;
            distance = t;
        }
    }
    for (int32_t i = 0; i < world.cylinderCount; ++i)
    {
        Primitive* c = world.cylinders[i];
        const bool h = primary ? c->intersectFromOrigin(ray, t) : c->intersect(ray, t);
        if (h && (!found || t < distance))
        {
            found = true;
            hit = c;
            distance = t;
        }
    }
    return found;
}

bool Scene::isShadowedIn(const TraceWorld& world, Primitive* shaded, const Vector3& point, Light* light,
                         const Vector3& toLight, float distanceSq)
{
    Ray shadowRay;
    shadowRay.origin = point;
    shadowRay.direction = toLight;
    float t = 0.0f;
    Primitive* cached = light->m_shadowCache;
    if (cached && cached != shaded)
    {
        if (cached->intersect(shadowRay, t) && t * t < distanceSq)
            return true;
    }
    Primitive* const* lists[3] = {world.planes, world.spheres, world.cylinders};
    const int32_t counts[3] = {world.planeCount, world.sphereCount, world.cylinderCount};
    for (int k = 0; k < 3; ++k)
    {
        for (int32_t i = 0; i < counts[k]; ++i)
        {
            Primitive* q = lists[k][i];
            if (!q->m_castsShadow || q == cached || q == shaded)
                continue;
            if (q->intersect(shadowRay, t) && t * t < distanceSq)
            {
                light->m_shadowCache = q;
                return true;
            }
        }
    }
    return false;
}

void Scene::shadeLight(Vector3& out, const Vector3& surface, const Vector3& normal, bool shadowed, const Light* light,
                       const Material& material, const Vector3& toLight, const Vector3& toEye, float distanceSq) const
{
    const Vector3 ambient = surface.scaled(material.m_ambient);
    if (shadowed)
    {
        out = ambient.times(light->m_colour);
    }
    else
    {
        const float nl = normal.dot(toLight);
        const float diffuse = (nl > 0.0f ? nl : 0.0f) * light->m_intensity;
        Vector3 lit = surface.scaled(diffuse).plus(ambient);
        if (material.m_specular > 0.0f)
        {
            const Vector3 half = toLight.plus(toEye);
            const float halfSq = half.dot(half);
            // A light exactly opposite the eye has no half vector; it adds no highlight
            // (the normalisation would divide by zero and spread NaN through the frame).
            if (halfSq > 0.0f)
            {
                const float nh = normal.dot(half.scaled(1.0f / std::sqrt(halfSq)));
                const float highlight = std::pow(nh > 0.0f ? nh : 0.0f, material.m_shininess) * light->m_intensity;
                lit = lit.plus(material.m_specularColour.scaled(highlight));
            }
        }
        out = lit.times(light->m_colour);
    }
    if (light->m_attenuation > 0.0f)
    {
        const float a = light->m_attenuation * distanceSq;
        out = out.scaled(1.0f / (a > 1.0f ? a : 1.0f));
    }
}

// ---------------------------------------------------------------------------------------
// Adaptive block renderer
// ---------------------------------------------------------------------------------------

void Scene::render(Display& display, int32_t timeMs)
{
    bool traced = false;
    {
        FrameStages::Timer timer(display.m_stages, FrameStages::Trace);
        traced = traceBands(display, timeMs, false);
    }
    if (traced)
    {
        FrameStages::Timer timer(display.m_stages, FrameStages::Present);
        for (const QuadList& band : m_bandQuads)
            band.issue(display);
    }
    if (m_lensFlares)
        drawLensFlares(display);
}

void Scene::traceFrame(Display& display, int32_t timeMs)
{
    traceBands(display, timeMs, true);
}

void Scene::drawLensFlares(Display& display)
{
    Ray eye;
    eye.origin = m_eye;
    eye.direction = Vector3(0.0f, 0.0f, 1.0f);
    drawLensFlares(display, eye);
}

bool Scene::traceBands(Display& display, int32_t timeMs, bool record)
{
    if (m_flareTexture == -1)
        createFlareTextures(display);
    update(timeMs);
    ++m_frameNumber;
    const int32_t bands = SampleGrid::bandCount(display.getHeight(), m_initialBlockSize);
    if (static_cast<int32_t>(m_bandQuads.size()) != bands)
        m_bandQuads.resize(static_cast<size_t>(bands));
    for (QuadList& list : m_bandQuads)
        list.clear();
    const bool copyable = canTraceInParallel();
    const bool parallel = copyable && bands >= 2 && tracePool().workerCount() >= 2;
    const int32_t workers = parallel ? tracePool().workerCount() : 1;
    if (!display.m_sampleGrid.arrange(m_initialBlockSize, workers))
        return false; // no grid for this size: nothing can be traced
    // The sample grid is shared with every other scene: stamps left by another scene, or
    // by this one before its numbering restarted, must not pass for this frame's samples.
    display.claimSampleGrid(this, m_frameNumber == 1);
    for (int32_t w = 0; w < workers; ++w)
        bandTracer(w).m_rows.resize(static_cast<size_t>(m_initialBlockSize) + 1);

    Quaternion orientation = m_camera.getOrientation();
    orientation.toMatrix(m_cameraMatrix);
    Ray ray;
    ray.origin = m_camera.getPosition();
    ray.direction = Vector3(0.0f, 0.0f, 1.0f);
    m_eye = ray.origin;
    for (int32_t i = 0; i < m_primitiveCount; ++i)
        m_primitives[i]->setRayOrigin(ray.origin);

    if (parallel)
    {
        // A display that composes the quads on the processor takes them band by band from
        // the workers; each band's rows end where the next band's quads overwrite them.
        FrameCompositor* compositor = record ? nullptr : display.compositor();
        if (compositor != nullptr)
            compositor->markFilled();
        traceParallel(display, ray, compositor);
        return compositor == nullptr;
    }

    // One thread: the quads go straight to the display unless asked for.
    const TraceWorld world = ownWorld();
    const bool packets = m_packetTracing && copyable;
    if (packets)
        bandTracer(0).m_packetWorld.build(world);
    for (int32_t band = 0; band < bands; ++band)
    {
        BandTarget target = bandTarget(&world, display, record ? &m_bandQuads[band] : nullptr, 0, band);
        if (packets)
            renderBandPackets(target, bandTracer(0), band, ray);
        else
            renderBand(target, band, ray);
    }
    return record;
}

TracePool& Scene::tracePool() const
{
    return m_tracePool ? *m_tracePool : TracePool::shared();
}

bool Scene::canTraceInParallel() const
{
    if (!WorldReplica::canReplicate(*this))
        return false;
    // A texture without an image reports through a message box from the sampling path; such
    // frames stay on the calling thread. Other kinds of texture are not known to be safe.
    for (int32_t i = 0; i < m_primitiveCount; ++i)
    {
        const Texture* texture = m_primitives[i]->m_material.m_texture;
        if (texture == nullptr || typeid(*texture) == typeid(CheckerTexture))
            continue;
        if (typeid(*texture) != typeid(ImageTexture))
            return false;
        const ImageTexture* image = static_cast<const ImageTexture*>(texture);
        if (image->m_pixels == nullptr || image->m_width == 0 || image->m_height == 0)
            return false;
    }
    return true;
}

Scene::BandTarget Scene::bandTarget(const TraceWorld* world, Display& display, QuadList* quads, int32_t worker,
                                    int32_t band)
{
    BandTracer& tracer = *m_bandTracers[worker];
    display.m_sampleGrid.bandRows(band, worker, m_frameNumber, tracer.m_rows.data());
    BandTarget target;
    target.world = world;
    target.display = &display;
    target.quads = quads;
    target.width = display.getWidth();
    target.height = display.getHeight();
    target.grid = &display.m_sampleGrid;
    target.rows = tracer.m_rows.data();
    target.y0 = band * m_initialBlockSize;
    target.traced = &tracer.m_tracedSamples;
    return target;
}

bool Scene::bandTargetFor(const TraceWorld* world, Display& display, int32_t y0, int32_t y1, BandTarget& target)
{
    const int32_t s = m_initialBlockSize;
    if (s < 1 || y0 < 0 || y1 < y0 || y1 > display.getHeight() || !display.m_sampleGrid.arrange(s, 1))
        return false;
    // A point on a row two bands share belongs to the upper one, unless it is the top row.
    int32_t band = y1 > y0 ? y0 / s : (y0 > 0 ? (y0 - 1) / s : 0);
    band = std::min(band, SampleGrid::bandCount(display.getHeight(), s) - 1);
    if (y1 > std::min(band * s + s, display.getHeight()))
        return false;
    bandTracer(0).m_rows.resize(static_cast<size_t>(s) + 1);
    target = bandTarget(world, display, nullptr, 0, band);
    return true;
}

struct Scene::ParallelFrame
{
    Scene* scene;
    Display* display;
    FrameCompositor* compositor; // null: quads recorded per band
    Ray eye;
    int32_t bands;
    int32_t parity; // runs of bands of this parity go in the current pass
};

void Scene::runBands(void* frame, int32_t worker, int32_t task)
{
    ParallelFrame& f = *static_cast<ParallelFrame*>(frame);
    Scene& scene = *f.scene;
    const TraceWorld world = worker == 0 ? scene.ownWorld() : scene.m_replicas[worker]->world();
    // The run's bands top to bottom, so the row two of them share is still in this core's cache.
    const int32_t first = (2 * task + f.parity) * kBandsPerTask;
    const int32_t end = std::min(first + kBandsPerTask, f.bands);
    for (int32_t band = first; band < end; ++band)
    {
        BandTarget target = scene.bandTarget(&world, *f.display, &scene.m_bandQuads[band], worker, band);
        if (f.compositor != nullptr)
        {
            target.quads = nullptr;
            target.compositor = f.compositor;
            target.rowEnd = std::min(target.y0 + scene.m_initialBlockSize, target.height);
        }
        Ray ray = f.eye;
        if (scene.m_packetTracing)
            scene.renderBandPackets(target, *scene.m_bandTracers[worker], band, ray);
        else
            scene.renderBand(target, band, ray);
    }
}

int64_t Scene::packetRayCount() const
{
    int64_t n = 0;
    for (const std::unique_ptr<BandTracer>& tracer : m_bandTracers)
        n += tracer ? tracer->m_packetRays : 0;
    return n;
}

int64_t Scene::tracedSampleCount() const
{
    int64_t n = 0;
    for (const std::unique_ptr<BandTracer>& tracer : m_bandTracers)
        n += tracer ? tracer->m_tracedSamples : 0;
    return n;
}

BandTracer& Scene::bandTracer(int32_t worker)
{
    if (static_cast<int32_t>(m_bandTracers.size()) <= worker)
        m_bandTracers.resize(static_cast<size_t>(worker + 1));
    if (!m_bandTracers[worker])
        m_bandTracers[worker] = std::make_unique<BandTracer>();
    return *m_bandTracers[worker];
}

void Scene::traceParallel(Display& display, const Ray& eye, FrameCompositor* compositor)
{
    TracePool& pool = tracePool();
    const int32_t workers = pool.workerCount();
    const int32_t bands = SampleGrid::bandCount(display.getHeight(), m_initialBlockSize);
    if (static_cast<int32_t>(m_replicas.size()) < workers)
        m_replicas.resize(static_cast<size_t>(workers));
    for (int32_t w = 1; w < workers; ++w)
    {
        if (!m_replicas[w])
            m_replicas[w] = std::make_unique<WorldReplica>();
        m_replicas[w]->refresh(*this);
    }
    if (m_packetTracing)
    {
        for (int32_t w = 0; w < workers; ++w)
            bandTracer(w).m_packetWorld.build(w == 0 ? ownWorld() : m_replicas[w]->world());
    }

    // Neighbouring bands share a row of sample points, so they never run at the same time:
    // the bands go in runs of neighbours, first the even runs, then the odd ones. Each band
    // records its quads, to be drawn band by band exactly in the order one thread draws them,
    // or fills them into the compositor clipped to its own rows.
    const int32_t runs = (bands + kBandsPerTask - 1) / kBandsPerTask;
    ParallelFrame frame{this, &display, compositor, eye, bands, 0};
    pool.run((runs + 1) / 2, &Scene::runBands, &frame);
    frame.parity = 1;
    pool.run(runs / 2, &Scene::runBands, &frame);
}

void Scene::renderBand(BandTarget& target, int32_t band, Ray& ray)
{
    const int32_t s = m_initialBlockSize;
    const int32_t w = target.width;
    const int32_t h = target.height;
    const int32_t y0 = band * s;
    const int32_t y1 = y0 + s < h ? y0 + s : h;
    // Blocks start every s pixels; the last column ends at the window's edge when the width
    // is not a multiple of s.
    for (int32_t x0 = 0;; x0 += s)
    {
        const int32_t x1 = x0 + s < w ? x0 + s : w;
        Vector3 c0, c1, c2, c3;
        sampleInto(target, x0, y0, ray, c0);
        sampleInto(target, x1, y0, ray, c1);
        sampleInto(target, x1, y1, ray, c2);
        sampleInto(target, x0, y1, ray, c3);
        blockInto(target, x0, y0, ray, x1, y1, c0, c1, c2, c3);
        if (x0 >= w - s)
            break;
    }
}

void Scene::claimSample(BandTarget& target, BandTracer& tracer, int32_t x, int32_t y)
{
    SampleGrid::Row& row = target.row(y);
    if (row.stamps[x] == row.current)
        return;
    // Stamped now, coloured when its packet is traced, before anything reads it.
    row.stamps[x] = row.current;
    tracer.m_pending.push_back(BandTracer::Pending{x, y, &row.colours[x]});
}

void Scene::renderBandPackets(BandTarget& target, BandTracer& tracer, int32_t band, Ray& ray)
{
    const int32_t s = m_initialBlockSize;
    const int32_t w = target.width;
    const int32_t h = target.height;
    const int32_t y0 = band * s;
    const int32_t y1 = y0 + s < h ? y0 + s : h;

    // The corners of the band's first-level blocks.
    tracer.m_pending.clear();
    tracer.m_blocks.clear();
    for (int32_t x0 = 0;; x0 += s)
    {
        const int32_t x1 = x0 + s < w ? x0 + s : w;
        tracer.m_blocks.push_back(BandTracer::Block{x0, y0, x1, y1});
        claimSample(target, tracer, x0, y0);
        claimSample(target, tracer, x1, y0);
        claimSample(target, tracer, x1, y1);
        claimSample(target, tracer, x0, y1);
        if (x0 >= w - s)
            break;
    }
    tracePending(target, tracer, ray.origin);

    // Level by level: the blocks blockInto would split, and the points their halves need.
    while (!tracer.m_blocks.empty())
    {
        tracer.m_nextBlocks.clear();
        for (const BandTracer::Block& b : tracer.m_blocks)
        {
            const int32_t bw = b.x1 - b.x0 + 1;
            const int32_t bh = b.y1 - b.y0 + 1;
            if (bw <= m_finestBlockPoints || bh <= m_finestBlockPoints)
                continue;
            const Vector3& c0 = target.row(b.y0).colours[b.x0];
            const Vector3& c1 = target.row(b.y0).colours[b.x1];
            const Vector3& c2 = target.row(b.y1).colours[b.x1];
            const Vector3& c3 = target.row(b.y1).colours[b.x0];
            if (!(distanceSq(c1, c0) > kSplitThreshold) && !(distanceSq(c2, c1) > kSplitThreshold) &&
                !(distanceSq(c3, c2) > kSplitThreshold) && !(distanceSq(c0, c3) > kSplitThreshold))
                continue;
            const int32_t xm = b.x0 + bw / 2;
            const int32_t ym = b.y0 + bh / 2;
            claimSample(target, tracer, xm, b.y0);
            claimSample(target, tracer, b.x1, ym);
            claimSample(target, tracer, xm, b.y1);
            claimSample(target, tracer, b.x0, ym);
            claimSample(target, tracer, xm, ym);
            tracer.m_nextBlocks.push_back(BandTracer::Block{b.x0, b.y0, xm, ym});
            tracer.m_nextBlocks.push_back(BandTracer::Block{xm, b.y0, b.x1, ym});
            tracer.m_nextBlocks.push_back(BandTracer::Block{xm, ym, b.x1, b.y1});
            tracer.m_nextBlocks.push_back(BandTracer::Block{b.x0, ym, xm, b.y1});
        }
        tracePending(target, tracer, ray.origin);
        tracer.m_blocks.swap(tracer.m_nextBlocks);
    }

    // Every point the band needs is traced: drawing it finds them all in the grid.
    renderBand(target, band, ray);
}

void Scene::tracePending(BandTarget& target, BandTracer& tracer, const Vector3& eye)
{
    const int32_t total = static_cast<int32_t>(tracer.m_pending.size());
    *target.traced += total;
    for (int32_t first = 0; first < total; first += BandTracer::kChunk)
    {
        const int32_t n = total - first < BandTracer::kChunk ? total - first : BandTracer::kChunk;
        for (int32_t i = 0; i < n; ++i)
        {
            const BandTracer::Pending& p = tracer.m_pending[first + i];
            Vector3 local;
            target.grid->direction(p.x, p.y, local);
            Vector3 direction;
            m_cameraMatrix.transform(local, direction);
            tracer.m_camera.m_dx[i] = direction.x;
            tracer.m_camera.m_dy[i] = direction.y;
            tracer.m_camera.m_dz[i] = direction.z;
        }
        tracePacket(*target.world, tracer, n, eye);
        for (int32_t i = 0; i < n; ++i)
            *tracer.m_pending[first + i].colour = tracer.m_camera.m_sum[i];
    }
    tracer.m_pending.clear();
}

void Scene::traceCameraRays(const Vector3& eye, const Vector3* directions, int32_t count, Vector3* colours)
{
    if (!m_packetTracing || !WorldReplica::canReplicate(*this))
    {
        Ray ray;
        ray.origin = eye;
        for (int32_t i = 0; i < count; ++i)
        {
            ray.direction = directions[i];
            trace(colours[i], ray, true);
        }
        return;
    }
    const TraceWorld world = ownWorld();
    BandTracer& tracer = bandTracer(0);
    tracer.m_packetWorld.build(world);
    for (int32_t first = 0; first < count; first += BandTracer::kChunk)
    {
        const int32_t n = count - first < BandTracer::kChunk ? count - first : BandTracer::kChunk;
        for (int32_t i = 0; i < n; ++i)
        {
            tracer.m_camera.m_dx[i] = directions[first + i].x;
            tracer.m_camera.m_dy[i] = directions[first + i].y;
            tracer.m_camera.m_dz[i] = directions[first + i].z;
        }
        tracePacket(world, tracer, n, eye);
        for (int32_t i = 0; i < n; ++i)
            colours[first + i] = tracer.m_camera.m_sum[i];
    }
}

Primitive* Scene::primitiveAt(const TraceWorld& world, int32_t index)
{
    if (index < world.sphereCount)
        return world.spheres[index];
    index -= world.sphereCount;
    if (index < world.planeCount)
        return world.planes[index];
    return world.cylinders[index - world.planeCount];
}

namespace
{

int32_t roundUpToLanes(int32_t n)
{
    const int32_t k = PacketKernels::kMaxLanes;
    return (n + k - 1) / k * k;
}

} // namespace

// What trace does for a camera ray, for a chunk of rays at once: the nearest hits, the mirror
// bounces' nearest hits and all shadow rays on vector lanes, the rest per ray with the scalar
// code, in the same order.
void Scene::tracePacket(const TraceWorld& world, BandTracer& tracer, int32_t count, const Vector3& eye)
{
    tracer.m_packetRays += count;
    BandTracer::Lanes& c = tracer.m_camera;
    for (int32_t i = count; i < roundUpToLanes(count); ++i)
    {
        c.m_dx[i] = 0.0f;
        c.m_dy[i] = 0.0f;
        c.m_dz[i] = 1.0f;
    }
    PacketKernels::nearestFromEye(tracer.m_packetWorld, c.m_dx, c.m_dy, c.m_dz, count, c.m_hit, c.m_t);
    shadeLanes(world, tracer, c, count, &eye);

    // Mirror bounces, one level deep as in trace.
    BandTracer::Lanes& r = tracer.m_bounce;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Primitive* prim = c.m_primitive[i];
        if (prim == nullptr || !(prim->m_material.m_reflectivity > 0.0f))
            continue;
        const Vector3& normal = c.m_normal[i];
        const Vector3& toEye = c.m_toEye[i];
        const Vector3 dir = normal.scaled(2.0f * normal.dot(toEye)).minus(toEye);
        const Vector3 origin = c.m_point[i].plus(dir.scaled(kReflectionOffset));
        r.m_ox[m] = origin.x;
        r.m_oy[m] = origin.y;
        r.m_oz[m] = origin.z;
        r.m_dx[m] = dir.x;
        r.m_dy[m] = dir.y;
        r.m_dz[m] = dir.z;
        r.m_from[m] = i;
        ++m;
    }
    if (m == 0)
        return;
    for (int32_t j = m; j < roundUpToLanes(m); ++j)
    {
        r.m_ox[j] = r.m_ox[0];
        r.m_oy[j] = r.m_oy[0];
        r.m_oz[j] = r.m_oz[0];
        r.m_dx[j] = r.m_dx[0];
        r.m_dy[j] = r.m_dy[0];
        r.m_dz[j] = r.m_dz[0];
    }
    PacketKernels::nearestFrom(tracer.m_packetWorld, r.m_ox, r.m_oy, r.m_oz, r.m_dx, r.m_dy, r.m_dz, m, r.m_hit, r.m_t);
    shadeLanes(world, tracer, r, m, nullptr);
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t i = r.m_from[j];
        c.m_sum[i] = c.m_sum[i].plus(r.m_sum[j].scaled(c.m_primitive[i]->m_material.m_reflectivity));
    }
}

// Lighting of the lanes' hits (their nearest hits found): the sums without any mirror term.
// eye: the camera rays' common origin; null for rays with their own origins.
void Scene::shadeLanes(const TraceWorld& world, BandTracer& tracer, BandTracer::Lanes& l, int32_t count,
                       const Vector3* eye)
{
    BandTracer& b = tracer;
    Ray ray;
    for (int32_t i = 0; i < count; ++i)
    {
        l.m_sum[i] = Vector3(0.0f, 0.0f, 0.0f);
        if (l.m_hit[i] < 0)
        {
            l.m_primitive[i] = nullptr;
            continue;
        }
        Primitive* prim = primitiveAt(world, l.m_hit[i]);
        l.m_primitive[i] = prim;
        ray.origin = eye ? *eye : Vector3(l.m_ox[i], l.m_oy[i], l.m_oz[i]);
        ray.direction = Vector3(l.m_dx[i], l.m_dy[i], l.m_dz[i]);
        if (l.m_hit[i] >= world.sphereCount)
        {
            // Planes and cylinders keep per-hit fields that normalAt and surfaceColour read:
            // their own test again sets them (spheres keep none).
            float t = 0.0f;
            if (eye)
                prim->intersectFromOrigin(ray, t);
            else
                prim->intersect(ray, t);
        }
        const float t = l.m_t[i];
        l.m_point[i] = ray.origin.plus(ray.direction.scaled(t));
        l.m_toEye[i] = ray.direction.scaled(-1.0f);
        prim->normalAt(l.m_point[i], l.m_normal[i]);
        prim->surfaceColour(l.m_surface[i]);
        if (!prim->m_lit)
            l.m_sum[i] = l.m_surface[i];
    }

    // The lit hits, gathered once for all lights.
    PacketKernels::LitLanes& lit = b.m_lit;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Primitive* prim = l.m_primitive[i];
        if (prim == nullptr || !prim->m_lit)
            continue;
        const Material& material = prim->m_material;
        lit.px[m] = l.m_point[i].x;
        lit.py[m] = l.m_point[i].y;
        lit.pz[m] = l.m_point[i].z;
        lit.nx[m] = l.m_normal[i].x;
        lit.ny[m] = l.m_normal[i].y;
        lit.nz[m] = l.m_normal[i].z;
        lit.sx[m] = l.m_surface[i].x;
        lit.sy[m] = l.m_surface[i].y;
        lit.sz[m] = l.m_surface[i].z;
        lit.ex[m] = l.m_toEye[i].x;
        lit.ey[m] = l.m_toEye[i].y;
        lit.ez[m] = l.m_toEye[i].z;
        lit.ambient[m] = material.m_ambient;
        lit.specular[m] = material.m_specular;
        lit.shininess[m] = material.m_shininess;
        lit.hx[m] = material.m_specularColour.x;
        lit.hy[m] = material.m_specularColour.y;
        lit.hz[m] = material.m_specularColour.z;
        lit.shaded[m] = l.m_hit[i];
        lit.sumX[m] = 0.0f;
        lit.sumY[m] = 0.0f;
        lit.sumZ[m] = 0.0f;
        b.m_lane[m] = i;
        ++m;
    }
    if (m == 0 || world.lightCount == 0)
        return;
    // Padding lanes repeat the first one.
    for (int32_t j = m; j < roundUpToLanes(m); ++j)
    {
        for (float* a : {lit.px,        lit.py, lit.pz, lit.nx, lit.ny,   lit.nz,      lit.sx,
                         lit.sy,        lit.sz, lit.ex, lit.ey, lit.ez,   lit.ambient, lit.specular,
                         lit.shininess, lit.hx, lit.hy, lit.hz, lit.sumX, lit.sumY,    lit.sumZ})
            a[j] = a[0];
        lit.shaded[j] = lit.shaded[0];
    }
    // Light by light, as shadeLight adds them up.
    for (int32_t li = 0; li < world.lightCount; ++li)
    {
        const Light* light = world.lights[li];
        PacketKernels::lightDirections(lit, m, light->m_position.x, light->m_position.y, light->m_position.z);
        PacketKernels::shadowed(b.m_packetWorld, lit.px, lit.py, lit.pz, lit.lx, lit.ly, lit.lz, lit.distanceSq,
                                lit.shaded, m, lit.shadowed);
        PacketKernels::shadeLightBegin(lit, m, light->m_intensity);
        for (int32_t j = 0; j < m; ++j)
        {
            if (lit.power[j] != 0)
                lit.powered[j] = std::pow(lit.base[j], lit.shininess[j]);
        }
        PacketKernels::shadeLightEnd(lit, m, light->m_colour.x, light->m_colour.y, light->m_colour.z,
                                     light->m_intensity, light->m_attenuation);
    }
    for (int32_t j = 0; j < m; ++j)
        l.m_sum[b.m_lane[j]] = Vector3(lit.sumX[j], lit.sumY[j], lit.sumZ[j]);
}

void Scene::samplePoint(Display& display, int32_t x, int32_t y, Ray& ray, Vector3& colour)
{
    const TraceWorld world = ownWorld();
    BandTarget target;
    if (x < 0 || x > display.getWidth() || !bandTargetFor(&world, display, y, y, target))
        return;
    sampleInto(target, x, y, ray, colour);
}

void Scene::renderBlock(Display& display, int32_t x0, int32_t y0, Ray& ray, int32_t x1, int32_t y1, const Vector3& c0,
                        const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    const TraceWorld world = ownWorld();
    BandTarget target;
    if (x0 < 0 || x1 < x0 || x1 > display.getWidth() || !bandTargetFor(&world, display, y0, y1, target))
        return;
    blockInto(target, x0, y0, ray, x1, y1, c0, c1, c2, c3);
}

void Scene::sampleInto(BandTarget& target, int32_t x, int32_t y, Ray& ray, Vector3& colour)
{
    SampleGrid::Row& row = target.row(y);
    if (row.stamps[x] == row.current)
    {
        colour = row.colours[x];
        return;
    }
    Vector3 local;
    target.grid->direction(x, y, local);
    m_cameraMatrix.transform(local, ray.direction);
    traceIn(*target.world, colour, ray, true);
    row.stamps[x] = row.current;
    row.colours[x] = colour;
    ++*target.traced;
}

void Scene::emitQuad(BandTarget& target, int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& c0,
                     const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    if (target.compositor)
        target.compositor->fillGradientQuadRows(x, y, w, h, c0, c1, c2, c3, target.y0, target.rowEnd);
    else if (target.quads)
        target.quads->add(x, y, w, h, c0, c1, c2, c3);
    else
        target.display->drawGradientQuad(x, y, w, h, &c0, &c1, &c2, &c3);
}

void Scene::blockInto(BandTarget& target, int32_t x0, int32_t y0, Ray& ray, int32_t x1, int32_t y1, const Vector3& c0,
                      const Vector3& c1, const Vector3& c2, const Vector3& c3)
{
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    if (w <= m_finestBlockPoints || h <= m_finestBlockPoints)
    {
        if (w <= 2 || h <= 2)
            emitQuad(target, x0, y0, w, h, c1, c1, c1, c1);
        else
            emitQuad(target, x0, y0, w, h, c0, c1, c2, c3);
        return;
    }
    if (!(distanceSq(c1, c0) > kSplitThreshold) && !(distanceSq(c2, c1) > kSplitThreshold) &&
        !(distanceSq(c3, c2) > kSplitThreshold) && !(distanceSq(c0, c3) > kSplitThreshold))
    {
        emitQuad(target, x0, y0, w, h, c0, c1, c2, c3);
        return;
    }
    const int32_t xm = x0 + w / 2;
    const int32_t ym = y0 + h / 2;
    Vector3 top, right, bottom, left, centre;
    sampleInto(target, xm, y0, ray, top);
    sampleInto(target, x1, ym, ray, right);
    sampleInto(target, xm, y1, ray, bottom);
    sampleInto(target, x0, ym, ray, left);
    sampleInto(target, xm, ym, ray, centre);
    blockInto(target, x0, y0, ray, xm, ym, c0, top, centre, left);
    blockInto(target, xm, y0, ray, x1, ym, top, c1, right, centre);
    blockInto(target, xm, ym, ray, x1, y1, centre, right, c2, bottom);
    blockInto(target, x0, ym, ray, xm, y1, left, centre, bottom, c3);
}

// ---------------------------------------------------------------------------------------
// Lens flares
// ---------------------------------------------------------------------------------------

void Scene::createFlareTextures(Display& display)
{
    // Only the display's copies stay; a failed load uploads whatever the texture holds.
    ImageTexture* glow = new ImageTexture();
    glow->loadTGA("lightflare.tga");
    m_flareTexture = display.uploadTexture(glow->m_width, glow->m_height, glow->m_pixels);
    delete glow;
    ImageTexture* ghost = new ImageTexture();
    ghost->loadTGA("flare3.tga");
    m_ghostTexture = display.uploadTexture(ghost->m_width, ghost->m_height, ghost->m_pixels);
    delete ghost;
}

void Scene::drawLensFlares(Display& display, const Ray& eye)
{
    const int32_t w = display.getWidth();
    const int32_t h = display.getHeight();
    // The view plane's extent (wider than 0.5 to each side on a wide picture), and the classic
    // 4:3 width for the picture's height, which sizes the ghosts the same on any picture shape.
    const View view = View::forSize(w, h);
    const float halfWidth = static_cast<float>(view.halfWidth());
    const float planeWidth = static_cast<float>(2.0 * view.halfWidth());
    const float viewScale = static_cast<float>(display.getViewScale() * view.vertical);
    const int32_t classicWidth = static_cast<int32_t>((static_cast<int64_t>(h) * 4) / 3);
    Matrix3 toCamera = m_cameraMatrix;
    toCamera.invert();

    display.setBlendMode(1);
    for (int32_t i = 0; i < m_lightCount; ++i)
    {
        const Light* light = m_lights[i];
        const Vector3 d = light->m_position.minus(eye.origin);
        const float rSq = d.dot(d);
        if (!(rSq > 0.0f))
            continue; // a light at the eye has no direction
        const float r = std::sqrt(rSq);
        const Vector3 u = d.scaled(1.0f / r);

        // Project onto the view plane at distance 1 in front of the eye.
        Ray projection;
        projection.origin = Vector3(0.0f, 0.0f, -1.0f);
        toCamera.transform(u, projection.direction);
        float t = 0.0f;
        if (!m_screenPlane.intersect(projection, t))
            continue; // parallel to the view plane, or behind the eye
        const float sx = t * projection.direction.x;
        const float sy = t * projection.direction.y;
        if (sx < -halfWidth || sx > halfWidth || sy < -0.5f * viewScale || sy > 0.5f * viewScale)
            continue;

        Ray sight;
        sight.origin = eye.origin;
        sight.direction = u;
        bool hidden = false;
        for (int32_t k = 0; k < m_primitiveCount && !hidden; ++k)
        {
            float th = 0.0f;
            if (m_primitives[k]->intersect(sight, th) && th * th < rSq)
                hidden = true;
        }
        if (hidden)
            continue;

        const int32_t px = static_cast<int32_t>(static_cast<float>(w) * (sx / planeWidth + 0.5f));
        const int32_t py = static_cast<int32_t>(static_cast<float>(h) * (sy / viewScale + 0.5f));
        const float glow = 1.5f * static_cast<float>(h) * light->m_intensity / r;
        display.drawTexturedQuad(static_cast<int32_t>(px - glow / 2.0f), static_cast<int32_t>(py - glow / 2.0f),
                                 static_cast<int32_t>(glow), static_cast<int32_t>(glow), m_flareTexture,
                                 &light->m_colour);

        const int32_t vx = 2 * (w / 2) - 2 * px;
        const int32_t vy = 2 * (h / 2) - 2 * py;
        for (int32_t g = 1; g <= 5; ++g)
        {
            const float f = 0.2f * static_cast<float>(g);
            const int32_t gx = static_cast<int32_t>(f * static_cast<float>(vx) + static_cast<float>(px));
            const int32_t gy = static_cast<int32_t>(f * static_cast<float>(vy) + static_cast<float>(py));
            const int32_t side = classicWidth / kGhostSideDivisors[g - 1];
            const float halfSide = static_cast<float>(side) / 2.0f;
            display.drawTexturedQuad(static_cast<int32_t>(static_cast<float>(gx) - halfSide),
                                     static_cast<int32_t>(static_cast<float>(gy) - halfSide), side, side,
                                     m_ghostTexture, &light->m_colour);
        }
    }
    display.setBlendMode(0);
}
