#pragma once

#include <cstdint>

// A window with an OpenGL context current on the calling thread: what GLDisplay draws on.
class GLWindow
{
public:
    virtual ~GLWindow() = default;

    // Opens the window with its context, in full screen when `fullscreen` is set. A full-screen
    // request the screen refuses may be turned into a window (fullscreen then reads false).
    // False, after telling the user why, when no window can be had.
    virtual bool open(int32_t width, int32_t height, int32_t bitsPerPixel, bool& fullscreen) = 0;
    // Shows the back buffer.
    virtual void swap() = 0;
    // Ends the context and the window and restores the screen mode; nothing when not open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The size in pixels OpenGL draws into (on a high-density screen larger than the window's
    // size in screen units).
    virtual void drawableSize(int32_t& width, int32_t& height) const = 0;
    // True once after the drawable's size changed (a resized window, a switch to or from full
    // screen).
    virtual bool takeResized() = 0;
};
