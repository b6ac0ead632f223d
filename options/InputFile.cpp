/*
 * Opens a path without waiting, checks the descriptor's own status, and only then wraps it in a
 * stdio stream.
 */
#include "options/InputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::FILE* InputFile::openRegular(const std::string& path, struct stat& info, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return nullptr;
    }
    // The checks ask the open descriptor, not the path, so they judge the very file that will be
    // read. Only a failure sets error, so it must come in empty.
    if (fstat(fd, &info) != 0)
        error = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        error = "it is a folder, not a file";
    else if (!S_ISREG(info.st_mode))
        error = std::string("it is not a regular file (") +
                (S_ISFIFO(info.st_mode)   ? "a pipe"
                 : S_ISSOCK(info.st_mode) ? "a socket"
                                          : "a device") +
                ")";
    // Reads of a regular file block as they always do.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = std::strerror(errno);
    std::FILE* file = error.empty() ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr)
    {
        // The descriptor passes to the stream only when fdopen succeeds; otherwise it is closed
        // here, after errno has been read.
        if (error.empty())
            error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}
