// Ray tracer throughput on the headless tool's test world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "display/ImageDisplay.h"
#include "display/View.h"
#include "raytracer/PacketIntersection.h"
#include "raytracer/PacketLanes.h"
#include "raytracer/PacketWorld.h"
#include "raytracer/RayTracer.h"
#include "raytracer/SceneRenderer.h"
#include "tools/render/TestWorld.h"

namespace
{

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Counts the rays one trace of this primary ray casts: itself, one shadow ray per light at
// every lit hit, and the mirror bounce with its own shadow rays.
int64_t raysOf(Scene& world, const Ray& primary)
{
    Primitive* hit = nullptr;
    float t = 0.0f;
    int64_t rays = 1;
    if (!RayTracer::findNearest(world.world(), primary, hit, t, true))
        return rays;
    if (hit->lit())
        rays += world.world().lightCount();
    if (hit->material().reflectivity > 0.0f)
    {
        const Vector3 point = primary.origin.plus(primary.direction.scaled(t));
        Vector3 n;
        hit->normalAt(point, n);
        const Vector3 v = primary.direction.scaled(-1.0f);
        const Vector3 r = RayTracer::mirrored(n, v);
        Ray bounce{point.plus(r.scaled(RayTracer::kReflectionOffset)), r};
        ++rays;
        Primitive* seen = nullptr;
        if (RayTracer::findNearest(world.world(), bounce, seen, t, false) && seen->lit())
            rays += world.world().lightCount();
    }
    return rays;
}

void BM_TraceTestWorld(benchmark::State& state)
{
    ImageDisplay display;
    display.configure(kWidth, kHeight, View::kClassicScale, 32, false);
    TestWorld world;
    const RendererSettings settings{.lensFlares = false};
    SceneRenderer renderer(settings);
    world.init(settings.look);
    renderer.render(display, world, 0); // places the camera and prepares the primitives for its rays

    std::vector<Ray> primaries;
    primaries.reserve(static_cast<size_t>(SampleGrid::pointCount(kWidth, kHeight)));
    int64_t raysPerPass = 0;
    for (int32_t y = 0; y <= kHeight; ++y)
    {
        for (int32_t x = 0; x <= kWidth; ++x)
        {
            Vector3 local;
            renderer.renderer().grid().direction(x, y, local);
            Ray ray;
            ray.origin = world.camera().getPosition();
            renderer.cameraMatrix().transform(local, ray.direction);
            primaries.push_back(ray);
            raysPerPass += raysOf(world, ray);
        }
    }

    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        for (const Ray& ray : primaries)
        {
            Vector3 c;
            RayTracer::trace(world.world(), c, ray, true);
            sum = sum.plus(c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(raysPerPass) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["primary/s"] =
        benchmark::Counter(static_cast<double>(primaries.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["rays/pass"] = static_cast<double>(raysPerPass);
}
BENCHMARK(BM_TraceTestWorld)->Unit(benchmark::kMillisecond);

// The test world's camera rays as the packet tracer takes them: the world prepared for its
// first frame, one direction per sample of a 640 x 480 grid, and the rays one shaded pass casts.
struct CameraRays
{
    ImageDisplay display;
    TestWorld world;
    const RendererSettings settings{.lensFlares = false};
    SceneRenderer renderer{settings};
    Vector3 eye;
    std::vector<Vector3> directions;
    int64_t raysPerPass = 0;

    CameraRays()
    {
        display.configure(kWidth, kHeight, 0.8f, 32, false);
        world.init(settings.look);
        renderer.render(display, world, 0);
        directions.reserve(static_cast<size_t>(SampleGrid::pointCount(kWidth, kHeight)));
        eye = world.camera().getPosition();
        for (int32_t y = 0; y <= kHeight; ++y)
        {
            for (int32_t x = 0; x <= kWidth; ++x)
            {
                Vector3 local;
                renderer.renderer().grid().direction(x, y, local);
                Ray ray;
                ray.origin = eye;
                renderer.cameraMatrix().transform(local, ray.direction);
                directions.push_back(ray.direction);
                raysPerPass += raysOf(world, ray);
            }
        }
    }

    // One shaded pass (FrameRenderer::traceCameraRays) into colours.
    void shade(std::vector<Vector3>& colours)
    {
        renderer.renderer().traceCameraRays(world.world(), eye, directions.data(),
                                            static_cast<int32_t>(directions.size()), colours.data());
    }
};

// The directions split into the packet kernels' arrays, padded to whole vectors.
struct DirectionLanes
{
    std::vector<float> dx, dy, dz, t;
    std::vector<int32_t> hit;

    explicit DirectionLanes(const std::vector<Vector3>& directions)
    {
        const size_t n = (directions.size() + PacketKernels::kMaxLanes - 1) / PacketKernels::kMaxLanes *
                         static_cast<size_t>(PacketKernels::kMaxLanes);
        dx.assign(n, 0.0f);
        dy.assign(n, 0.0f);
        dz.assign(n, 1.0f);
        t.assign(n, 0.0f);
        hit.assign(n, -1);
        for (size_t i = 0; i < directions.size(); ++i)
        {
            dx[i] = directions[i].x;
            dy[i] = directions[i].y;
            dz[i] = directions[i].z;
        }
    }

    // The bare loop: nearest hits only, no shading, no shadow or mirror rays.
    void nearest(const PacketWorld& snapshot, int32_t count)
    {
        PacketKernels::nearestFromEye(snapshot, dx.data(), dy.data(), dz.data(), count, hit.data(), t.data());
    }
};

// The same camera rays traced in packets (FrameRenderer::traceCameraRays), the way the renderer traces
// its samples; the same colours as above, bit for bit.
void BM_TraceTestWorldPackets(benchmark::State& state)
{
    CameraRays rays;
    std::vector<Vector3> colours(rays.directions.size());
    for (auto _ : state)
    {
        rays.shade(colours);
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(rays.raysPerPass) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["primary/s"] = benchmark::Counter(static_cast<double>(rays.directions.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
    state.SetLabel(PacketKernels::targetName());
}
BENCHMARK(BM_TraceTestWorldPackets)->Unit(benchmark::kMillisecond);

// The processor time of the calling thread, in seconds: what a pass costs one core, however
// busy the machine's other cores are.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The anchor for the one above: each iteration runs the bare SIMD nearest-hit loop over the
// same world and rays and then the shaded packet pass, timed apart in processor time, so both
// rates are per core and come from the same moments of a noisy machine. "shaded/bare" is the shaded pass's rays per
// second (shadow and mirror rays counted) over the bare loop's; a counter shows it, and the label.
void BM_TraceTestWorldShadedVsBare(benchmark::State& state)
{
    CameraRays rays;
    std::vector<Vector3> colours(rays.directions.size());
    PacketWorld snapshot;
    snapshot.build(rays.world.world());
    DirectionLanes lanes(rays.directions);
    const int32_t count = static_cast<int32_t>(rays.directions.size());
    double bareSeconds = 0.0;
    double shadedSeconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        lanes.nearest(snapshot, count);
        benchmark::DoNotOptimize(lanes.hit.data());
        benchmark::ClobberMemory();
        const double middle = threadSeconds();
        rays.shade(colours);
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
        bareSeconds += middle - start;
        shadedSeconds += threadSeconds() - middle;
    }
    const double passes = static_cast<double>(state.iterations());
    const double bareRate = bareSeconds > 0.0 ? static_cast<double>(count) * passes / bareSeconds : 0.0;
    const double shadedRate =
        shadedSeconds > 0.0 ? static_cast<double>(rays.raysPerPass) * passes / shadedSeconds : 0.0;
    state.counters["bare rays/s"] = bareRate;
    state.counters["shaded rays/s"] = shadedRate;
    state.counters["shaded/bare"] = bareRate > 0.0 ? shadedRate / bareRate : 0.0;
    char label[96];
    std::snprintf(label, sizeof label, "%s: shaded %.1f M rays/s, bare %.1f M rays/s, shaded/bare %.3f",
                  PacketKernels::targetName(), shadedRate / 1e6, bareRate / 1e6,
                  bareRate > 0.0 ? shadedRate / bareRate : 0.0);
    state.SetLabel(label);
}
BENCHMARK(BM_TraceTestWorldShadedVsBare)->Unit(benchmark::kMillisecond);

// One full frame at 640 x 480, finest detail ("1 x 1"), first-level blocks of 4, into the CPU
// display, lens flares on.
void BM_RenderTestWorldFinest(benchmark::State& state)
{
    ImageDisplay display;
    display.configure(kWidth, kHeight, View::kClassicScale, 32, false);
    TestWorld world;
    const RendererSettings settings{.finestBlockPixels = static_cast<int32_t>(state.range(0))};
    SceneRenderer renderer(settings);
    world.init(settings.look);
    renderer.render(display, world, 0); // first frame: creates the flare textures

    int32_t timeMs = 0;
    int64_t quads = 0;
    for (auto _ : state)
    {
        display.resetCounters();
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        renderer.render(display, world, timeMs);
        quads = display.gradientQuadCount();
        timeMs += 20;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_RenderTestWorldFinest)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
