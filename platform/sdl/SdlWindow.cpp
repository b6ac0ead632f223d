/*
 * Opens an SDL window and presents frames in it, either by swapping an OpenGL context's buffers or
 * by updating the window's own pixel surface. open takes a video reference, settles full screen,
 * and shows the hidden window only once its surface or context exists; a failure after the video
 * start closes whatever was made so far. In surface mode drawImage, or direct writes through
 * surfaceWords, fill the pixels that swap then puts up. A size change is only noted in m_resized
 * until takeResized collects it. The static queries about the screen and OpenGL hold a video
 * reference of their own while they run, so they need no open window.
 */
#include "platform/sdl/SdlWindow.h"

#include "core/ParallelFor.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/MessageBox.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/WindowIcon.h"

namespace
{

const char* const kErrorCaption = "ERROR";
const char* const kShutdownCaption = "SHUTDOWN ERROR";
const char* const kFullscreenQuestion = "The Requested Fullscreen Mode Is Not Supported By\n"
                                        "Your Video Card. Use Windowed Mode Instead?";
// What to try when a way of showing the frames fails: the other one.
const char* const kTryComposed = "--present composed (OpenGL), or SDL_VIDEODRIVER=x11 or wayland";
const char* const kTrySurface = "--present surface (no OpenGL), or SDL_VIDEODRIVER=x11 or wayland";

// Whether an SDL display mode has the colour depth asked for (a 32-bit request is met by the
// 24-bit colour formats stored in 4 bytes).
bool depthMatches(const SDL_DisplayMode& mode, int32_t bitsPerPixel)
{
    const int bits = SDL_BITSPERPIXEL(mode.format);
    if (bitsPerPixel == 32)
    {
        // XRGB8888 counts as 24 bits in 4 bytes and so meets a request for 32; packed RGB24, with
        // 3 bytes, does not.
        return bits == 32 || (bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4);
    }
    return bits == bitsPerPixel;
}

// Takes the first match. SDL lists modes of the same size and format with the highest refresh rate
// first, so that is the fastest one. found is left alone when nothing matches.
bool findDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, SDL_DisplayMode& found)
{
    const int count = SDL_GetNumDisplayModes(SdlVideo::screen());
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(SdlVideo::screen(), i, &mode) == 0 && mode.w == width && mode.h == height &&
            depthMatches(mode, bitsPerPixel))
        {
            found = mode;
            return true;
        }
    }
    return false;
}

} // namespace

SdlWindow::~SdlWindow()
{
    close();
}

// Closes first, so that no half-made or full-screen window is still up behind the box. The result
// is false in every case, so that open can return it directly.
bool SdlWindow::fail(const char* caption, const char* text, MessageBox::Icon icon)
{
    close();
    MessageBox::show(caption, text, icon);
    return false;
}

bool SdlWindow::failWithReason(const char* text, const char* hint)
{
    // The box's text is fixed; what SDL says went wrong goes to standard error with it.
    const char* reason = SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    // Printed before fail is called: closing can stop the video subsystem, and with it the
    // driver's name, and later SDL calls can replace the error text.
    std::fprintf(stderr, "quorvinal: %s (%s, on SDL's %s video driver); try %s\n", text,
                 reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason",
                 driver != nullptr ? driver : "unknown", hint);
    return fail(kErrorCaption, text, MessageBox::Icon::Warning);
}

// fullscreen carries the wish in and the outcome back: it becomes false when the user accepts a
// window instead. Close an open window before calling this again, because m_videoStarted stands
// for a single video reference.
bool SdlWindow::open(int32_t width, int32_t height, int32_t bitsPerPixel, bool& fullscreen)
{
    std::string videoError;
    if (!SdlVideo::start(videoError))
    {
        std::fprintf(stderr, "quorvinal: cannot open a window: %s\n", videoError.c_str());
        MessageBox::show(kErrorCaption, "Window Creation Error.", MessageBox::Icon::Warning);
        return false;
    }
    // From here on a failure has to go through fail, so that close gives the video reference back.
    m_videoStarted = true;
    m_fullscreen = false;

    SDL_DisplayMode mode;
    SDL_zero(mode);
    // Kept even when the window opens in full screen, since toggleFullscreen returns to this size.
    m_windowedWidth = width;
    m_windowedHeight = height;
    const bool switchMode = m_fullscreenKind == Fullscreen::ModeSwitch;
    // Only a mode switch needs an exact match among the screen's modes; desktop full screen takes
    // the screen as it is. Answering Yes carries on in a window, No ends the opening.
    if (fullscreen && switchMode && !findDisplayMode(width, height, bitsPerPixel, mode))
    {
        if (!MessageBox::ask("Error", kFullscreenQuestion, true))
        {
            return fail(kErrorCaption, "Program Will Now Close.", MessageBox::Icon::Stop);
        }
        fullscreen = false;
    }

    const bool openGL = m_graphics == Graphics::OpenGL;
    if (openGL)
    {
        // These must be set before SDL_CreateWindow, which uses them to choose the window's pixel
        // format. A 16-bit request asks for 5 + 6 + 5 colour bits, any other depth for 8 each.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, bitsPerPixel == 16 ? 5 : 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bitsPerPixel == 16 ? 6 : 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, bitsPerPixel == 16 ? 5 : 8);
    }
    else
    {
        // The surface goes straight to the window system, not through a renderer's texture
        // (which would bring OpenGL back), where the window system takes one (X11);
        // SDL_FRAMEBUFFER_ACCELERATION in the environment wins. Wayland has no such surface: there
        // SDL's renderer draws it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION,
                    SdlVideo::surfaceNeedsRenderer(SDL_GetCurrentVideoDriver()) ? "1" : "0");
    }

    // The window stays hidden until show, so nothing empty appears while full screen and the
    // context or surface are being settled. With high DPI allowed, the drawable may have more
    // pixels than width x height; drawableSize gives the real count.
    m_window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(SdlVideo::screen()),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(SdlVideo::screen()), width, height,
                                (openGL ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                    SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_window == nullptr)
    {
        return failWithReason("Window Creation Error.", openGL ? kTrySurface : kTryComposed);
    }
    WindowIcon::setOn(m_window);
    if (fullscreen)
    {
        // The display mode has to be set before SDL_WINDOW_FULLSCREEN is asked for, as SDL
        // switches to the mode stored for the window. A refusal of either step counts as a refusal
        // of full screen.
        const bool refused = switchMode ? SDL_SetWindowDisplayMode(m_window, &mode) != 0 ||
                                              SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0
                                        : SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (refused)
        {
            if (!MessageBox::ask("Error", kFullscreenQuestion, true))
            {
                return fail(kErrorCaption, "Program Will Now Close.", MessageBox::Icon::Stop);
            }
            // Puts the window state and size back in case the refused attempt changed part of
            // them.
            SDL_SetWindowFullscreen(m_window, 0);
            SDL_SetWindowSize(m_window, width, height);
            fullscreen = false;
        }
    }
    // Recorded only after the switch is settled, so that close leaves full screen only if it was
    // entered.
    m_fullscreen = fullscreen;
    showCursorForMode();
    m_resized = false;
    if (!openGL)
    {
        // The first request makes SDL create the surface, so a failure is reported here and not at
        // the first frame.
        if (SDL_GetWindowSurface(m_window) == nullptr)
            return failWithReason("Window Creation Error.", kTryComposed);
        // refreshRate starts and stops video by itself. That is harmless here because the window's
        // own reference keeps the subsystem running.
        m_pacer = RefreshPacer(refreshRate());
        return show();
    }

    SDL_GLContext context = SDL_GL_CreateContext(m_window);
    if (context == nullptr)
    {
        return failWithReason("Can't Create A GL Rendering Context.", kTrySurface);
    }
    // Stored before it is made current, so that close deletes it if that step fails.
    m_context = context;
    if (SDL_GL_MakeCurrent(m_window, context) != 0)
    {
        return failWithReason("Can't Activate The GL Rendering Context.", kTrySurface);
    }
    // With vsync a frame waits for the screen's refresh; without, the frame rate is not limited.
    SDL_GL_SetSwapInterval(m_vsync ? 1 : 0);
    return show();
}

bool SdlWindow::show()
{
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    SDL_DisableScreenSaver();
    return true;
}

// In surface mode there is no context, so the window alone is enough.
bool SdlWindow::isOpen() const
{
    return m_window != nullptr && (m_context != nullptr || m_graphics == Graphics::Surface);
}

void SdlWindow::swap()
{
    if (m_window == nullptr)
        return;
    if (m_graphics == Graphics::Surface)
    {
        if (m_vsync)
        {
            // A steady clock keeps the pacing unaffected by changes to the system time. The pacer
            // is given seconds and answers in seconds; zero or less means the frame is shown at
            // once.
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            const double wait = m_pacer.waitBeforeShowing(now);
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        SDL_UpdateWindowSurface(m_window);
    }
    else
        SDL_GL_SwapWindow(m_window);
}

namespace
{

// The visible part of a picture (words, R lowest) copied into a window surface's rows, in the
// surface's pixel format.
struct SurfaceCopy
{
    const uint32_t* words;
    int32_t width, x, y;              // the picture, and where its top-left corner lies on the surface
    int32_t left, right, top, bottom; // the part of the surface it covers
    uint8_t* pixels;
    // Bytes from one surface row to the next, which may include padding; the picture's own rows
    // follow each other without gaps.
    int32_t pitch;
    uint32_t format;

    // Surface rows rowBegin .. rowEnd - 1.
    void rows(int32_t rowBegin, int32_t rowEnd) const
    {
        const int32_t columns = right - left;
        for (int32_t row = rowBegin; row < rowEnd; ++row)
        {
            // Steps to the picture pixel that belongs at (left, row). For a picture 320 wide at x
            // = -10, y = -5, surface row 0 with left = 0 starts at picture row 5, column 10, which
            // is word 5 * 320 + 10 = 1610.
            const uint32_t* from = words + static_cast<size_t>(row - y) * width + (left - x);
            uint32_t* to = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(row) * pitch) + left;
            if (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_XBGR8888)
            {
                std::copy(from, from + columns, to); // R lowest, as the picture's words
            }
            else if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888)
            {
                for (int32_t i = 0; i < columns; ++i)
                {
                    const uint32_t w = from[i]; // R and B trade places
                    // Alpha and G stay in place: 0xFF112233 becomes 0xFF332211.
                    to[i] = (w & 0xFF00FF00u) | (w >> 16 & 0xFFu) | (w & 0xFFu) << 16;
                }
            }
            else
            {
                SDL_ConvertPixels(columns, 1, SDL_PIXELFORMAT_ABGR8888, from, columns * 4, format, to, pitch);
            }
        }
    }
};

} // namespace

bool SdlWindow::drawImage(const uint32_t* words, int32_t width, int32_t height, int32_t x, int32_t y,
                          ParallelFor* workers)
{
    // Fetched again for each picture, because a change of the window's size makes the earlier
    // surface invalid.
    SDL_Surface* surface =
        m_graphics == Graphics::Surface && m_window != nullptr ? SDL_GetWindowSurface(m_window) : nullptr;
    if (surface == nullptr || SDL_LockSurface(surface) != 0)
        return false;
    // The part of the picture on the surface, and black around it.
    const int32_t left = std::clamp(x, 0, surface->w), top = std::clamp(y, 0, surface->h);
    // The lower bounds left and top keep the covered part from having a negative size when the
    // picture lies wholly outside. A 1600 x 900 picture at (160, 90) on a 1920 x 1080 surface
    // covers columns 160 to 1759 and rows 90 to 989.
    const int32_t right = std::clamp(x + width, left, surface->w), bottom = std::clamp(y + height, top, surface->h);
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    // The top and bottom bars span the full width and the side bars only the picture's height, so
    // none overlap. In the example above they are two of 1920 x 90 and two of 160 x 900.
    const SDL_Rect bars[4] = {{0, 0, surface->w, top},
                              {0, bottom, surface->w, surface->h - bottom},
                              {0, top, left, bottom - top},
                              {right, top, surface->w - right, bottom - top}};
    const SurfaceCopy copy{words,
                           width,
                           x,
                           y,
                           left,
                           right,
                           top,
                           bottom,
                           static_cast<uint8_t*>(surface->pixels),
                           surface->pitch,
                           surface->format->format};
    // A run writes only the surface rows it is given and merely reads the picture, so separate
    // runs need no lock between them.
    if (workers != nullptr && workers->workerCount() > 1)
        workers->forRows(top, bottom, [&copy](int32_t begin, int32_t end, int32_t) { copy.rows(begin, end); });
    else
        copy.rows(top, bottom);
    // Direct pixel access ends here; SDL fills the bars on the unlocked surface.
    SDL_UnlockSurface(surface);
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(surface, &bar, black);
    return true;
}

uint32_t* SdlWindow::surfaceWords(int32_t width, int32_t height, bool& blueLowest)
{
    SDL_Surface* surface =
        m_graphics == Graphics::Surface && m_window != nullptr ? SDL_GetWindowSurface(m_window) : nullptr;
    // The caller treats the pixels as one solid array, so the surface must need no locking, match
    // the size exactly and have no padding: a width of 1920 needs a pitch of 7680 bytes.
    if (surface == nullptr || SDL_MUSTLOCK(surface) || surface->w != width || surface->h != height ||
        surface->pitch != width * 4)
        return nullptr;
    const uint32_t format = surface->format->format;
    // Meaningful to the caller only when the result is not null, since an unsupported format is
    // turned down after this is written.
    blueLowest = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
    if (!blueLowest && format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_XBGR8888)
        return nullptr;
    return static_cast<uint32_t*>(surface->pixels);
}

// Undoes open from the inside out: full screen and cursor while the window exists, then the
// context, the window and last the video subsystem. Each step tests its own state, so this works
// on a partly opened window and a second call does nothing.
void SdlWindow::close()
{
    if (m_fullscreen && m_window != nullptr)
    {
        SDL_SetWindowFullscreen(m_window, 0); // restores the desktop mode
    }
    if (m_window != nullptr)
    {
        SDL_ShowCursor(SDL_ENABLE);
    }
    m_fullscreen = false;
    if (m_context != nullptr)
    {
        // The context is released before it is deleted. A failure is only reported, and the rest
        // of the shutdown goes on.
        if (SDL_GL_MakeCurrent(m_window, nullptr) != 0)
        {
            MessageBox::show(kShutdownCaption, "Release Of DC And RC Failed.", MessageBox::Icon::Information);
        }
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_window != nullptr)
    {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_videoStarted)
    {
        // Must come before the stop, since the screen saver setting belongs to the running video
        // subsystem.
        SDL_EnableScreenSaver();
        SdlVideo::stop();
        m_videoStarted = false;
    }
}

// Reads m_fullscreen, so callers update that first.
void SdlWindow::showCursorForMode()
{
    SDL_ShowCursor(m_fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

// Gives pixels, not window units, which differ on high-density screens; 0 x 0 without a window.
void SdlWindow::drawableSize(int32_t& width, int32_t& height) const
{
    int w = 0;
    int h = 0;
    if (m_window != nullptr && m_graphics == Graphics::Surface)
    {
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
    }
    else if (m_window != nullptr)
    {
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    }
    width = w;
    height = h;
}

// Reading clears the note, so several size changes between two calls are reported as one.
bool SdlWindow::takeResized()
{
    const bool resized = m_resized;
    m_resized = false;
    return resized;
}

// Full screen entered here is the desktop kind, whatever setFullscreenKind chose for open. If SDL
// refuses it, m_fullscreen stays false and the window remains as it was.
void SdlWindow::toggleFullscreen()
{
    if (m_window == nullptr)
    {
        return;
    }
    if (m_fullscreen)
    {
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
        m_fullscreen = false;
    }
    else if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    {
        m_fullscreen = true;
    }
    showCursorForMode();
    // Set after a refusal too; the caller then simply finds the size unchanged.
    m_resized = true;
}

// width and height are written only when the result is true.
bool SdlWindow::desktopSize(int32_t& width, int32_t& height)
{
    std::string error;
    if (!SdlVideo::start(error))
    {
        return false;
    }
    SDL_DisplayMode mode;
    const bool known = SDL_GetDesktopDisplayMode(SdlVideo::screen(), &mode) == 0;
    if (known)
    {
        width = mode.w;
        height = mode.h;
    }
    SdlVideo::stop();
    return known;
}

int32_t SdlWindow::refreshRate()
{
    std::string error;
    int32_t rate = 60;
    if (SdlVideo::start(error))
    {
        SDL_DisplayMode mode;
        // SDL reports a refresh rate of 0 when it does not know it, and the default of 60 then
        // stands.
        if (SDL_GetDesktopDisplayMode(SdlVideo::screen(), &mode) == 0 && mode.refresh_rate > 0)
        {
            rate = mode.refresh_rate;
        }
        SdlVideo::stop();
    }
    return rate;
}

bool SdlWindow::softwareOpenGl()
{
    std::string error;
    if (!SdlVideo::start(error))
    {
        return false; // no display: the window cannot open either way, and says why
    }
    // Without any OpenGL the window surface still shows the demo, unless the video driver
    // shows nothing at all (SDL's dummy and offscreen drivers), where opening the window is
    // left to say why.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool shown =
        driver == nullptr || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
    // The answer if no probe window or context can be made; only a context that was created
    // replaces it below.
    bool software = shown;
    // A context cannot be made without a window, so a small hidden one serves for the question.
    SDL_Window* probe = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED_DISPLAY(SdlVideo::screen()),
                                         SDL_WINDOWPOS_UNDEFINED_DISPLAY(SdlVideo::screen()), 16, 16,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe != nullptr)
    {
        SDL_GLContext context = SDL_GL_CreateContext(probe);
        if (context != nullptr)
        {
            using GetString = const unsigned char* (*)(unsigned int);
            // Looked up through SDL, so nothing here has to link against OpenGL. The call needs a
            // current context, which SDL_GL_CreateContext has just made this one.
            const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            constexpr unsigned int kGlRenderer = 0x1F01; // GL_RENDERER
            const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
            // The name belongs to OpenGL, so it is examined before the context is deleted. A
            // missing name counts as software.
            software = name == nullptr || softwareRenderer(reinterpret_cast<const char*>(name));
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(probe);
    }
    SdlVideo::stop();
    return software;
}

bool SdlWindow::softwareRenderer(const char* name)
{
    if (name == nullptr)
        return true;
    std::string lower(name);
    // Lower case lets "Software Rasterizer" match "software". The unsigned char parameter matters
    // because std::tolower is undefined for negative values other than EOF, which a plain char can
    // hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"})
        if (lower.find(software) != std::string::npos)
            return true;
    return false;
}
