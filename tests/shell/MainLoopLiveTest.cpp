/*
 * Checks how MainLoop::run ends: by the timeline running out, by the Escape key or by a quit
 * event. The fixture builds a new window, fonts and credits for each test and then empties the
 * event queue, so that the event a test pushes is not mixed with leftovers. Each test wraps the
 * display in a platform, runs the loop from a chosen time and checks the result and the number of
 * frames drawn.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "shell/CreditsScroller.h"
#include "shell/DemoFonts.h"
#include "shell/GLDisplay.h"
#include "shell/MainLoop.h"
#include "shell/SdlLoopPlatform.h"

// The main loop on a real window, SDL's event queue and SDL's clock (under xvfb-run).

namespace {

class LiveLoop : public ::testing::Test {
protected:
    GLDisplay display;
    DemoFonts fonts;
    CreditsScroller credits;
    // All null: the loop runs here without any scene object.
    Scene* scenes[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    void SetUp() override
    {
        const char* x = std::getenv("DISPLAY");
        if (x == nullptr || x[0] == '\0')
            GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
        display.configure(320, 240, 0.8f, 32, false);
        ASSERT_TRUE(display.createWindow());
        ASSERT_TRUE(fonts.create(display));
        credits.buildLines();
        credits.m_font = fonts.creditsFont();
        credits.m_lineSpacing = fonts.size[DemoFonts::Credits];
        credits.m_speed = 0.7f;
        // Pumping first brings pending window events into SDL's queue, where the flush can drop
        // them; otherwise they could turn up during the test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Googletest calls this after a skipped or failed SetUp too, so shutdown can meet a display
    // without a window.
    void TearDown() override { display.shutdown(); }
};

TEST_F(LiveLoop, ALateStartPlaysToTheEndOnTheWallClock)
{
    SdlLoopPlatform platform(display);
    MainLoop loop(display, fonts, scenes, credits, nullptr, nullptr, platform);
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
    key.key.windowID = SDL_GetWindowID(display.m_window);
    // A result of 1 means the event was queued; 0 would mean a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    SdlLoopPlatform platform(display);
    MainLoop loop(display, fonts, scenes, credits, nullptr, nullptr, platform);
    // From the intro, long before the end: only the key and the quit it posts are handled.
    EXPECT_EQ(loop.run(1000), MainLoop::Result::Quit);
    // Both events were handled before the first draw.
    EXPECT_EQ(loop.framesDrawn(), 0);
}

TEST_F(LiveLoop, TheQuitEventEndsTheLoop)
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    SdlLoopPlatform platform(display);
    MainLoop loop(display, fonts, scenes, credits, nullptr, nullptr, platform);
    EXPECT_EQ(loop.run(200000), MainLoop::Result::Quit);
    EXPECT_EQ(loop.framesDrawn(), 0);
}

} // namespace
