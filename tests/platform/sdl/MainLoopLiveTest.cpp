/*
 * Drives the demo's main loop against a real SDL window, event queue and clock, and checks how
 * each run ends and how many frames it drew. The fixture opens a 320x240 OpenGL window, builds the
 * demo on it and empties the event queue. Each test then queues its input before calling the
 * blocking run, or has a timer thread deliver it later, because the test body cannot act while the
 * loop runs. The screenshot test also redraws the captured moment on the CPU display and compares
 * the two pictures.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "capture/PngWriter.h"
#include "raytracer/Scene.h"
#include "demo/DemoFonts.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindow.h"
#include "demo/MainLoop.h"
#include "demo/ViewerControls.h"
#include "display/ImageDisplay.h"
#include "tests/support/PngFile.h"
#include "tests/support/TempDir.h"

// The main loop on a real window, SDL's event queue and SDL's clock (under xvfb-run).

namespace
{

class LiveLoop : public ::testing::Test
{
protected:
    // Declared first because the event source and the display are built on this window; members
    // are destroyed in reverse order, so it also outlives them.
    SdlWindow displayWindow;
    SdlEvents platform{displayWindow};
    GLDisplay display{displayWindow};
    // The demo without its worlds: intro, titles, credits and fades only.
    RendererSettings settings{.finestBlockPixels = 8, .lensFlares = false};
    DemoAssembly demo{display,
                      settings,
                      {},
                      [](int32_t)
                      {
                          return std::unique_ptr<Scene>();
                      }};

    // A skip or failed assertion here keeps the test body from running, but TearDown still runs,
    // so shutdown is also reached when no window was created.
    void SetUp() override
    {
        const char* x = std::getenv("DISPLAY");
        if (x == nullptr || x[0] == '\0')
            GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
        display.configure(320, 240, 0.8f, 32, false);
        ASSERT_TRUE(display.createWindow());
        ASSERT_TRUE(demo.createFonts());
        demo.createWorld();
        // Flushing drops only what is already queued, so pending window system events are pumped
        // in first. Each test then starts with just the events it pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { display.shutdown(); }
};

TEST_F(LiveLoop, ALateStartPlaysToTheEndOnTheWallClock)
{
    MainLoop loop(demo, nullptr, nullptr, platform);
    // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps.
    const uint32_t before = SDL_GetTicks();
    EXPECT_EQ(loop.run(310700), MainLoop::Result::TimelineOver);
    // 300 ms of timeline were left: the loop cannot have ended sooner.
    EXPECT_GE(SDL_GetTicks() - before, 300u);
    EXPECT_GT(loop.framesDrawn(), 0);
}

TEST_F(LiveLoop, EscapeEndsTheLoop)
{
    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.windowID = SDL_GetWindowID(displayWindow.sdlWindow());
    // SDL_PushEvent returns 1 only when the event was queued; 0 means it was filtered out and a
    // negative value is an error.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    MainLoop loop(demo, nullptr, nullptr, platform);
    // From the intro, long before the end: only the key and the quit it posts are handled.
    EXPECT_EQ(loop.run(1000), MainLoop::Result::Quit);
    EXPECT_EQ(loop.framesDrawn(), 0);
}

TEST_F(LiveLoop, TheQuitEventEndsTheLoop)
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    MainLoop loop(demo, nullptr, nullptr, platform);
    EXPECT_EQ(loop.run(200000), MainLoop::Result::Quit);
    EXPECT_EQ(loop.framesDrawn(), 0);
}

SDL_Event keyDown(SdlWindow& window, SDL_Keycode key)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.windowID = SDL_GetWindowID(window.sdlWindow());
    return event;
}

// Escape pressed on the window from SDL's timer thread `ms` from now.
bool escapeAfter(SdlWindow& window, Uint32 ms)
{
    // SDL_AddTimer returns 0 on failure. The delay counts from this call, not from the start of
    // the loop, and the window must outlive the timer because only its address is passed.
    return SDL_AddTimer(
               ms,
               [](Uint32, void* target) -> Uint32
               {
                   SDL_Event event = keyDown(*static_cast<SdlWindow*>(target), SDLK_ESCAPE);
                   SDL_PushEvent(&event);
                   // Returning 0 cancels the timer, so Escape is pushed once.
                   return 0;
               },
               &window) != 0;
}

TEST_F(LiveLoop, F12WritesTheShownFrameAsTheCpuDisplayDrawsIt)
{
    TempDir folder;
    SDL_Event f12 = keyDown(displayWindow, SDLK_F12);
    ASSERT_EQ(SDL_PushEvent(&f12), 1);
    // Escape comes a little later.
    ASSERT_TRUE(escapeAfter(displayWindow, 300));
    PngWriter png;
    ViewerControls viewer(nullptr, nullptr, false, folder.path(), &png);
    MainLoop loop(demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer);
    // The demo's title stands still from 9.5 s to 12 s.
    EXPECT_EQ(loop.run(10000), MainLoop::Result::Quit);
    EXPECT_GE(loop.framesDrawn(), 1);

    ASSERT_EQ(viewer.screenshotError(), "");
    ASSERT_EQ(folder.names().size(), 1u);
    int seconds = 0, ms = 0;
    // A name such as quorvinal-10.016s.png yields 10 and 16, which the CPU redraw below turns into
    // 10016 ms.
    ASSERT_EQ(std::sscanf(folder.names()[0].c_str(), "quorvinal-%d.%ds.png", &seconds, &ms), 2);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> shot = decodePngRgb(viewer.screenshotPath(), &width, &height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);

    ImageDisplay cpu;
    cpu.configure(320, 240, 0.8f, 32, false);
    RendererSettings onCpuSettings{.finestBlockPixels = 8, .lensFlares = false};
    DemoAssembly onCpu(cpu, onCpuSettings, {}, [](int32_t) { return std::unique_ptr<Scene>(); });
    ASSERT_TRUE(onCpu.createFonts());
    onCpu.createWorld();
    onCpu.drawFrame(seconds * 1000 + ms);
    std::vector<uint8_t> expected(shot.size());
    cpu.readRgb(expected.data());
    int differing = 0, lit = 0;
    for (size_t i = 0; i < shot.size(); ++i)
    {
        // Counts colour channels, not pixels: 100 against 102 passes, 100 against 103 counts. The
        // bytes are promoted to int, so a negative difference does not wrap.
        differing += std::abs(shot[i] - expected[i]) > 2 ? 1 : 0;
        lit += shot[i] > 0 ? 1 : 0;
    }
    // Two black pictures would also agree, so the comparison needs proof that something was drawn.
    EXPECT_GT(lit, 100) << "the title is in the picture";
    EXPECT_EQ(differing, 0) << "as the OpenGL and the CPU display agree on every frame";
}

TEST_F(LiveLoop, SpacePausesTheLoopAndTheLoopRestsInSdlsQueue)
{
    SDL_Event space = keyDown(displayWindow, SDLK_SPACE);
    ASSERT_EQ(SDL_PushEvent(&space), 1);
    // Escape has to arrive during the pause, which shows that a paused loop still handles events.
    ASSERT_TRUE(escapeAfter(displayWindow, 500));
    ViewerControls viewer(nullptr, nullptr, false);
    MainLoop loop(demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer);
    EXPECT_EQ(loop.run(10000), MainLoop::Result::Quit);
    // Paused before the first frame: the held picture is drawn once, then nothing for half a second.
    EXPECT_EQ(loop.framesDrawn(), 1);
}

} // namespace
