// The browser's PngWriter: the page links no libpng and has no pictures folder to write into,
// so every write fails and says so. Only the viewer's screenshot key (demo/ViewerControls)
// would reach it, and the page does not deliver that key.
#include "capture/PngWriter.h"

bool PngWriter::write(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, Format input,
                      Format file, size_t stride)
{
    (void)pixels;
    (void)width;
    (void)height;
    (void)input;
    (void)file;
    (void)stride;
    m_error = "PNG files are not written in the browser (" + path + ")";
    return false;
}
