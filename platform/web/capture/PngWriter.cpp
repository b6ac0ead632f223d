// The browser's PngWriter: no libpng and no file system the viewer can reach, so the page
// makes the PNG (a canvas's own encoder) and offers it as a download named after the file;
// the folder part of the path is the viewer's downloads, which the browser chooses.
#include "capture/PngWriter.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

bool PngWriter::write(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, Format input,
                      Format file, size_t stride)
{
    const int32_t channels = input == Format::Rgba8 ? 4 : 3;
    const size_t rowBytes = stride != 0 ? stride : static_cast<size_t>(width) * channels;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    (void)file; // the page's encoder writes RGBA; the picture is opaque either way
    // The page copies the pixels before it returns.
    const int offered = MAIN_THREAD_EM_ASM_INT(
        { return Module.quorvinalDownload ? Module.quorvinalDownload(UTF8ToString($0), $1, $2, $3, $4, $5) : 0; },
        name.c_str(), pixels, width, height, channels, static_cast<int32_t>(rowBytes));
    if (!offered)
    {
        m_error = "the page cannot offer " + name + " as a download";
        return false;
    }
    m_error.clear();
    return true;
}
