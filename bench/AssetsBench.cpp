// Per-frame costs of the asset layer: texture look-ups inside the tracer and one camera-path
// evaluation per frame, plus the one-time loads for comparison.
#include "assets/CheckerTexture.h"
#include "assets/ImageTexture.h"
#include "camera/CameraPath.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_ImageTextureSample(benchmark::State& state)
{
    // Loading happens before the timed loop, so only the look-ups are measured.
    ImageTexture texture;
    texture.loadTGA("red011.tga");
    Vector3 colour(0.0f, 0.0f, 0.0f);
    // Starts below zero so that negative coordinates are sampled too: u passes zero after 812
    // steps of 0.37, and v, at 0.7 u, changes sign with it.
    float u = -300.25f;
    for (auto _ : state)
    {
        texture.sample(u, u * 0.7f, colour);
        benchmark::DoNotOptimize(colour);
        u += 0.37f;
    }
}
BENCHMARK(BM_ImageTextureSample);

void BM_CheckerTextureSample(benchmark::State& state)
{
    CheckerTexture checker;
    Vector3 colour(0.0f, 0.0f, 0.0f);
    // Same start and steps as the image texture's loop, so both timings cover the same
    // coordinates.
    float u = -300.25f;
    for (auto _ : state)
    {
        checker.sample(u, u * 0.7f, colour);
        benchmark::DoNotOptimize(colour);
        u += 0.37f;
    }
}
BENCHMARK(BM_CheckerTextureSample);

void BM_CameraPathEvaluate(benchmark::State& state)
{
    CameraPath path;
    path.load("", "ballsfalls.pth");
    path.prepare();
    PathKey pose;
    int32_t t = 0;
    for (auto _ : state)
    {
        path.evaluate(t, pose);
        // Keeps the compiler from dropping an evaluation whose result is otherwise unused.
        benchmark::DoNotOptimize(pose.position);
        t += 17;
    }
}
BENCHMARK(BM_CameraPathEvaluate);

void BM_LoadTga200x200(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built anew in each iteration, so the time includes constructing and destroying the
        // texture as well as loading it.
        ImageTexture texture;
        benchmark::DoNotOptimize(texture.loadTGA("comp013.tga"));
    }
}
BENCHMARK(BM_LoadTga200x200);

} // namespace
