#pragma once

#include <cstdint>

#include "demo/LoopPlatform.h"
#include "display/MessageBox.h"
#include "platform/GLWindow.h"

struct SDL_Window;
union SDL_Event;

// The demo's window on SDL2: window and OpenGL 1.1 context, the full-screen display mode, the
// cursor and the screen saver while it is open; SDL's event queue and millisecond ticks for the
// main loop (Escape and the window's close button end the demo).
class SdlWindow : public GLWindow, public LoopPlatform
{
public:
    static constexpr const char* kTitle = "Quorvinal";

    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(int32_t width, int32_t height, int32_t bitsPerPixel, bool& fullscreen) override;
    void swap() override;
    void close() override;
    bool isOpen() const override { return m_context != nullptr; }

    bool pollEvent(bool& quit) override;
    uint32_t ticks() override;

    // The window's event handling: Escape and the window's close button post the quit event
    // and return true. (SDL hands out an event posted while a poll loop runs only after that
    // loop has seen the queue empty once, so the caller may act on the result at once.)
    bool handleEvent(const SDL_Event& event);

    SDL_Window* sdlWindow() const { return m_window; }

private:
    bool fail(const char* caption, const char* text, MessageBox::Icon icon);
    bool failWithReason(const char* text);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // the SDL OpenGL context
    bool m_fullscreen = false;
    bool m_videoStarted = false;
};
