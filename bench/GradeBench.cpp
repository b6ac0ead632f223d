// The remastered look's whole-picture passes: the grade of a composed 8-bit frame and of a
// float picture at 1920x1080 and 3840x2160, on the calling thread alone and split over a pool
// of workers; and a title's soft shadow, drawn shade by shade as before against the mask kept
// from the frame before.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/ImageDisplay.h"
#include "display/PictureGrade.h"
#include "raytracer/TracePool.h"

namespace
{

// A picture with bright spots to bloom: levels rising across, every eighth column bright.
template <typename Pixel>
std::vector<Pixel> picture(int32_t width, int32_t height);

template <>
std::vector<uint32_t> picture<uint32_t>(int32_t width, int32_t height)
{
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t level = x % 8 == 0 ? 250u : static_cast<uint32_t>((x + y) % 200);
            words[static_cast<size_t>(y) * width + x] = level | (level / 2) << 8 | (255u - level) << 16 | 0xff000000u;
        }
    return words;
}

template <>
std::vector<float> picture<float>(int32_t width, int32_t height)
{
    std::vector<float> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const float level = x % 8 == 0 ? 0.98f : static_cast<float>((x + y) % 200) / 255.0f;
            float* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = level;
            p[1] = level * 0.5f;
            p[2] = 1.0f - level;
        }
    return rgb;
}

template <typename Pixel>
void BM_Grade(benchmark::State& state)
{
    const int32_t width = static_cast<int32_t>(state.range(0)), height = width * 9 / 16;
    const int32_t workers = static_cast<int32_t>(state.range(1));
    TracePool pool(workers);
    PictureGrade grade;
    grade.resize(width, height, workers);
    const std::vector<Pixel> original = picture<Pixel>(width, height);
    std::vector<Pixel> pixels = original;
    for (auto _ : state)
    {
        grade.apply(pixels.data(), workers > 1 ? &pool : nullptr);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(width) * height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Grade<uint32_t>)
    ->ArgNames({"width", "workers"})
    ->ArgsProduct({{1920, 3840}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Grade<float>)
    ->ArgNames({"width", "workers"})
    ->ArgsProduct({{1920}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A scene title's shadow at 1920x1080 in the composed picture: 49 shades of a 72-pixel line,
// one by one (arg 0) or as one kept mask (arg 1).
void BM_TitleShadow(benchmark::State& state)
{
    ImageDisplay display{ImageDisplay::Storage::Composed};
    display.configure(1920, 1080, 0.8f, 32, false);
    const int32_t font = display.createFont("Arial", 72, true, false, false);
    if (font == 0)
    {
        state.SkipWithError(display.error());
        return;
    }
    std::vector<Display::TextShade> shades;
    for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 16)
                shades.push_back({static_cast<float>(3 * dx), static_cast<float>(3 * dy),
                                  0.7f / static_cast<float>(1 + dx * dx + dy * dy)});
    const char* title = "Balance of Tick-tock";
    const bool kept = state.range(0) != 0;
    for (auto _ : state)
    {
        display.clear(Vector3(0.6f, 0.5f, 0.4f));
        if (kept)
            display.drawTextShades(700.0f, 540.0f, font, title, shades.data(), static_cast<int32_t>(shades.size()));
        else
            for (const Display::TextShade& s : shades)
                display.drawTextShade(700.0f + s.dx, 540.0f + s.dy, font, title, s.opacity);
        benchmark::DoNotOptimize(display.compositor());
    }
}
BENCHMARK(BM_TitleShadow)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
