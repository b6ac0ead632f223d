#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the renderer did to make its last frame, kept for showing it: every finished block of
// the adaptive subdivision and every point it traced, band by band in the order the bands were
// made (so the same for any number of workers), and the rays it sent by kind. Coordinates are
// the traced picture's: n times the shown picture's each way for n x n samples per pixel
// (samplesPerPixel). Kept only while asked for (FrameRenderer::keepAnatomy); its lists keep
// their storage from frame to frame.
class FrameAnatomy
{
public:
    // A finished block, corner (x0, y0) to corner (x1, y1), both included: the quad it became
    // covers x0 .. x1 and y0 .. y1.
    struct Block
    {
        int32_t x0, y0, x1, y1;
        bool operator==(const Block& other) const
        {
            return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
        }
    };
    // A traced sample point: pixel corner (x, y), 0 .. width and 0 .. height.
    struct Point
    {
        int32_t x, y;
    };
    // Block sides counted apart: 1, 2, 4, ... up to 2^(kSizeClasses - 1) pixels and more.
    static constexpr int32_t kSizeClasses = 8;

    // A new frame of bandCount bands, with first-level blocks of firstBlock samples a side cut
    // down to finestBlock at the most; forgets the last frame's blocks and points.
    void begin(int32_t bandCount, int32_t samplesPerPixel, int32_t width, int32_t height, int32_t firstBlock,
               int32_t finestBlock);
    std::vector<Block>& bandBlocks(int32_t band) { return m_blocks[static_cast<size_t>(band)]; }
    std::vector<Point>& bandPoints(int32_t band) { return m_points[static_cast<size_t>(band)]; }
    void setRays(int64_t camera, int64_t shadow, int64_t mirror)
    {
        m_cameraRays = camera;
        m_shadowRays = shadow;
        m_mirrorRays = mirror;
    }

    int32_t bandCount() const { return m_bandCount; }
    const std::vector<Block>& bandBlocks(int32_t band) const { return m_blocks[static_cast<size_t>(band)]; }
    const std::vector<Point>& bandPoints(int32_t band) const { return m_points[static_cast<size_t>(band)]; }
    int32_t samplesPerPixel() const { return m_samplesPerPixel; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t firstBlock() const { return m_firstBlock; }
    int32_t finestBlock() const { return m_finestBlock; }
    // How many times a block was cut from its first-level block (0 for one that was not), and
    // the most a block of this frame could be.
    int32_t depth(const Block& block) const;
    int32_t deepest() const;
    int64_t blockCount() const;
    int64_t pointCount() const;
    // The size class of a block: its shorter side's quad span in pixels of the traced picture,
    // rounded down to a power of two, as its index (1 px: 0, 2 px: 1, 4 px: 2, ...).
    static int32_t sizeClass(const Block& block);
    // Blocks per size class, into counts.
    void countBySize(int64_t (&counts)[kSizeClasses]) const;
    int64_t cameraRays() const { return m_cameraRays; }
    int64_t shadowRays() const { return m_shadowRays; }
    int64_t mirrorRays() const { return m_mirrorRays; }

private:
    std::vector<std::vector<Block>> m_blocks;
    std::vector<std::vector<Point>> m_points;
    int32_t m_bandCount = 0;
    int32_t m_samplesPerPixel = 1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_firstBlock = 1;
    int32_t m_finestBlock = 1;
    int64_t m_cameraRays = 0;
    int64_t m_shadowRays = 0;
    int64_t m_mirrorRays = 0;
};
