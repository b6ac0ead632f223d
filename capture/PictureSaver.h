#pragma once

#include <cstdint>
#include <string>

// How a platform keeps a shown frame as a picture: a PNG file on the desktop (PngWriter), a
// download the page offers in the browser (WebPictureSaver). ScreenshotWriter names the
// picture and hands it over.
class PictureSaver
{
public:
    virtual ~PictureSaver() = default;

    // rgb: width x height x 3 bytes, top row first. False with error() saying what went wrong.
    virtual bool savePicture(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height) = 0;
    virtual const std::string& error() const = 0;
};
