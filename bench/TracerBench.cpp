// Ray tracer throughput on the headless tool's test world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "display/ImageDisplay.h"
#include "display/View.h"
#include "raytracer/PacketKernels.h"
#include "raytracer/RayTracer.h"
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
    if (!world.findNearest(primary, hit, t, true))
        return rays;
    if (hit->m_lit)
        rays += world.world().lightCount();
    if (hit->material()->m_reflectivity > 0.0f)
    {
        const Vector3 point = primary.origin.plus(primary.direction.scaled(t));
        Vector3 n;
        hit->normalAt(point, n);
        const Vector3 v = primary.direction.scaled(-1.0f);
        const Vector3 r = RayTracer::mirrored(n, v);
        Ray bounce{point.plus(r.scaled(RayTracer::kReflectionOffset)), r};
        ++rays;
        Primitive* seen = nullptr;
        if (world.findNearest(bounce, seen, t, false) && seen->m_lit)
            rays += world.world().lightCount();
    }
    return rays;
}

void BM_TraceTestWorld(benchmark::State& state)
{
    ImageDisplay display;
    display.configure(kWidth, kHeight, View::kClassicScale, 32, false);
    TestWorld world;
    world.setSettings(RendererSettings{.lensFlares = false});
    world.init();
    world.render(display, 0); // places the camera and prepares the primitives for its rays

    std::vector<Ray> primaries;
    primaries.reserve(static_cast<size_t>(SampleGrid::pointCount(kWidth, kHeight)));
    int64_t raysPerPass = 0;
    for (int32_t y = 0; y <= kHeight; ++y)
    {
        for (int32_t x = 0; x <= kWidth; ++x)
        {
            Vector3 local;
            world.renderer().grid().direction(x, y, local);
            Ray ray;
            ray.origin = world.m_camera.getPosition();
            world.cameraMatrix().transform(local, ray.direction);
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
            world.trace(c, ray, true);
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

// The same camera rays traced in packets (FrameRenderer::traceCameraRays), the way the renderer traces
// its samples; the same colours as above, bit for bit.
void BM_TraceTestWorldPackets(benchmark::State& state)
{
    ImageDisplay display;
    display.configure(kWidth, kHeight, 0.8f, 32, false);
    TestWorld world;
    world.setSettings(RendererSettings{.lensFlares = false});
    world.init();
    world.render(display, 0);

    std::vector<Vector3> directions;
    directions.reserve(static_cast<size_t>(SampleGrid::pointCount(kWidth, kHeight)));
    int64_t raysPerPass = 0;
    const Vector3 eye = world.m_camera.getPosition();
    for (int32_t y = 0; y <= kHeight; ++y)
    {
        for (int32_t x = 0; x <= kWidth; ++x)
        {
            Vector3 local;
            world.renderer().grid().direction(x, y, local);
            Ray ray;
            ray.origin = eye;
            world.cameraMatrix().transform(local, ray.direction);
            directions.push_back(ray.direction);
            raysPerPass += raysOf(world, ray);
        }
    }
    std::vector<Vector3> colours(directions.size());
    for (auto _ : state)
    {
        world.renderer().traceCameraRays(world.world(), eye, directions.data(), static_cast<int32_t>(directions.size()),
                                         colours.data());
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(raysPerPass) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["primary/s"] =
        benchmark::Counter(static_cast<double>(directions.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(PacketKernels::targetName());
}
BENCHMARK(BM_TraceTestWorldPackets)->Unit(benchmark::kMillisecond);

// One full frame at 640 x 480, finest detail ("1 x 1"), first-level blocks of 4, into the CPU
// display, lens flares on.
void BM_RenderTestWorldFinest(benchmark::State& state)
{
    ImageDisplay display;
    display.configure(kWidth, kHeight, View::kClassicScale, 32, false);
    TestWorld world;
    world.setSettings(RendererSettings{.finestBlockPixels = static_cast<int32_t>(state.range(0))});
    world.init();
    world.render(display, 0); // first frame: creates the flare textures

    int32_t timeMs = 0;
    int64_t quads = 0;
    for (auto _ : state)
    {
        display.resetCounters();
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        world.render(display, timeMs);
        quads = display.gradientQuadCount();
        timeMs += 20;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_RenderTestWorldFinest)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
