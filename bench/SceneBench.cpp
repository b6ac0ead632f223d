// Frame cost of each demo scene: tracing alone (a display that draws nothing) and tracing with
// drawing into the CPU display, at the dialog's 320 x 240 and 640 x 480 with the finest detail.
#include <benchmark/benchmark.h>

#include <memory>

#include <string>

#include "display/View.h"
#include "demo/DemoAssembly.h"
#include "display/ImageDisplay.h"
#include "raytracer/Scene.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/TracePool.h"

namespace
{

// Keeps the sample grid and counts quads, but draws nothing: what is left is the tracing.
class CountingDisplay : public ImageDisplay
{
public:
    void drawGradientQuad(int32_t, int32_t, int32_t, int32_t, const Vector3*, const Vector3*, const Vector3*,
                          const Vector3*) override
    {
        ++quads;
    }
    void drawTexturedQuad(int32_t, int32_t, int32_t, int32_t, int32_t, const Vector3*) override {}
    int64_t quads = 0;
};

// Arguments: scene index, width, draw (0: tracing only, 1: into the CPU image).
void BM_SceneFrame(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = width * 3 / 4;
    const bool draw = state.range(2) != 0;
    state.SetLabel(std::string(DemoScenes::kNames[index]) + (draw ? " traced+drawn" : " traced"));

    std::unique_ptr<ImageDisplay> display =
        draw ? std::make_unique<ImageDisplay>() : std::make_unique<CountingDisplay>();
    display->configure(width, height, View::kClassicScale, 32, false);
    std::unique_ptr<Scene> scene = DemoScenes::make(index);
    const RendererSettings settings; // "1 x 1 (Best quality)", lens flares
    SceneRenderer renderer(settings);
    TracePool pool(0); // one worker per core, as in the demo
    renderer.renderer().setTracePool(&pool);
    scene->init(settings.look);

    // Walk through the scene's 31 seconds so every part of the flight is measured.
    int32_t t = 0;
    for (auto _ : state)
    {
        renderer.render(*display, *scene, t);
        t = (t + 997) % 31000;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void sceneArguments(benchmark::internal::Benchmark* b)
{
    for (int scene = 0; scene < 6; ++scene)
        for (int width : {320, 640})
            for (int draw : {0, 1})
                b->Args({scene, width, draw});
}

BENCHMARK(BM_SceneFrame)->Apply(sceneArguments)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
