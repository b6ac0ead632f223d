/*
 * Hands a picture to the page as a download, blocking until the page's handler returns, and keeps
 * the failure text for error().
 */
#include "platform/web/WebPictureSaver.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

bool WebPictureSaver::savePicture(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height)
{
    constexpr int32_t kChannels = 3;
    const size_t rowBytes = static_cast<size_t>(width) * kChannels;
    const size_t slash = path.find_last_of('/');
    // shots/a.png is offered as a.png; a path without a slash is used whole.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The page copies the pixels before it returns.
    const int offered = MAIN_THREAD_EM_ASM_INT(
        { return Module.quorvinalDownload ? Module.quorvinalDownload(UTF8ToString($0), $1, $2, $3, $4, $5) : 0; },
        name.c_str(), rgb, width, height, kChannels, static_cast<int32_t>(rowBytes));
    // Zero also when the page defines no download handler.
    if (!offered)
    {
        m_error = "the page cannot offer " + name + " as a download";
        return false;
    }
    m_error.clear();
    return true;
}
