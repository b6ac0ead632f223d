#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// A file written safely. A regular target (or a missing one) is written to a temporary file
// in the same directory and renamed into place only by a successful commit(); a failed write,
// discard() or destruction without commit removes only the temporary file, so the target is
// never deleted or truncated by a failed write. Where the file system allows it the temporary
// file has no name until commit(), so that it ends with the process however the process
// ends, and where there is no target yet it is linked as the target itself, so that no other
// name is ever seen; elsewhere it is a hidden file beside the target, and the temporary files of processes
// that no longer run are removed when the target is next opened. A symbolic link is
// followed: the file it points to is replaced and the link stays; a loop of links is an
// error. A target that is a device node (such as /dev/null or /dev/full) is written straight
// into, never renamed over or removed; a pipe or a socket is refused. Every error carries the
// system's reason.
class OutputFile
{
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Calls leftBehind(name) for every entry of `folder` named prefix, then a process id and
    // '-', whose process no longer runs (and is not this one): what a writer killed before it
    // could clean up leaves.
    static void forEachLeftByTheDead(const std::string& folder, const std::string& prefix,
                                     const std::function<void(const std::string& name)>& leftBehind);

    // Starts writing `path`. False with error() set when the file cannot be created.
    bool open(const std::string& path);

    // Writes `size` bytes at the current position. False (and error() set) on the first
    // failure; later writes and commit() then fail too.
    bool write(const void* data, size_t size);

    // Moves the write position (whence: SEEK_SET, SEEK_CUR or SEEK_END). False on failure,
    // which is not sticky: a target that cannot seek (a pipe) just says so.
    bool seek(int64_t offset, int whence);
    // The write position, or -1 when unknown.
    int64_t position() const;
    // The size of what has been written so far, or -1 when unknown.
    int64_t size() const;
    // Whether seek() can work (a regular file or a seekable device).
    bool isSeekable() const { return m_seekable; }

    // Flushes, syncs and closes the data, then renames the temporary file into place. True
    // only when every step succeeded; otherwise the temporary file is removed.
    bool commit();
    // Abandons the write: removes the temporary file, leaves the target as it was.
    void discard();

    bool isOpen() const { return m_file != nullptr; }
    bool failed() const { return m_failed; }
    // The target as given to open().
    const std::string& path() const { return m_path; }
    // Where the bytes go until commit(): the target when written straight into, "" while the
    // temporary file has no name.
    const std::string& writePath() const { return m_writePath; }
    // What went wrong, with the system's reason ("" when nothing did).
    const std::string& error() const { return m_error; }

    // Writes the whole of `size` bytes to `path` through an OutputFile and commits them. False
    // with the reason in `error` when any step failed; the target is then as it was.
    static bool writeWhole(const std::string& path, const void* data, size_t size, std::string& error);

private:
    bool fail(const std::string& what, int error);
    bool createNamedTemporary(int& fd);
    bool nameUnnamedFile(int fd);
    void closeAndRemove();

    FILE* m_file = nullptr;
    std::string m_path;
    std::string m_finalPath; // the file the rename replaces (the target, or what its link names)
    std::string m_writePath;
    std::string m_error;
    int64_t m_position = 0;
    int64_t m_size = 0;
    bool m_direct = false;  // writing straight into a non-regular target
    bool m_unnamed = false; // the temporary file has no name yet
    bool m_inPlace = false; // the unnamed file was linked as the target itself
    bool m_seekable = false;
    bool m_failed = false;
};
