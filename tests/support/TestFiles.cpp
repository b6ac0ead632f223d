/*
 * Supplies tests with file access, a child process for work under restricted rights, and generated
 * pictures and sound. The generators depend only on their arguments, so a test can build the same
 * data again to compare with. Pictures are RGBA rows without padding, and sound is interleaved
 * stereo.
 */
#include "tests/support/TestFiles.h"

#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles
{

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports data
    // that could not be flushed.
    return std::fclose(file) == 0 && ok;
}

// Runs work in a forked child and returns its string through a pipe. Changes that work makes to
// memory stay in the child, so the string is its only result.
std::string runInChild(const std::function<std::string()>& work, bool unprivileged, long fileSizeLimit)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    // Text still waiting in stdio buffers would otherwise be copied into the child and could come
    // out twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0)
    {
        close(fds[0]);
        std::string result;
        // The group goes first, because after setuid the process may no longer change it.
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            result = "cannot drop root";
        if (result.empty() && fileSizeLimit > 0)
        {
            // With the signal ignored, a write past the limit fails with an error instead of
            // killing the child.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                result = "cannot limit the file size";
        }
        if (result.empty())
            result = work();
        const ssize_t written = write(fds[1], result.data(), result.size());
        (void)written;
        close(fds[1]);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent.
        _exit(0);
    }
    // The read loop ends only when every write end is closed, including this one. Reading comes
    // before waitpid because a child blocked on a full pipe would never exit.
    close(fds[1]);
    std::string result;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died";
    return result;
}

std::vector<uint8_t> testFrame(int32_t width, int32_t height, int32_t index)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The square moves 5 pixels right per frame and wraps: at width 64, frame 10 gives 50 % 48 =
    // 2. The max avoids a remainder by zero in small pictures.
    const int32_t squareX = (index * 5) % std::max(width - 16, 1);
    const int32_t squareY = (index * 3) % std::max(height - 16, 1);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            const bool square = x >= squareX && x < squareX + 16 && y >= squareY && y < squareY + 16;
            p[0] = static_cast<uint8_t>(square ? 240 : 40 + (x * 160) / width);
            p[1] = static_cast<uint8_t>(square ? 230 : 30 + (y * 170) / height);
            p[2] = static_cast<uint8_t>(square ? 60 : (80 + index * 6) % 256);
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<uint8_t> noiseFrame(int32_t width, int32_t height, uint32_t seed)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Xorshift never leaves 0, and the added 1 lets seed 0 start from 1.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(state);
    }
    return pixels;
}

// Passing the running sample count as start makes successive blocks join without a jump. The right
// channel has 1.5 times the frequency.
std::vector<float> sine(int32_t rate, double hz, int64_t start, size_t frames, float amplitude)
{
    std::vector<float> samples(frames * 2);
    const double step = 2.0 * M_PI * hz / rate;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(start + static_cast<int64_t>(i));
        samples[2 * i] = amplitude * static_cast<float>(std::sin(step * t));
        samples[2 * i + 1] = amplitude * static_cast<float>(std::sin(1.5 * step * t));
    }
    return samples;
}

std::vector<float> sweep(int32_t rate, int64_t start, size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(start + static_cast<int64_t>(i)) / rate;
        // The frequency is the slope of the bracket, 300 + 1000 * t: 300 Hz at the start and 1300
        // Hz after one second.
        const double phase = 2.0 * M_PI * (300.0 * t + 500.0 * t * t);
        samples[2 * i] = 0.5f * static_cast<float>(std::sin(phase));
        samples[2 * i + 1] = 0.4f * static_cast<float>(std::sin(1.5 * phase));
    }
    return samples;
}

} // namespace testfiles
