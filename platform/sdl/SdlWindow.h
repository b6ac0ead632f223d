#pragma once

#include <cstdint>

#include "core/MessageBox.h"
#include "display/RefreshPacer.h"
#include "platform/sdl/GLWindow.h"

class ParallelFor;

struct SDL_Window;

// The demo's window on SDL2, where its frames are presented: window and OpenGL 1.1 context (or
// SDL's window surface, filled on the processor), the full-screen display mode, the cursor and
// the screen saver while it is open. Its events come through SdlEvents.
class SdlWindow : public GLWindow
{
public:
    static constexpr const char* kTitle = "Quorvinal";

    // How full screen is made: on the desktop as it is (no mode change, the default), or by
    // switching the screen to the picture's size and depth.
    enum class Fullscreen
    {
        Desktop,
        ModeSwitch
    };

    // What the window shows: an OpenGL context's back buffer, or SDL's window surface, into
    // which drawImage copies a finished picture (no OpenGL at all).
    enum class Graphics
    {
        OpenGL,
        Surface
    };

    SdlWindow() = default;

    // Set before open.
    void setGraphics(Graphics graphics) { m_graphics = graphics; }
    void setFullscreenKind(Fullscreen kind) { m_fullscreenKind = kind; }
    // With vsync the OpenGL swap waits for the screen's refresh; the window surface, which
    // cannot, is shown at the refreshes' times by the clock (RefreshPacer).
    void setVsync(bool on) { m_vsync = on; }
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(int32_t width, int32_t height, int32_t bitsPerPixel, bool& fullscreen) override;
    void swap() override;
    void close() override;
    bool isOpen() const override;
    void drawableSize(int32_t& width, int32_t& height) const override;
    bool takeResized() override;

    // With the window surface: copies a picture (words, R lowest, rows top first) to (x, y)
    // from the surface's top-left corner, the rest of the surface black; swap shows it. The rows
    // are copied in runs on the workers when given. False when the window has no surface.
    bool drawImage(const uint32_t* words, int32_t width, int32_t height, int32_t x, int32_t y,
                   ParallelFor* workers = nullptr);
    // With the window surface: its pixels, for a picture of width x height that fills it
    // exactly, to be drawn straight into (rows adjacent, a 32-bit word a pixel, red lowest or,
    // with blueLowest set, blue lowest); swap shows them. Null when the surface is another size
    // or format (drawImage then copies the picture). Valid until the window's size changes or
    // it closes.
    uint32_t* surfaceWords(int32_t width, int32_t height, bool& blueLowest);

    // Between full screen on the desktop and a window (Alt-Enter).
    void toggleFullscreen();

    // The desktop's size, for "--resolution desktop"; false without a display.
    static bool desktopSize(int32_t& width, int32_t& height);
    // The screen's refresh rate in Hz (60 when it is not known).
    static int32_t refreshRate();
    // Whether OpenGL draws on the processor here: true for a software driver, and when no
    // OpenGL context can be made on a video driver that shows its windows; false for a
    // graphics card's driver, without a display, and on SDL's dummy and offscreen drivers.
    // Opens a hidden window for a moment.
    static bool softwareOpenGl();
    // Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's software rasterisers
    // or another that says it draws in software.
    static bool softwareRenderer(const char* name);

    // Notes that the drawable's size changed, for takeResized (SdlEvents calls it when SDL says so).
    void noteResized() { m_resized = true; }

    SDL_Window* sdlWindow() const { return m_window; }

private:
    // Shows the opened window and keeps the screen saver off; true.
    bool show();
    bool fail(const char* caption, const char* text, MessageBox::Icon icon);
    // The failure with what SDL says went wrong, or what to try when it says nothing.
    bool failWithReason(const char* text, const char* hint);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr; // the SDL OpenGL context
    void showCursorForMode();

    bool m_fullscreen = false;
    bool m_videoStarted = false;
    bool m_resized = false;
    bool m_vsync = true;
    RefreshPacer m_pacer; // the window surface's frames with vsync
    Graphics m_graphics = Graphics::OpenGL;
    Fullscreen m_fullscreenKind = Fullscreen::Desktop;
    int32_t m_windowedWidth = 0;
    int32_t m_windowedHeight = 0;
};
