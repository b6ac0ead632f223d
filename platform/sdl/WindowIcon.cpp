/*
 * Finds the icon's PNG, decodes it and hands it to SDL. setOn gets the running program's path,
 * candidates turns that into places to look, and load keeps the pixels of the first usable image.
 * A failure at any step returns quietly and leaves the window's icon as it was.
 */
#include "platform/sdl/WindowIcon.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/sdl/SdlVideo.h"

std::vector<std::string> WindowIcon::candidates(const std::string& programPath)
{
    const size_t slash = programPath.rfind('/');
    // Without a slash there is no folder to search from, so the list is empty and load returns
    // false.
    if (slash == std::string::npos)
        return {};
    const std::string folder = programPath.substr(0, slash);
    const std::string name = std::string(SdlVideo::kDesktopId) + ".png";
    const std::string size = std::to_string(kSize);
    return {folder + "/../share/icons/hicolor/" + size + "x" + size + "/apps/" + name,
            folder + "/../packaging/icons/" + size + "/" + name};
}

bool WindowIcon::load(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            continue;
        // setOn describes the buffer to SDL as exactly kSize square, so an image of another size
        // is passed over.
        if (image.width != static_cast<png_uint_32>(kSize) || image.height != static_cast<png_uint_32>(kSize))
        {
            png_image_free(&image);
            continue;
        }
        image.format = PNG_FORMAT_RGBA;
        m_pixels.assign(PNG_IMAGE_SIZE(image), 0);
        if (png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr))
            return true;
        png_image_free(&image);
        m_pixels.clear();
    }
    return false;
}

void WindowIcon::setOn(SDL_Window* window)
{
    if (window == nullptr)
        return;
    char program[PATH_MAX];
    // readlink adds no terminator, so one byte is kept back for it.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return;
    program[length] = '\0';
    WindowIcon icon;
    if (!icon.load(candidates(program)))
        return;
    // The surface borrows icon's pixels instead of copying them, so icon must outlive it. A row is
    // 64 * 4 = 256 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.pixels().data()), kSize, kSize,
                                                              32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
