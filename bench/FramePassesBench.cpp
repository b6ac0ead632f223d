// The whole-picture passes of one frame in the composed picture the surface presenter draws
// (3840 x 2160 unless said), on 1, 2 or 4 lent workers: the clear, the traced blocks of 4 pixels
// a side filled band by band (their clear left to them, as the renderer leaves it), a large
// additive flare, a fade over the whole frame, a darkened half and the settling of what was drawn
// over the levels; and a whole frame of them in a row. Each pass runs on a picture the frame
// before left (32 MB at 4K, more than the last-level cache).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BlockCorners.h"
#include "display/FrameCompositor.h"
#include "display/GradientQuad.h"
#include "display/ImageDisplay.h"
#include "raytracer/TracePool.h"

namespace
{

enum Pass
{
    kClear = 0,  // the clear done on its own
    kBlocks = 1, // the traced blocks, the clear left to them
    kFlare = 2,  // an additive glow over a third of the height
    kFade = 3,   // black over the whole frame
    kHalf = 4,   // black over the lower half (the intro's reveal)
    kFrame = 5,  // blocks, flare, fade and the settling, one after the other
};

constexpr int32_t kBlock = 4;
constexpr int32_t kGlowSide = 64;

// The traced blocks of a frame, their rows split over the workers as the bands are.
void fillBlocks(FrameCompositor& image, const BlockCorners& corners, ParallelFor* workers)
{
    const int32_t width = image.width(), height = image.height();
    const int32_t columns = width / kBlock + 1, rows = height / kBlock + 1;
    auto band = [&](int32_t begin, int32_t end, int32_t)
    {
        for (int32_t j = begin; j < end; ++j)
            for (int32_t i = 0; i + 1 < columns; ++i)
            {
                const int32_t x = i * kBlock, y = j * kBlock;
                const GradientQuad::Clip clip{x, y, i + 2 < columns ? x + kBlock : width,
                                              j + 2 < rows ? y + kBlock : height};
                image.fillGradientQuadRows(x, y, kBlock + 1, kBlock + 1, corners.at(i, j), corners.at(i + 1, j),
                                           corners.at(i + 1, j + 1), corners.at(i, j + 1), clip);
            }
    };
    image.markFilled();
    if (workers != nullptr)
        workers->forRows(0, rows - 1, band);
    else
        band(0, rows - 1, 0);
    image.finishClear(); // the blocks cover every pixel
}

void BM_FramePass(benchmark::State& state)
{
    const Pass pass = static_cast<Pass>(state.range(0));
    const int32_t workers = static_cast<int32_t>(state.range(1));
    const int32_t width = static_cast<int32_t>(state.range(2)), height = width * 9 / 16;
    TracePool pool(workers);
    ImageDisplay display{ImageDisplay::Storage::Composed};
    display.shareWorkers(workers > 1 ? &pool : nullptr);
    display.configure(width, height, 0.8f, 32, false);
    const BlockCorners corners(width / kBlock + 1, height / kBlock + 1);
    std::vector<uint8_t> glow(kGlowSide * kGlowSide * 4);
    for (int32_t i = 0; i < kGlowSide * kGlowSide; ++i)
    {
        const int32_t dx = i % kGlowSide - kGlowSide / 2, dy = i / kGlowSide - kGlowSide / 2;
        const int32_t v = 255 - (dx * dx + dy * dy) / 4;
        glow[i * 4] = glow[i * 4 + 1] = glow[i * 4 + 2] = static_cast<uint8_t>(v > 0 ? v : 0);
        glow[i * 4 + 3] = 255;
    }
    const int32_t texture = display.uploadTexture(kGlowSide, kGlowSide, glow.data());
    const Vector3 tint(0.8f, 0.7f, 0.5f);
    ParallelFor* split = workers > 1 ? &pool : nullptr;
    auto blocks = [&]()
    {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        fillBlocks(*display.compositorToCover(), corners, split);
    };
    auto flare = [&]()
    {
        display.setBlendMode(Display::BlendMode::Additive);
        display.drawTexturedQuad(width / 3, height / 3, height / 3, height / 3, texture, &tint);
        display.setBlendMode(Display::BlendMode::Off);
    };
    blocks();
    for (auto _ : state)
    {
        switch (pass)
        {
        case kClear:
            display.clear(Vector3(0.1f, 0.2f, 0.3f));
            benchmark::DoNotOptimize(display.compositor()); // does the clear
            break;
        case kBlocks:
            blocks();
            break;
        case kFlare:
            flare();
            benchmark::DoNotOptimize(display.compositor()); // settles it
            break;
        case kFade:
            display.fadeScreen(0.01f);
            break;
        case kHalf:
            display.darkenRect(0, height / 2, width, height - height / 2, 0.01f);
            break;
        case kFrame:
            blocks();
            flare();
            display.fadeScreen(0.4f);
            benchmark::DoNotOptimize(display.compositor());
            break;
        }
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_FramePass)
    ->ArgNames({"pass", "workers", "width"})
    ->ArgsProduct({{kClear, kBlocks, kFlare, kFade, kHalf, kFrame}, {1, 2, 4}, {3840}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
