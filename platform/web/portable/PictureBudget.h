#pragma once

#include <cstdint>

// Whether a picture size fits the memory the page has left, decided before anything of that
// size is made: the page's heap is fixed (shared with the worklet and the presenter, it cannot
// grow), and running out of it halfway through would end the demo with nothing said. The cost
// of a size is what the display, the renderer's sample grid, the frame handed to the page and
// the fonts take per pixel, plus what the run takes whatever the size.
class PictureBudget
{
public:
    // Bytes a picture of one pixel costs: 31.4 measured from 640x480 to 3840x2160 once the
    // world is built (the picture's floats and levels, the sample grid, the text's rows), 4 for
    // the frame handed to the page, and a third more for room.
    static constexpr int64_t kBytesPerPixel = 48;
    // Bytes a run takes whatever its size (the tracing workers' stacks, the scenes, the music).
    static constexpr int64_t kFixedBytes = 96ll << 20;

    explicit PictureBudget(int64_t freeBytes) : m_freeBytes(freeBytes) {}

    static int64_t cost(int32_t width, int32_t height);
    bool fits(int32_t width, int32_t height) const;
    // The largest size with the same shape as width x height that fits (each side a multiple of
    // 16 that keeps the shape within a pixel where it can), or 0 x 0 when none does.
    void largestLike(int32_t width, int32_t height, int32_t& fitWidth, int32_t& fitHeight) const;
    int64_t freeBytes() const { return m_freeBytes; }

private:
    int64_t m_freeBytes;
};
