/*
 * Builds a file name from a frame's time, finds a folder for it and hands the pixels to the
 * PictureSaver. The folder is looked up only while m_folder is empty, so one writer normally runs
 * the external command once and keeps its answer.
 */
#include "capture/ScreenshotWriter.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace
{

bool isFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first line the command prints, without its line end; "" when it prints nothing or
// cannot be run.
std::string firstLineOf(const char* command)
{
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return "";
    std::string line;
    char buffer[512];
    if (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        line = buffer;
    pclose(pipe);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

std::string ScreenshotWriter::picturesFolder()
{
    // The tool's stderr is dropped; when it is missing the line comes back empty, isFolder()
    // refuses it and $HOME is tried next.
    const std::string pictures = firstLineOf("xdg-user-dir PICTURES 2>/dev/null");
    if (isFolder(pictures))
        return pictures;
    const char* home = std::getenv("HOME");
    if (home != nullptr && isFolder(home))
        return home;
    return ".";
}

std::string ScreenshotWriter::fileName(int32_t timeMs)
{
    // Negative times are named as 0. 5 ms gives 0.005s, and two frames of the same millisecond
    // share a name.
    const int32_t ms = timeMs < 0 ? 0 : timeMs;
    char name[64];
    std::snprintf(name, sizeof name, "quorvinal-%d.%03ds.png", ms / 1000, ms % 1000);
    return name;
}

bool ScreenshotWriter::write(const uint8_t* rgb, int32_t width, int32_t height, int32_t timeMs)
{
    if (m_folder.empty())
        m_folder = picturesFolder();
    m_path = m_folder + "/" + fileName(timeMs);
    m_error.clear();
    if (m_saver == nullptr)
    {
        m_error = "pictures cannot be kept here";
        return false;
    }
    if (!m_saver->savePicture(m_path, rgb, width, height))
    {
        m_error = m_saver->error();
        return false;
    }
    return true;
}
