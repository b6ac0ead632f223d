#include "capture/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// "out/a.png" gives "out", "/a.png" gives "/", and a bare "a.png" gives ".", because opendir() and
// open() need a real directory name rather than an empty one.
std::string directoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they finally name (which may not exist yet). Errors
// (a loop, an unreadable link) leave the last path reached; opening it then reports them.
std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    // The hop limit ends a loop of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // Some file systems report a link size of 0, so 255 is assumed then. The extra byte makes
        // truncation visible: a result that fills the whole buffer may have been cut and is not
        // used.
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<size_t>(length));
        // A relative link counts from the directory that holds it: "a/cur" naming "b.mp4" leads to
        // "a/b.mp4".
        current = target[0] == '/' ? target : directoryOf(current) + "/" + target;
    }
    return current;
}

// Shared by the whole process, and atomic, so that two OutputFile objects writing the same target,
// even on different threads, draw different numbers.
std::atomic<unsigned> g_temporaryCounter{0};

// The name prefix of the temporary files of a target: ".name.tmp-" (then "PID-N").
std::string temporaryPrefix(const std::string& finalPath)
{
    return "." + baseNameOf(finalPath) + ".tmp-";
}

// Removes the temporary files that processes which no longer run left beside the target (a
// process killed before it could clean up, where the file system has no unnamed files).
void removeStaleTemporaries(const std::string& finalPath)
{
    const std::string directory = directoryOf(finalPath);
    OutputFile::forEachLeftByTheDead(directory, temporaryPrefix(finalPath),
                                     [&directory](const std::string& name)
                                     { (void)unlink((directory + "/" + name).c_str()); });
}

} // namespace

void OutputFile::forEachLeftByTheDead(const std::string& folder, const std::string& prefix,
                                      const std::function<void(const std::string& name)>& leftBehind)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || end == nullptr || *end != '-' || pid == getpid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            leftBehind(name);
    }
    closedir(listing);
}

OutputFile::~OutputFile()
{
    discard();
}

// Marks the failure as lasting until the next open(), and returns false so that callers can return
// the result directly.
bool OutputFile::fail(const std::string& what, int error)
{
    m_failed = true;
    m_error = what + ": " + std::strerror(error);
    return false;
}

bool OutputFile::open(const std::string& path)
{
    discard();
    m_path = path;
    m_error.clear();
    m_failed = false;
    m_direct = false;
    m_unnamed = false;
    m_inPlace = false;
    m_seekable = false;
    m_position = 0;
    m_size = 0;
    if (path.empty())
        return fail("cannot write a file with an empty name", ENOENT);

    m_finalPath = resolveLinks(path);
    struct stat info;
    const bool exists = stat(m_finalPath.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return fail("cannot write " + path, errno); // a loop of links, a folder that cannot be searched
    if (exists && S_ISDIR(info.st_mode))
        return fail("cannot write " + path, EISDIR);
    if (exists && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return fail("cannot write " + path + ": it is a pipe or a socket, not a file", EINVAL);

    int fd = -1;
    if (exists && !S_ISREG(info.st_mode))
    {
        // A device: renaming over it would replace the node itself.
        m_direct = true;
        m_writePath = m_finalPath;
        fd = ::open(m_finalPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail("cannot open " + path, errno);
        m_seekable = lseek(fd, 0, SEEK_CUR) >= 0;
    }
    else
    {
        removeStaleTemporaries(m_finalPath);
        // An unnamed file ends with the process, however it ends; it gets its name at commit().
        fd = ::open(directoryOf(m_finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        m_unnamed = fd >= 0;
        if (!m_unnamed && (errno == ENOENT || errno == EACCES || errno == EROFS || errno == ENOTDIR))
            return fail("cannot create a temporary file beside " + path, errno);
        if (!m_unnamed && !createNamedTemporary(fd))
            return false;
        if (exists)
            (void)fchmod(fd, info.st_mode & 07777); // the replacement keeps the target's permissions
        m_seekable = true;
    }

    m_file = fdopen(fd, "wb");
    if (!m_file)
    {
        const int error = errno;
        ::close(fd);
        closeAndRemove();
        return fail("cannot open " + path, error);
    }
    return true;
}

// O_EXCL makes creation fail on a name that exists, so another writer's file is never opened;
// EEXIST just moves on to the next number, up to 100 tries. On failure m_writePath is cleared, or
// closeAndRemove() would later delete a file this object did not create.
bool OutputFile::createNamedTemporary(int& fd)
{
    const std::string prefix =
        directoryOf(m_finalPath) + "/" + temporaryPrefix(m_finalPath) + std::to_string(getpid()) + "-";
    fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        m_writePath = prefix + std::to_string(g_temporaryCounter.fetch_add(1));
        fd = ::open(m_writePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
        {
            const int error = errno;
            m_writePath.clear();
            return fail("cannot create a temporary file beside " + m_path, error);
        }
    }
    if (fd < 0)
    {
        m_writePath.clear();
        return fail("cannot create a temporary file beside " + m_path, EEXIST);
    }
    return true;
}

bool OutputFile::nameUnnamedFile(int fd)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    auto link = [fd, &procPath](const std::string& name)
    {
        return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
               linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    // Where there is no target yet, the file is linked as the target itself: no name but the
    // final one is ever seen, however the process ends.
    if (link(m_finalPath))
    {
        m_inPlace = true;
        return true;
    }
    if (errno != EEXIST)
    {
        const int error = errno;
        return fail("cannot name " + m_path, error);
    }
    // Linked under a temporary name first: a link cannot replace the target, a rename can.
    const std::string prefix =
        directoryOf(m_finalPath) + "/" + temporaryPrefix(m_finalPath) + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        m_writePath = prefix + std::to_string(g_temporaryCounter.fetch_add(1));
        if (link(m_writePath))
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    m_writePath.clear();
    return fail("cannot name " + m_path, error);
}

bool OutputFile::write(const void* data, size_t size)
{
    if (!m_file || m_failed)
        return false;
    if (size == 0)
        return true;
    // A short fwrite() need not set errno, so it is zeroed here and EIO stands in when no reason
    // was given.
    errno = 0;
    if (std::fwrite(data, 1, size, m_file) != size)
        return fail("cannot write " + m_path, errno ? errno : EIO);
    m_position += static_cast<int64_t>(size);
    // Rewriting earlier bytes does not grow the file: after 100 bytes, a seek to 0 and a write of
    // 4 leave the position at 4 and the size at 100.
    if (m_position > m_size)
        m_size = m_position;
    return true;
}

bool OutputFile::seek(int64_t offset, int whence)
{
    if (!m_file || m_failed)
        return false;
    // Flushing separately tells two failures apart: buffered bytes that cannot be written are a
    // lasting write failure, while a refused seek below only sets m_error and leaves the file
    // usable.
    if (std::fflush(m_file) != 0)
        return fail("cannot write " + m_path, errno);
    if (!m_seekable)
    {
        m_error = "cannot seek in " + m_path + ": " + std::strerror(ESPIPE);
        return false;
    }
    if (fseeko(m_file, static_cast<off_t>(offset), whence) != 0)
    {
        m_error = "cannot seek in " + m_path + ": " + std::strerror(errno);
        return false;
    }
    m_position = static_cast<int64_t>(ftello(m_file));
    return m_position >= 0;
}

int64_t OutputFile::position() const
{
    return m_file ? m_position : -1;
}

int64_t OutputFile::size() const
{
    return m_file ? m_size : -1;
}

bool OutputFile::commit()
{
    if (!m_file)
    {
        if (m_error.empty())
            m_error = "cannot commit " + m_path + ": it is not open";
        return false;
    }
    if (m_failed)
    {
        closeAndRemove();
        return false;
    }
    if (std::fflush(m_file) != 0)
    {
        fail("cannot write " + m_path, errno);
        closeAndRemove();
        return false;
    }
    // A regular file must reach the disk before the rename makes it the target; a device may
    // not support syncing at all, which is no failure.
    if (fsync(fileno(m_file)) != 0 && (!m_direct || (errno != EINVAL && errno != EROFS && errno != ENOTSUP)))
    {
        fail("cannot write " + m_path, errno);
        closeAndRemove();
        return false;
    }
    if (m_unnamed && !nameUnnamedFile(fileno(m_file)))
    {
        closeAndRemove();
        return false;
    }
    FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0)
    {
        fail("cannot write " + m_path, errno);
        if (m_inPlace)
            ::unlink(m_finalPath.c_str()); // it was not there before this write
        closeAndRemove();
        return false;
    }
    if (m_direct)
        return true;
    if (!m_inPlace && std::rename(m_writePath.c_str(), m_finalPath.c_str()) != 0)
    {
        fail("cannot replace " + m_path, errno);
        closeAndRemove();
        return false;
    }
    m_writePath.clear();
    const int directory = ::open(directoryOf(m_finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        (void)fsync(directory); // makes the rename durable; a failure here loses nothing written
        ::close(directory);
    }
    return true;
}

void OutputFile::discard()
{
    closeAndRemove();
}

// An unnamed file has an empty m_writePath and vanishes with the close alone. A device is closed
// but never unlinked. Calling this again does nothing.
void OutputFile::closeAndRemove()
{
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_direct && !m_writePath.empty())
        ::unlink(m_writePath.c_str());
    m_writePath.clear();
}

// On an early return the destructor removes the temporary file, so no explicit discard() is
// needed. A size of 0 commits an empty file.
bool OutputFile::writeWhole(const std::string& path, const void* data, size_t size, std::string& error)
{
    OutputFile file;
    if (!file.open(path) || !file.write(data, size) || !file.commit())
    {
        error = file.error();
        return false;
    }
    return true;
}
