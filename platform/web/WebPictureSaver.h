#pragma once

#include <cstdint>
#include <string>

#include "capture/PictureSaver.h"

// The browser's way of keeping a picture: no libpng and no file system the viewer can reach,
// so the page makes the PNG (a canvas's own encoder) and offers it as a download named after
// the file; the folder part of the path is the viewer's downloads, which the browser chooses.
class WebPictureSaver : public PictureSaver
{
public:
    bool savePicture(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height) override;
    const std::string& error() const override { return m_error; }

private:
    std::string m_error;
};
