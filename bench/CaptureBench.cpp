// Video capture encoding speed: 1280x720 RGBA frames through VideoEncoder, one second of
// pictures (and its sound) per iteration including opening, flushing and the trailer.
// "ms_per_frame" is the wall time per frame the caller sees; the encoder's thread works
// while the caller would be tracing the next frame, so this is what capture adds per frame
// when tracing is faster, and nothing when tracing is slower. "cpu_ms_per_frame" is the
// processor time of all the process's threads per frame: what encoding takes from tracing on
// a machine whose cores are all busy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "capture/VideoEncoder.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kFps = 60;
constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 60;

// Pictures with gradients, hard edges and fine detail that move from frame to frame, so the
// encoder has motion to search and texture to code, as in traced frames.
std::vector<std::vector<uint8_t>> makeFrames(int32_t count)
{
    std::vector<std::vector<uint8_t>> frames(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n)
    {
        std::vector<uint8_t>& f = frames[static_cast<size_t>(n)];
        f.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int32_t y = 0; y < kHeight; ++y)
        {
            for (int32_t x = 0; x < kWidth; ++x)
            {
                uint8_t* p = &f[(static_cast<size_t>(y) * kWidth + x) * 4];
                const float u = static_cast<float>(x + 4 * n) / kWidth;
                const float v = static_cast<float>(y + 2 * n) / kHeight;
                const float ring = std::sin(40.0f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)));
                const bool checker = ((x + 3 * n) / 40 + (y + n) / 40) % 2 == 0;
                p[0] = static_cast<uint8_t>(127.0f + 120.0f * ring);
                p[1] = static_cast<uint8_t>(checker ? 200 : 40 + (x ^ y) % 32);
                p[2] = static_cast<uint8_t>(255.0f * v);
                p[3] = 255;
            }
        }
    }
    return frames;
}

double processCpuMs()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void encodeSecond(benchmark::State& state, const std::string& name, const std::string& preset)
{
    static const std::vector<std::vector<uint8_t>> frames = makeFrames(16);
    std::vector<float> sound(static_cast<size_t>(kRate / kFps) * 2);
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvinal-capture-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    VideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.sampleRate = kRate;
    settings.preset = preset;
    const double cpuBefore = processCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        VideoEncoder encoder;
        if (!encoder.open(path, settings))
        {
            state.SkipWithError(encoder.error().c_str());
            break;
        }
        for (int32_t n = 0; n < kFrames; ++n)
        {
            encoder.pushFrame(frames[static_cast<size_t>(n) % frames.size()].data());
            encoder.pushAudio(sound.data(), sound.size() / 2);
        }
        if (!encoder.finish())
        {
            state.SkipWithError(encoder.error().c_str());
            break;
        }
    }
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(state.iterations() * kFrames);
    state.counters["ms_per_frame"] = wallMs / static_cast<double>(state.iterations() * kFrames);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_CaptureMp4(benchmark::State& state, const char* preset)
{
    encodeSecond(state, "bench.mp4", preset);
}

void BM_CaptureWebm(benchmark::State& state)
{
    encodeSecond(state, "bench.webm", "");
}

void BM_CapturePngSequence(benchmark::State& state)
{
    encodeSecond(state, "bench_%04d.png", "");
}

} // namespace

BENCHMARK_CAPTURE(BM_CaptureMp4, ultrafast, "ultrafast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureMp4, veryfast, "veryfast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureMp4, faster, "faster")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureMp4, superfast, "superfast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureMp4, medium, "medium")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureWebm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturePngSequence)->Unit(benchmark::kMillisecond)->UseRealTime();
