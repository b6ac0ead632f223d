#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

// A PNG file read back as 8-bit RGB (top row first) with libpng's simplified reader; empty
// when it cannot be read. The size goes to width and height when they are given.
inline std::vector<uint8_t> decodePngRgb(const std::string& path, int32_t* width = nullptr, int32_t* height = nullptr)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    if (width != nullptr)
        *width = static_cast<int32_t>(image.width);
    if (height != nullptr)
        *height = static_cast<int32_t>(image.height);
    return pixels;
}
