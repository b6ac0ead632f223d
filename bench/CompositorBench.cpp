// Composing a traced frame on the processor: every gradient quad of a frame of blocks of the
// given size, filled into the 8-bit image the composed presenter uploads. Corner colours vary
// from block to block, so every span is a gradient. Whole quads share their edge pixels with
// their neighbours (each shared pixel filled twice); clipped, each block leaves out the right
// column and bottom row that the next one fills, as the renderer fills them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BlockCorners.h"
#include "display/FrameCompositor.h"
#include "display/GradientQuad.h"

namespace
{

void BM_ComposeFrame(benchmark::State& state)
{
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = width * 9 / 16;
    const int32_t block = static_cast<int32_t>(state.range(1));
    const bool clipped = state.range(2) != 0;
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
            {
                const int32_t x = i * block, y = j * block;
                const GradientQuad::Clip clip{x, y, i + 2 < columns ? x + block : width,
                                              j + 2 < rows ? y + block : height};
                if (clipped)
                    image.fillGradientQuadRows(x, y, block + 1, block + 1, at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                               at(i, j + 1), clip);
                else
                    image.fillGradientQuad(x, y, block + 1, block + 1, at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                           at(i, j + 1));
            }
        benchmark::DoNotOptimize(image.pixels());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ComposeFrame)->ArgsProduct({{640, 1280, 3840}, {2, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
