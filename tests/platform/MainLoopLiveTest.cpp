#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "demo/DemoAssembly.h"
#include "raytracer/Scene.h"
#include "demo/DemoFonts.h"
#include "platform/GLDisplay.h"
#include "platform/SdlWindow.h"
#include "demo/MainLoop.h"

// The main loop on a real window, SDL's event queue and SDL's clock (under xvfb-run).

namespace
{

class LiveLoop : public ::testing::Test
{
protected:
    SdlWindow displayWindow;
    GLDisplay display{displayWindow};
    // The demo without its worlds: intro, titles, credits and fades only.
    DemoAssembly demo{display, RendererSettings{.finestBlockPixels = 8, .lensFlares = false},
                      [](int32_t)
                      {
                          return std::unique_ptr<Scene>();
                      }};

    void SetUp() override
    {
        const char* x = std::getenv("DISPLAY");
        if (x == nullptr || x[0] == '\0')
            GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
        display.configure(320, 240, 0.8f, 32, false);
        ASSERT_TRUE(display.createWindow());
        ASSERT_TRUE(demo.createFonts());
        demo.createWorld();
        // Pumped first and then flushed, so that events from opening the window are dropped too
        // and the loop meets only what the test queues.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { display.shutdown(); }
};

TEST_F(LiveLoop, ALateStartPlaysToTheEndOnTheWallClock)
{
    SdlWindow& platform = displayWindow;
    MainLoop loop(demo, nullptr, nullptr, platform);
    const uint32_t before = SDL_GetTicks();
    // The timeline ends at 311000 ms, so this start leaves the 300 ms.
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
    // Names the window the key belongs to, as a real key press would.
    key.key.windowID = SDL_GetWindowID(displayWindow.sdlWindow());
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SdlWindow& platform = displayWindow;
    MainLoop loop(demo, nullptr, nullptr, platform);
    // From the intro, long before the end: only the key and the quit it posts are handled.
    EXPECT_EQ(loop.run(1000), MainLoop::Result::Quit);
    // The event was queued before run(), so the loop must see it before drawing its first frame.
    EXPECT_EQ(loop.framesDrawn(), 0);
}

TEST_F(LiveLoop, TheQuitEventEndsTheLoop)
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    SdlWindow& platform = displayWindow;
    MainLoop loop(demo, nullptr, nullptr, platform);
    EXPECT_EQ(loop.run(200000), MainLoop::Result::Quit);
    EXPECT_EQ(loop.framesDrawn(), 0);
}

} // namespace
