#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "display/ImageDisplay.h"
#include "display/RefreshPacer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SurfaceDisplay.h"
#include "raytracer/Scene.h"
#include "raytracer/TracePool.h"
#include "tests/support/ResizeWindow.h"

// The finished frame made on the processor and shown through SDL's window surface: the same
// picture as the CPU display's, and what the window surface holds. Needs a virtual X server
// (xvfb-run); without a display every test here is skipped.

namespace
{

bool haveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// The window surface's pixels as 8-bit RGB, rows top first.
std::vector<uint8_t> surfaceRgb(SdlWindow& window, int32_t& width, int32_t& height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdlWindow());
    width = surface != nullptr ? surface->w : 0;
    height = surface != nullptr ? surface->h : 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    if (surface == nullptr)
        return rgb;
    SDL_LockSurface(surface);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p =
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
            uint32_t value = 0;
            std::copy(p, p + surface->format->BytesPerPixel, reinterpret_cast<uint8_t*>(&value));
            SDL_GetRGB(value, surface->format, &rgb[(y * width + x) * 3], &rgb[(y * width + x) * 3 + 1],
                       &rgb[(y * width + x) * 3 + 2]);
        }
    SDL_UnlockSurface(surface);
    return rgb;
}

// The demo drawn on one display with every scene, at the finest detail but one.
struct Demo
{
    RendererSettings settings;
    DemoAssembly demo;
    Demo(Display& display, RendererSettings::Look look)
        : settings{.finestBlockPixels = 2, .look = look},
          demo(display, settings, {}, [](int32_t k) { return DemoScenes::make(k); })
    {
    }
};

class SurfaceAgreement : public ::testing::TestWithParam<RendererSettings::Look>
{
};

// Title card, a scene with its flares in view, the credits over the last scene and the final
// fade: within one 8-bit level of the CPU display, and on the window surface as read back.
TEST_P(SurfaceAgreement, FramesAreTheCpuDisplaysWithinOneLevel)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    constexpr int32_t kWidth = 400, kHeight = 300;
    SdlWindow window;
    SurfaceDisplay surface{window};
    surface.configure(kWidth, kHeight, 0.8f, 32, false);
    ASSERT_TRUE(surface.createWindow());
    EXPECT_FALSE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_OPENGL) << "no OpenGL context";
    ImageDisplay cpu, composed{ImageDisplay::Storage::Composed};
    cpu.configure(kWidth, kHeight, 0.8f, 32, false);
    composed.configure(kWidth, kHeight, 0.8f, 32, false);
    Demo onSurface(surface, GetParam()), onCpu(cpu, GetParam()), onComposed(composed, GetParam());
    for (Demo* d : {&onSurface, &onCpu, &onComposed})
    {
        ASSERT_TRUE(d->demo.createFonts());
        d->demo.createWorld();
    }
    std::vector<uint8_t> shown(kWidth * kHeight * 3), expected(kWidth * kHeight * 3);
    // The title card of the Music scene, Candy with a light in view (at 2 s in the classic look,
    // at 24 s in the remastered look's flight), the credits, the final fade.
    const int32_t flaresAt = GetParam() == RendererSettings::Look::Remastered ? 81000 : 59000;
    for (int32_t t : {90000, flaresAt, 262345, 309000})
    {
        SCOPED_TRACE("t = " + std::to_string(t));
        surface.resetCounters();
        onSurface.demo.drawFrame(t);
        onCpu.demo.drawFrame(t);
        onComposed.demo.drawFrame(t);
        // The picture fills the window: it is composed in the window surface's own pixels.
        ASSERT_NE(surface.compositor(), nullptr);
        EXPECT_TRUE(surface.compositor()->composesElsewhere());
        surface.swapBuffers();
        ASSERT_TRUE(surface.readFrame(shown.data()));
        cpu.readRgb(expected.data());
        int worst = 0, lit = 0;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            worst = std::max(worst, std::abs(shown[i] - expected[i]));
            lit += shown[i] > 0 ? 1 : 0;
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(lit, 100) << "something must be drawn";
        if (t == flaresAt)
        {
            EXPECT_GT(surface.texturedQuadCount(), 0) << "the flares are drawn into the frame";
        }
        int32_t w = 0, h = 0;
        EXPECT_EQ(surfaceRgb(window, w, h), shown) << "the window shows the frame";
        // Byte for byte the picture composed in the display's own image.
        std::vector<uint8_t> own(shown.size());
        composed.readRgb(own.data());
        EXPECT_EQ(shown, own);
    }
    surface.shutdown();
}

INSTANTIATE_TEST_SUITE_P(SurfaceDisplay, SurfaceAgreement,
                         ::testing::Values(RendererSettings::Look::Classic, RendererSettings::Look::Remastered));

// A white picture in windows of odd sizes, filled or between black bars, copied by the drawing
// thread alone and in runs of rows on workers.
TEST(SurfaceDisplay, PictureAndBarsLandWhereTheWindowFitPlacesThem)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    struct Case
    {
        SurfaceDisplay::Aspect aspect;
        int32_t windowWidth, windowHeight, width, height, x, y;
    };
    const Case cases[] = {
        {SurfaceDisplay::Aspect::Fill, 333, 247, 333, 247, 0, 0},
        {SurfaceDisplay::Aspect::Classic, 401, 151, 201, 151, 100, 0},
        {SurfaceDisplay::Aspect::Classic, 161, 301, 161, 120, 0, 90},
    };
    const Vector3 white(1.0f, 1.0f, 1.0f);
    TracePool pool(3);
    for (const Case& c : cases)
        for (ParallelFor* workers : {static_cast<ParallelFor*>(nullptr), static_cast<ParallelFor*>(&pool)})
        {
            SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) +
                         (workers != nullptr ? " on workers" : ""));
            SdlWindow window;
            SurfaceDisplay display{window};
            display.shareWorkers(workers);
            display.setAspect(c.aspect);
            display.configure(c.windowWidth, c.windowHeight, 0.8f, 32, false);
            ASSERT_TRUE(display.createWindow());
            EXPECT_EQ(display.width(), c.width);
            EXPECT_EQ(display.height(), c.height);
            EXPECT_EQ(display.pictureX(), c.x);
            EXPECT_EQ(display.pictureY(), c.y);
            display.clear(Vector3(0.0f, 0.0f, 0.0f));
            display.drawGradientQuad(0, 0, display.width(), display.height(), &white, &white, &white, &white);
            display.swapBuffers();
            int32_t w = 0, h = 0;
            const std::vector<uint8_t> rgb = surfaceRgb(window, w, h);
            ASSERT_EQ(w, c.windowWidth);
            ASSERT_EQ(h, c.windowHeight);
            int wrong = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                    for (int k = 0; k < 3; ++k)
                        wrong += rgb[(y * w + x) * 3 + k] != (inside ? 255 : 0) ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0);
            display.shutdown();
        }
}

// A resized window gets a picture of its new size, with new fonts, on the next frame.
TEST(SurfaceDisplay, AResizedWindowGetsAPictureOfItsSize)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    SdlWindow window;
    SurfaceDisplay display{window};
    display.configure(320, 240, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    const int32_t layout = display.layoutCount();
    EXPECT_FALSE(resizeWindow(window, 481, 203));
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(display.width(), 481);
    EXPECT_EQ(display.height(), 203);
    EXPECT_NE(display.layoutCount(), layout) << "a new size needs new fonts";
    const Vector3 grey(0.5f, 0.5f, 0.5f);
    display.drawGradientQuad(0, 0, 481, 203, &grey, &grey, &grey, &grey);
    const int32_t font = display.createFont("Arial", 20, true, false, false);
    ASSERT_NE(font, 0) << display.error();
    display.drawText(10.0f, 100.0f, font, "HE", Vector3(1.0f, 1.0f, 1.0f));
    display.swapBuffers();
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> rgb = surfaceRgb(window, w, h);
    ASSERT_EQ(w, 481);
    ASSERT_EQ(h, 203);
    std::vector<uint8_t> frame(481 * 203 * 3);
    ASSERT_TRUE(display.readFrame(frame.data()));
    EXPECT_EQ(rgb, frame);
    EXPECT_EQ(rgb[(202 * 481 + 480) * 3], 128) << "the bottom-right corner is the picture's";
    EXPECT_GT(std::count(rgb.begin(), rgb.end(), 255), 30) << "the text is drawn";
    display.shutdown();
}

} // namespace

// With vsync the window surface, which cannot wait for the refresh itself, shows one frame per
// refresh at most: the pacer's waits are at least that long.
TEST(SurfaceDisplay, WithVsyncFramesGoOutNoFasterThanTheRefresh)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    const double interval = RefreshPacer(SdlWindow::refreshRate()).interval();
    SdlWindow window;
    window.setVsync(true);
    SurfaceDisplay display{window};
    display.configure(160, 120, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    constexpr int32_t kFrames = 6;
    const auto started = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kFrames; ++i)
    {
        display.clear(Vector3(0.1f * i, 0.0f, 0.0f));
        display.swapBuffers();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, (kFrames - 1) * interval * 0.999);
    display.shutdown();
}
