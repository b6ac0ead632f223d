#include "capture/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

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
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<size_t>(length));
        current = target[0] == '/' ? target : directoryOf(current) + "/" + target;
    }
    return current;
}

std::atomic<unsigned> g_temporaryCounter{0};

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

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
    m_seekable = false;
    m_position = 0;
    m_size = 0;
    if (path.empty())
        return fail("cannot write a file with an empty name", ENOENT);

    m_finalPath = resolveLinks(path);
    struct stat info;
    const bool exists = stat(m_finalPath.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return fail("cannot write " + path, EISDIR);

    int fd = -1;
    if (exists && !S_ISREG(info.st_mode))
    {
        // A device or a pipe: renaming over it would replace the node itself.
        m_direct = true;
        m_writePath = m_finalPath;
        fd = ::open(m_finalPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail("cannot open " + path, errno);
        m_seekable = lseek(fd, 0, SEEK_CUR) >= 0;
    }
    else
    {
        const std::string prefix =
            directoryOf(m_finalPath) + "/." + baseNameOf(m_finalPath) + ".tmp-" + std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
        {
            m_writePath = prefix + std::to_string(g_temporaryCounter.fetch_add(1));
            fd = ::open(m_writePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
            {
                const int error = errno;
                m_writePath.clear();
                return fail("cannot create a temporary file beside " + path, error);
            }
        }
        if (fd < 0)
        {
            m_writePath.clear();
            return fail("cannot create a temporary file beside " + path, EEXIST);
        }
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

bool OutputFile::write(const void* data, size_t size)
{
    if (!m_file || m_failed)
        return false;
    if (size == 0)
        return true;
    errno = 0;
    if (std::fwrite(data, 1, size, m_file) != size)
        return fail("cannot write " + m_path, errno ? errno : EIO);
    m_position += static_cast<int64_t>(size);
    if (m_position > m_size)
        m_size = m_position;
    return true;
}

bool OutputFile::seek(int64_t offset, int whence)
{
    if (!m_file || m_failed)
        return false;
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
    FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0)
    {
        fail("cannot write " + m_path, errno);
        closeAndRemove();
        return false;
    }
    if (m_direct)
        return true;
    if (std::rename(m_writePath.c_str(), m_finalPath.c_str()) != 0)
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
