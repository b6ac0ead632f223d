#pragma once

#include <cstdint>
#include <string>

#include "capture/PictureSaver.h"

// Writes 8-bit RGB or RGBA images as PNG files through OutputFile (libpng's stream interface),
// so a failed write leaves the target as it was. The files carry the same chunks and
// compression as libpng's simplified writer makes for sRGB images.
class PngWriter : public PictureSaver
{
public:
    enum class Format
    {
        Rgb8,
        Rgba8,
    };

    // `pixels`: rows top first, `stride` bytes apart (0: packed). An Rgba8 image may be written
    // as an Rgb8 file (the alpha is dropped); every other pair must match.
    bool write(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, Format input, Format file,
               size_t stride = 0);
    bool write(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, Format format)
    {
        return write(path, pixels, width, height, format, format);
    }

    // An RGB picture as an RGB file.
    bool savePicture(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height) override
    {
        return write(path, rgb, width, height, Format::Rgb8);
    }

    const std::string& error() const override { return m_error; }

private:
    std::string m_error;
};
