// Composing a traced frame on the processor: every gradient quad of a frame of blocks of the
// given size, filled into the 8-bit image the composed presenter uploads. Corner colours vary
// from block to block, so every span is a gradient.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BlockCorners.h"
#include "display/FrameCompositor.h"

namespace
{

void BM_ComposeFrame(benchmark::State& state)
{
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = width * 9 / 16;
    const int32_t block = static_cast<int32_t>(state.range(1));
    FrameCompositor image;
    image.resize(width, height);
    const int32_t columns = width / block + 1, rows = height / block + 1;
    const BlockCorners corners(columns, rows);
    auto at = [&](int32_t i, int32_t j) -> const Vector3&
    {
        return corners.at(i, j);
    };
    for (auto _ : state)
    {
        image.clear(Vector3(0.0f, 0.0f, 0.0f));
        for (int32_t j = 0; j + 1 < rows; ++j)
            for (int32_t i = 0; i + 1 < columns; ++i)
                image.fillGradientQuad(i * block, j * block, block + 1, block + 1, at(i, j), at(i + 1, j),
                                       at(i + 1, j + 1), at(i, j + 1));
        benchmark::DoNotOptimize(image.pixels());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ComposeFrame)->ArgsProduct({{640, 1280}, {2, 4, 8}})->Unit(benchmark::kMillisecond);

} // namespace
