// OpenGL display drawing speed: one 640 x 480 frame of ray-traced blocks, 4 x 4 pixels each
// (19,200 smooth-shaded quads), drawn one begin/end pair per quad or batched into vertex
// arrays, with or without the buffer swap; and the text of a credits frame. Needs an X display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "bench/BlockCorners.h"
#include "display/View.h"
#include "demo/CreditsScroller.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "demo/DemoAssembly.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlWindow.h"

namespace
{

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kBlock = 4;

bool openWindow(GLDisplay& display, benchmark::State& state)
{
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0')
    {
        state.SkipWithError("no X display: run the benchmark under xvfb-run");
        return false;
    }
    display.configure(kWidth, kHeight, View::kClassicScale, 32, false);
    if (!display.createWindow())
    {
        state.SkipWithError("cannot open an OpenGL window");
        return false;
    }
    return true;
}

void BM_GLDisplayBlockFrame(benchmark::State& state)
{
    SdlWindow displayWindow;
    GLDisplay display{displayWindow};
    if (!openWindow(display, state))
        return;
    display.setBatching(state.range(0) != 0);
    // Corner colours of every sample point, as a traced frame would have them.
    const int32_t columns = kWidth / kBlock + 1, rows = kHeight / kBlock + 1;
    const BlockCorners corners(columns, rows);
    auto at = [&](int32_t i, int32_t j)
    {
        return &corners.at(i, j);
    };

    for (auto _ : state)
    {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        for (int32_t j = 0; j + 1 < rows; ++j)
            for (int32_t i = 0; i + 1 < columns; ++i)
                display.drawGradientQuad(i * kBlock, j * kBlock, kBlock + 1, kBlock + 1, at(i, j), at(i + 1, j),
                                         at(i + 1, j + 1), at(i, j + 1));
        if (state.range(1) != 0)
        {
            display.swapBuffers(); // as the main loop ends a frame: the picture goes to the X server
        }
        else
        {
            display.flush();
        }
        glFinish(); // count the drawing, not just the queueing
    }
    state.counters["quads/frame"] = static_cast<double>((columns - 1) * (rows - 1));
    state.SetItemsProcessed(state.iterations() * (columns - 1) * (rows - 1));
    display.shutdown();
}
BENCHMARK(BM_GLDisplayBlockFrame)
    ->ArgNames({"batched", "swap"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_GLDisplayCreditsFrame(benchmark::State& state)
{
    SdlWindow displayWindow;
    GLDisplay display{displayWindow};
    if (!openWindow(display, state))
        return;
    CreditsScroller credits;
    credits.buildLines(SdlAudioOutput::kCredit);
    credits.setFont(display.createFont("Arial", 28, true, false, false));
    credits.setLineSpacing(28);
    credits.setSpeed(DemoAssembly::kCreditsSpeed);
    if (credits.font() == 0)
    {
        state.SkipWithError("no font");
        return;
    }
    int32_t t = 30000; // the list's text lines are on screen
    for (auto _ : state)
    {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        credits.draw(display, t);
        t += 7;
        glFinish();
    }
    display.shutdown();
}
BENCHMARK(BM_GLDisplayCreditsFrame)->Unit(benchmark::kMillisecond);

} // namespace
