/*
 * Keeps the per-band lists of blocks and points that tracing fills, and derives statistics from
 * them on demand. begin must run before a frame's bands are handed out, since it sizes the outer
 * lists that bandBlocks and bandPoints index unchecked. The counts walk the lists anew at each
 * call.
 */
#include "raytracer/FrameAnatomy.h"

#include <algorithm>

void FrameAnatomy::begin(int32_t bandCount, int32_t samplesPerPixel, int32_t width, int32_t height, int32_t firstBlock,
                         int32_t finestBlock)
{
    m_firstBlock = std::max(1, firstBlock);
    // At least 1, or the halving in deepest would stay at side 1 forever.
    m_finestBlock = std::max(1, finestBlock);
    // Grows only: after a frame with fewer bands, lists past m_bandCount keep old entries, so the
    // counts stop at m_bandCount.
    if (static_cast<int32_t>(m_blocks.size()) < bandCount)
    {
        m_blocks.resize(static_cast<size_t>(bandCount));
        m_points.resize(static_cast<size_t>(bandCount));
    }
    for (int32_t band = 0; band < bandCount; ++band)
    {
        m_blocks[static_cast<size_t>(band)].clear();
        m_points[static_cast<size_t>(band)].clear();
    }
    m_bandCount = bandCount;
    m_samplesPerPixel = samplesPerPixel;
    m_width = width;
    m_height = height;
    m_cameraRays = m_shadowRays = m_mirrorRays = 0;
}

int64_t FrameAnatomy::blockCount() const
{
    int64_t n = 0;
    for (int32_t band = 0; band < m_bandCount; ++band)
        n += static_cast<int64_t>(bandBlocks(band).size());
    return n;
}

int64_t FrameAnatomy::pointCount() const
{
    int64_t n = 0;
    for (int32_t band = 0; band < m_bandCount; ++band)
        n += static_cast<int64_t>(bandPoints(band).size());
    return n;
}

int32_t FrameAnatomy::sizeClass(const Block& block)
{
    // A block of one pixel spans corners x0 .. x0 + 1; its quad is drawn over both columns.
    const int32_t side = std::max(1, std::min(block.x1 - block.x0, block.y1 - block.y0));
    int32_t size = 0;
    // Side 5 gives class 2 (4 <= 5 < 8); sides of 128 and more share class 7.
    while (size + 1 < kSizeClasses && (2 << size) <= side)
        ++size;
    return size;
}

namespace
{

int32_t log2Floor(int32_t v)
{
    int32_t k = 0;
    while ((2 << k) <= v)
        ++k;
    return k;
}

} // namespace

int32_t FrameAnatomy::depth(const Block& block) const
{
    return std::max(0, log2Floor(m_firstBlock) - sizeClass(block));
}

int32_t FrameAnatomy::deepest() const
{
    // A block is cut while it is larger than the finest block: down to half of it or less.
    int32_t d = 0;
    // Rounds up to follow the larger half: 5, 3, 2, 1 is three cuts for a finest block of 1.
    for (int32_t side = m_firstBlock; side > m_finestBlock; side = (side + 1) / 2)
        ++d;
    return d;
}

void FrameAnatomy::countBySize(int64_t (&counts)[kSizeClasses]) const
{
    std::fill(counts, counts + kSizeClasses, 0);
    for (int32_t band = 0; band < m_bandCount; ++band)
        for (const Block& block : bandBlocks(band))
            ++counts[sizeClass(block)];
}
