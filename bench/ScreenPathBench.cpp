// What a frame costs from the composed image to the screen, at 1280 x 720 and 1920 x 1080, by
// three ways there: OpenGL's composed presenter (the image uploaded and drawn as a quad, flares,
// text and a fade drawn over it by OpenGL, then the swap); the same overlays drawn into the image
// on the processor and only the finished image uploaded and drawn; and the finished image copied
// into SDL's window surface with no OpenGL at all. Counters: milliseconds per frame spent
// presenting (upload and quad, or the copy into the surface), swapping, and on the rest (the
// overlays). Needs an X display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/FrameCompositor.h"
#include "core/FrameStages.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SurfaceDisplay.h"

namespace
{

enum Path
{
    kGlOverlays = 0,   // today's composed presenter
    kGlFinished = 1,   // overlays on the processor, one image through OpenGL
    kSurfaceImage = 2, // overlays on the processor, one image through the window surface
};

constexpr int32_t kGlowSide = 64;

// A round glow, bright in the middle, as the flare textures are.
std::vector<uint8_t> glowTexels()
{
    std::vector<uint8_t> texels(kGlowSide * kGlowSide * 4);
    for (int32_t y = 0; y < kGlowSide; ++y)
        for (int32_t x = 0; x < kGlowSide; ++x)
        {
            const float dx = (x + 0.5f) / kGlowSide - 0.5f, dy = (y + 0.5f) / kGlowSide - 0.5f;
            const float v = std::max(0.0f, 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
            uint8_t* t = &texels[(static_cast<size_t>(y) * kGlowSide + x) * 4];
            t[0] = t[1] = t[2] = static_cast<uint8_t>(255.0f * v * v);
            t[3] = 255;
        }
    return texels;
}

// The traced picture: a gradient over the whole frame, as words.
std::vector<uint32_t> tracedPicture(int32_t width, int32_t height)
{
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            words[static_cast<size_t>(y) * width + x] =
                FrameCompositor::wordOf(x * 255 / width, y * 255 / height, (x + y) % 256);
    return words;
}

// A frame's overlays: a flare's glow and six ghosts added, a line of text, a fade.
void drawOverlays(Display& display, int32_t texture, int32_t font)
{
    const int32_t w = display.width(), h = display.height();
    display.setBlendMode(Display::BlendMode::Additive);
    const Vector3 tint(0.9f, 0.8f, 0.6f);
    const int32_t glow = h * 2 / 5;
    display.drawTexturedQuad(w / 3 - glow / 2, h / 3 - glow / 2, glow, glow, texture, &tint);
    for (int32_t g = 1; g <= 6; ++g)
    {
        const int32_t side = h * (4 + g * 2) / 100;
        display.drawTexturedQuad(w / 3 + g * w / 12, h / 3 + g * h / 12, side, side, texture, &tint);
    }
    display.setBlendMode(Display::BlendMode::Off);
    display.drawCentredText(static_cast<float>(h * 3 / 4), font, "Ray tracing on the processor", Vector3(1, 1, 1));
    display.fadeScreen(0.3f);
}

void BM_ScreenFrame(benchmark::State& state)
{
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0')
    {
        state.SkipWithError("no X display: run the benchmark under xvfb-run");
        return;
    }
    const Path path = static_cast<Path>(state.range(0));
    const int32_t height = static_cast<int32_t>(state.range(1));
    const int32_t width = height * 16 / 9;
    SdlWindow window;
    window.setVsync(false);
    GLDisplay gl{window};
    gl.setPresenter(GLDisplay::Presenter::Composed);
    SurfaceDisplay surface{window};
    ImageDisplay finisher{ImageDisplay::Storage::Composed}; // the overlays on the processor
    Display& display = path == kSurfaceImage ? static_cast<Display&>(surface) : gl;
    const float viewScale = View::kClassicScale;
    display.configure(width, height, viewScale, 32, false);
    finisher.configure(width, height, viewScale, 32, false);
    if (!display.createWindow())
    {
        state.SkipWithError("cannot open a window");
        return;
    }
    // Where the overlays are drawn: by OpenGL, or on the processor into the image shown.
    Display& overlays = path == kGlFinished ? static_cast<Display&>(finisher) : display;
    const std::vector<uint8_t> glow = glowTexels();
    const int32_t texture = overlays.uploadTexture(kGlowSide, kGlowSide, glow.data());
    const int32_t font = overlays.createFont("Arial", height / 20, true, false, false);
    const std::vector<uint32_t> picture = tracedPicture(width, height);
    FrameStages stages;
    display.timeStagesIn(&stages);
    double present = 0.0, swap = 0.0;
    for (auto _ : state)
    {
        stages.reset();
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        if (&overlays != &display)
            overlays.clear(Vector3(0.0f, 0.0f, 0.0f));
        FrameCompositor* traced = overlays.compositor();
        std::memcpy(traced->words(), picture.data(), picture.size() * 4);
        traced->markFilled();
        drawOverlays(overlays, texture, font);
        if (path == kGlFinished)
        {
            std::memcpy(display.compositor()->words(), traced->words(), picture.size() * 4);
            display.compositor()->markFilled();
        }
        display.swapBuffers();
        present += stages.milliseconds(FrameStages::Present);
        swap += stages.milliseconds(FrameStages::Swap);
    }
    display.timeStagesIn(nullptr);
    const double frames = static_cast<double>(state.iterations());
    state.counters["present_ms"] = present / frames;
    state.counters["swap_ms"] = swap / frames;
    display.shutdown();
}
BENCHMARK(BM_ScreenFrame)
    ->ArgNames({"path", "height"})
    ->ArgsProduct({{kGlOverlays, kGlFinished, kSurfaceImage}, {720, 1080}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
