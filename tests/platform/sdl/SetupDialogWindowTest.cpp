#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/SdlVideo.h"
#include "demo/SetupDialog.h"
#include "platform/sdl/SetupDialogWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/StartupDoubles.h"

namespace
{

// The dialog window on the test machine's (virtual) display, driven by injected SDL events.
class DialogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!SdlVideo::start(error))
            GTEST_SKIP() << "needs a display: " << error;
        SdlVideo::stop();
    }

    static Uint32 windowId() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

    static void pushKey(SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }

    static void pushMouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
        }
        else
        {
            e.button.windowID = windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }

    // The dialog's window as its third frame drew it (RGB, bottom row first, as OpenGL reads it);
    // the window closes after that frame.
    std::vector<unsigned char> drawnDialog()
    {
        constexpr int kW = SetupDialogWindow::kWidth, kH = SetupDialogWindow::kHeight;
        std::vector<unsigned char> pixels(kW * kH * 3);
        window.run(dialog,
                   [&](int frame)
                   {
                       if (frame != 3)
                           return;
                       glReadBuffer(GL_BACK);
                       glPixelStorei(GL_PACK_ALIGNMENT, 1);
                       glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                       SDL_Event e{};
                       e.type = SDL_QUIT;
                       SDL_PushEvent(&e);
                   });
        return pixels;
    }

    // The pixel at (x, y) of such a picture, rows counted from the top.
    static const unsigned char* pixelAt(const std::vector<unsigned char>& pixels, int x, int y)
    {
        constexpr int kW = SetupDialogWindow::kWidth, kH = SetupDialogWindow::kHeight;
        return &pixels[(static_cast<size_t>(kH - 1 - y) * kW + x) * 3];
    }

    EventLog log;
    LoggingSoundLibrary sound{log};
    CallRecordingDisplay display{1, 1};
    RunSettings settings;
    SetupDialog dialog{sound, display, settings};
    SetupDialogWindow window;
};

TEST_F(DialogWindowTest, EnterStartsWithTheFirstChoices)
{
    dialog.initialise();
    int colours = 0;
    const int result = window.run(dialog,
                                  [&](int frame)
                                  {
                                      if (frame == 3)
                                      {
                                          // What the dialog drew: a window of controls and text, not an empty surface.
                                          std::vector<unsigned char> pixels(SetupDialogWindow::kWidth *
                                                                            SetupDialogWindow::kHeight * 3);
                                          glReadBuffer(GL_BACK);
                                          glPixelStorei(GL_PACK_ALIGNMENT, 1);
                                          glReadPixels(0, 0, SetupDialogWindow::kWidth, SetupDialogWindow::kHeight,
                                                       GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                                          std::set<unsigned> distinct;
                                          for (size_t i = 0; i + 2 < pixels.size(); i += 3)
                                              distinct.insert(pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16));
                                          colours = static_cast<int>(distinct.size());
                                          pushKey(SDLK_RETURN);
                                      }
                                  });
    EXPECT_EQ(result, SetupDialog::kStart);
    EXPECT_GT(colours, 8);
    EXPECT_EQ(display.width(), 320);
    EXPECT_EQ(display.height(), 240);
    EXPECT_TRUE(display.fullscreen());
    EXPECT_TRUE(log.has("sound.init 22050 32 1"));
    EXPECT_EQ(dialog.settings().renderer.finestBlockPixels, 1);
    EXPECT_TRUE(dialog.settings().renderer.lensFlares);
}

TEST_F(DialogWindowTest, EscapeAndClosingCancel)
{
    struct Case
    {
        const char* name;
        void (*push)();
    };
    const Case cases[] = {
        {"Escape",
         []
         {
             pushKey(SDLK_ESCAPE);
         }},
        {"close button",
         []
         {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_CLOSE;
             e.window.windowID = windowId();
             SDL_PushEvent(&e);
         }},
        {"quit request",
         []
         {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dialog.initialise();
        log.events.clear();
        const int result = window.run(dialog,
                                      [&](int frame)
                                      {
                                          if (frame == 2)
                                              c.push();
                                      });
        EXPECT_EQ(result, SetupDialog::kCancel);
        EXPECT_FALSE(log.has("sound.init 22050 32 1")); // Cancel touches nothing
        EXPECT_FALSE(dialog.soundEnabled());
    }
}

// Every text stays clear of the controls beside it and inside the frames: a label ends at
// least a few pixels before the list it names, and nothing is drawn right of the group frames'
// right edge (the frames end at 290 of the dialog's 297 units) but the Start button.
TEST_F(DialogWindowTest, TextsStayClearOfTheirBoxesAndInsideTheFrames)
{
    dialog.initialise();
    constexpr int kW = SetupDialogWindow::kWidth, kH = SetupDialogWindow::kHeight;
    const std::vector<unsigned char> pixels = drawnDialog();
    // The window's background is the colour at its centre left of the lists.
    auto at = [&](int x, int y)
    {
        return pixelAt(pixels, x, y);
    };
    const unsigned char* background = at(8, kH / 2);
    auto differs = [&](int x, int y, int by)
    {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > by;
    };
    const double unitX = kW / 297.0, unitY = kH / 182.0;
    const int framesRight = static_cast<int>(290 * unitX) + 2;
    const int buttonsTop = static_cast<int>(158 * unitY);
    int crossings = 0;
    for (int y = 2; y < buttonsTop; ++y) // below the window's own border
        for (int x = framesRight; x < kW - 1; ++x)
            crossings += differs(x, y, 60) ? 1 : 0;
    EXPECT_EQ(crossings, 0) << "pixels right of the frames";
    // A list's frame: an even run of its fill colour, a few pixels wide and tall, that starts on
    // the background; the label before it keeps a gap of background.
    auto fill = [&](int x, int y)
    {
        if (!differs(x, y, 40) || differs(x - 1, y, 12))
            return false;
        for (int j = -2; j <= 2; ++j)
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(at(x + i, y + j)[c] - at(x, y)[c]) > 4)
                        return false;
        return true;
    };
    int touching = 0;
    for (int y = 2; y < buttonsTop; ++y)
        for (int x = 40; x < kW / 2; ++x)
        {
            if (!fill(x, y))
                continue;
            for (int gap = 2; gap <= 5; ++gap)
                touching += differs(x - gap, y, 40) ? 1 : 0;
        }
    EXPECT_EQ(touching, 0) << "label pixels within 5 pixels of a list";
}

TEST_F(DialogWindowTest, ClickingStartAndTheWindowedBox)
{
    dialog.initialise();
    // Dialog units (297 x 182 for the whole dialog) to the window's pixels.
    const double unitX = SetupDialogWindow::kWidth / 297.0, unitY = SetupDialogWindow::kHeight / 182.0;
    const int windowedX = static_cast<int>(236 * unitX), windowedY = static_cast<int>(23 * unitY);
    const int startX = static_cast<int>(265 * unitX), startY = static_cast<int>(168 * unitY);
    // The pointer is moved for real (ImGui reads SDL's mouse state); the clicks are injected.
    // Other tests' windows may share the virtual screen, so each click is tried again (raise,
    // point, press, release) until it has taken effect: the box checked, then the dialog ended.
    const int result = window.run(dialog,
                                  [&](int frame)
                                  {
                                      SDL_Window* w = SDL_GL_GetCurrentWindow();
                                      const bool boxDone = dialog.choices().windowed;
                                      const int x = boxDone ? startX : windowedX;
                                      const int y = boxDone ? startY : windowedY;
                                      switch (frame % 8)
                                      {
                                      case 0:
                                          SDL_RaiseWindow(w);
                                          SDL_SetWindowInputFocus(w);
                                          break;
                                      case 2:
                                          SDL_WarpMouseInWindow(w, x, y);
                                          break;
                                      case 4:
                                          pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
                                          break;
                                      case 6:
                                          pushMouse(SDL_MOUSEBUTTONUP, x, y);
                                          break;
                                      default:
                                          break;
                                      }
                                      if (frame == 400)
                                      { // the clicks never took: close the dialog so the test fails
                                          SDL_Event e{};
                                          e.type = SDL_QUIT;
                                          SDL_PushEvent(&e);
                                      }
                                  });
    EXPECT_EQ(result, SetupDialog::kStart);
    EXPECT_FALSE(display.fullscreen());
}

TEST_F(DialogWindowTest, ASoundFailureIsReportedAndTheDialogStillStarts)
{
    MessageRecorder messages;
    sound.initSucceeds = false;
    sound.errorCode = 6;
    dialog.initialise();
    const int result = window.run(dialog,
                                  [&](int frame)
                                  {
                                      if (frame == 1)
                                          pushKey(SDLK_KP_ENTER);
                                  });
    EXPECT_EQ(result, SetupDialog::kStart);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Sound init error");
    EXPECT_EQ(
        messages.messages()[0].text,
        std::string("Soundcard does not support the features needed for this soundsystem (16bit stereo output)\n") +
            SetupDialog::kSoundHint);
    EXPECT_FALSE(dialog.soundEnabled());
}

// The Raytracer frame holds its two check boxes: its bottom line runs unbroken under them (the
// remastered look's row was once drawn across it), and the boxes' squares stand apart, with the
// window's background between them (they once merged into one).
TEST_F(DialogWindowTest, TheRaytracerFrameHoldsItsCheckBoxesApart)
{
    dialog.initialise();
    constexpr int kW = SetupDialogWindow::kWidth, kH = SetupDialogWindow::kHeight;
    const std::vector<unsigned char> pixels = drawnDialog();
    auto at = [&](int x, int y)
    {
        return pixelAt(pixels, x, y);
    };
    auto same = [&](const unsigned char* a, const unsigned char* b)
    {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 12;
    };
    const unsigned char* background = at(8, kH / 2);
    const double unitX = kW / 297.0, unitY = kH / 182.0;
    const int left = static_cast<int>(7 * unitX) + 4, right = static_cast<int>(290 * unitX) - 4;
    // The frame's bottom line: the lowest row above the buttons whose right end is the line's
    // colour and not the background.
    int line = -1;
    for (int y = static_cast<int>(150 * unitY); y < static_cast<int>(161 * unitY); ++y)
        if (!same(at(right, y), background) && same(at(right, y), at(left, y)))
            line = y;
    ASSERT_GE(line, 0) << "no bottom line under the Raytracer frame";
    int broken = 0;
    for (int x = left; x <= right; ++x)
        broken += same(at(x, line), at(right, line)) ? 0 : 1;
    EXPECT_EQ(broken, 0) << "pixels of the bottom line (row " << line << ") covered by something else";
    // Down the check boxes' squares, a few pixels in from their left edge: from the detail
    // list's bottom to the line, two runs of the squares' fill, apart.
    const int column = static_cast<int>(15 * unitX) + 5;
    int runs = 0, longestGap = 0, gap = 0;
    bool inBox = false;
    for (int y = static_cast<int>(133 * unitY); y < line; ++y)
    {
        const bool box = !same(at(column, y), background);
        if (box && !inBox)
        {
            ++runs;
            if (runs == 2)
                longestGap = gap;
        }
        gap = box ? 0 : gap + 1;
        inBox = box;
    }
    EXPECT_EQ(runs, 2) << "the lens flares' and the remastered look's check boxes, each on its own";
    EXPECT_GE(longestGap, 2) << "background between the two check boxes";
}

} // namespace
