#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "capture/PictureSaver.h"

// Writes a shown frame as a PNG named after its timeline time (quorvinal-123.456s.png) into a
// folder: the user's pictures folder unless another one is given. The write is safe (see
// OutputFile): a failed one leaves nothing behind and says why.
class ScreenshotWriter
{
public:
    // saver: how the platform keeps pictures (null: it keeps none); folder "" means the user's
    // pictures folder, looked up at the first write.
    explicit ScreenshotWriter(PictureSaver* saver, std::string folder = "")
        : m_saver(saver), m_folder(std::move(folder))
    {
    }

    // The pictures folder as `xdg-user-dir PICTURES` reports it when that is a folder;
    // otherwise the home folder ($HOME), or the current folder when there is no home.
    static std::string picturesFolder();
    // "quorvinal-123.456s.png" for 123456 ms.
    static std::string fileName(int32_t timeMs);

    // Writes `rgb` (width x height x 3 bytes, top row first), the frame at timeMs. True with
    // path() set to the file written; false with error() saying what went wrong.
    bool write(const uint8_t* rgb, int32_t width, int32_t height, int32_t timeMs);

    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }

private:
    PictureSaver* m_saver;
    std::string m_folder;
    std::string m_path;
    std::string m_error;
};
