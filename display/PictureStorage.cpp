/*
 * Keeps a picture either wholly in floats or as 8-bit levels with a float copy of the pieces drawn
 * over. In the second storage a flag for each piece says which copy holds its current value, and a
 * count of raised flags lets settling be skipped when nothing was drawn. Drawing raises flags
 * through at or liftAll, settling rounds the floats back and lowers them, and the readers choose a
 * copy piece by piece. A clear may stay pending in the compositor, so code that touches the levels
 * directly first finishes it or handles the pending colour itself.
 */
#include "display/PictureStorage.h"

#include <algorithm>
#include <cstring>

void PictureStorage::resize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    const bool sized = width > 0 && height > 0;
    // One factor is widened to size_t first, so the product is not computed in 32 bits. assign
    // also blackens the floats when the size stays the same.
    m_pixels.assign(sized ? static_cast<size_t>(width) * height * 3 : 0, 0.0f);
    if (m_kind == Kind::Composed)
    {
        m_composed.resize(sized ? width : 0, sized ? height : 0); // without the memory it stays empty
        // Rounds up so that a narrower last piece is counted: 100 columns give (100 + 31) / 32 = 4
        // pieces, the last one 4 columns wide.
        m_piecesPerRow = sized ? (width + kPieceColumns - 1) / kPieceColumns : 0;
        m_lifted.assign(sized ? static_cast<size_t>(height) * m_piecesPerRow : 0, 0);
        m_liftedCount = 0;
    }
}

// The compositor's own size is compared because its resize can leave it empty while m_width and
// m_height already hold the size asked for. Methods that test this first then leave such a picture
// alone.
bool PictureStorage::hasImage() const
{
    if (m_kind == Kind::Composed)
        return m_width > 0 && m_composed.width() == m_width && m_composed.height() == m_height && !m_pixels.empty() &&
               m_lifted.size() == static_cast<size_t>(m_height) * m_piecesPerRow;
    return !m_pixels.empty();
}

// The position is not checked, so it must lie inside the picture. The first touch of a piece fills
// all its floats, and later calls find the flag set and return what was drawn since. The pointer
// is good until resize reallocates the floats.
float* PictureStorage::at(int32_t x, int32_t y, int32_t& lifts)
{
    if (m_kind == Kind::Composed && !lifted(x, y))
    {
        liftPiece(y, x / kPieceColumns);
        ++lifts;
    }
    return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
}

float* PictureStorage::liftAll()
{
    finishClear();
    if (m_kind == Kind::Composed)
        for (int32_t y = 0; y < m_height; ++y) // graded in floats, as the rest drawn over it
            for (int32_t piece = 0; piece < m_piecesPerRow; ++piece)
                if (!lifted(piece * kPieceColumns, y))
                {
                    liftPiece(y, piece);
                    // Counted here because liftPiece does not count; without it settle would see a
                    // zero count and leave the floats out of the levels.
                    ++m_liftedCount;
                }
    return m_pixels.data();
}

void PictureStorage::shareWorkers(ParallelFor* workers)
{
    m_workers = workers;
    // One counter for each worker, so that none of them shares a count while rows are split. With
    // no workers the list is empty, and splitLiftingRows counts straight into m_liftedCount.
    m_workerLifts.assign(workers != nullptr ? static_cast<size_t>(workers->workerCount()) : 0, 0);
}

void PictureStorage::liftPiece(int32_t y, int32_t piece)
{
    // Levels under a pending clear are not yet the picture. When rows are split through
    // splitLiftingRows the clear is already done, so on a worker this returns at once.
    finishClear();
    // The last piece stops at the picture's edge: with 100 columns, piece 3 covers columns 96 to
    // 99.
    const int32_t first = piece * kPieceColumns, end = std::min(m_width, first + kPieceColumns);
    const uint8_t* levels = m_composed.pixels() + (static_cast<size_t>(y) * m_width + first) * 4;
    float* p = &m_pixels[(static_cast<size_t>(y) * m_width + first) * 3];
    const FrameCompositor::WordOrder order = m_composed.order();
    // Green is byte 1 in both word orders; only red and blue trade places. The floats are RGB
    // whatever the order.
    const int32_t byteOf[3] = {FrameCompositor::redByte(order), 1, FrameCompositor::blueByte(order)};
    for (int32_t x = 0; x < end - first; ++x)
        for (int k = 0; k < 3; ++k)
            p[x * 3 + k] = static_cast<float>(levels[x * 4 + byteOf[k]]) / 255.0f;
    // Each piece has a byte of its own, so workers on different rows never write the same flag.
    m_lifted[static_cast<size_t>(y) * m_piecesPerRow + piece] = 1;
}

void PictureStorage::settle()
{
    // The count stands for the flags here: a piece lifted but not counted would not be settled.
    if (m_kind != Kind::Composed || m_liftedCount == 0 || !hasImage())
        return;
    // The work is estimated as full pieces. By the threshold in splitRows, 511 lifted pieces
    // (16352 pixels) stay on this thread and 512 (16384) may be split.
    splitRows(0, m_height, static_cast<int64_t>(m_liftedCount) * kPieceColumns,
              [this](int32_t begin, int32_t end, int32_t) { settleRows(begin, end); });
    m_liftedCount = 0;
}

void PictureStorage::settleRows(int32_t yBegin, int32_t yEnd)
{
    for (int32_t y = yBegin; y < yEnd; ++y)
    {
        uint8_t* pieces = &m_lifted[static_cast<size_t>(y) * m_piecesPerRow];
        for (int32_t piece = 0; piece < m_piecesPerRow; ++piece)
            if (pieces[piece] != 0)
            {
                const int32_t first = piece * kPieceColumns;
                const int32_t count = std::min(kPieceColumns, m_width - first);
                m_composed.storeSpan(first, y, count, &m_pixels[(static_cast<size_t>(y) * m_width + first) * 3]);
                // From here the level is the value that counts; the next at on this piece lifts
                // the rounded level again, not the old floats.
                pieces[piece] = 0;
            }
    }
}

void PictureStorage::composeInto(uint32_t* words, FrameCompositor::WordOrder order)
{
    if (m_kind != Kind::Composed || !hasImage())
        return;
    settle(); // (a pending clear stays pending, for the new words)
    m_composed.composeInto(words, order);
}

// Settling comes first, then a clear still pending is filled in, so the caller gets an image whose
// levels are all real.
FrameCompositor* PictureStorage::compositor()
{
    FrameCompositor* image = compositorToCover();
    finishClear();
    return image;
}

FrameCompositor* PictureStorage::compositorToCover()
{
    if (m_kind != Kind::Composed || !hasImage())
        return nullptr;
    settle(); // the image is what has been drawn
    return &m_composed;
}

void PictureStorage::finishClear()
{
    if (m_kind != Kind::Composed || !m_composed.clearPending())
        return;
    // Rows are filled in parallel, and the clear is closed once, on the calling thread, after the
    // split has returned.
    splitRows(0, m_composed.height(), static_cast<int64_t>(m_composed.width()) * m_composed.height(),
              [this](int32_t rowBegin, int32_t rowEnd, int32_t) { m_composed.clearPendingRows(rowBegin, rowEnd); });
    m_composed.finishClear();
}

void PictureStorage::clear(const Vector3& colour)
{
    if (m_kind == Kind::Composed)
    {
        m_composed.clearLater(colour);
        // Lowering the flags is enough to discard what was drawn: the old floats stay in m_pixels
        // but are not read until a new lift overwrites them.
        std::fill(m_lifted.begin(), m_lifted.end(), 0);
        m_liftedCount = 0;
        return;
    }
    const float r = clamp01(colour.x), g = clamp01(colour.y), b = clamp01(colour.z);
    if (!hasImage())
        return;
    splitRows(0, m_height, static_cast<int64_t>(m_width) * m_height,
              [&](int32_t rowBegin, int32_t rowEnd, int32_t)
              {
                  const size_t end = static_cast<size_t>(rowEnd) * m_width * 3;
                  for (size_t i = static_cast<size_t>(rowBegin) * m_width * 3; i < end; i += 3)
                  {
                      m_pixels[i] = r;
                      m_pixels[i + 1] = g;
                      m_pixels[i + 2] = b;
                  }
              });
}

// The rectangle must lie inside the picture, as it is not clipped here. Float storage uses only
// keep and ignores the table; composed storage uses both, so they should describe the same
// darkening.
void PictureStorage::darken(int32_t left, int32_t top, int32_t right, int32_t bottom, float keep, const uint8_t* level)
{
    if (m_kind == Kind::Composed)
    {
        finishClear();
        // Pixels nothing was drawn over yet stay levels, each mapped through the table.
        const uint8_t* levels = m_composed.pixels();
        uint32_t* words = m_composed.words();
        splitRows(top, bottom, static_cast<int64_t>(right - left) * (bottom - top),
                  [&](int32_t rowBegin, int32_t rowEnd, int32_t)
                  {
                      for (int32_t y = rowBegin; y < rowEnd; ++y)
                          for (int32_t x = left; x < right;)
                          {
                              // Up to the end of the piece x is in, or of the rectangle.
                              const int32_t end = std::min(right, (x / kPieceColumns + 1) * kPieceColumns);
                              const size_t first = static_cast<size_t>(y) * m_width + x;
                              if (lifted(x, y))
                              {
                                  float* p = &m_pixels[first * 3];
                                  // The piece stays lifted, so its rounding waits for settle.
                                  for (int32_t k = 0; k < (end - x) * 3; ++k)
                                      p[k] = clamp01(p[k] * keep);
                              }
                              else
                              {
                                  for (size_t i = first; i < first + static_cast<size_t>(end - x); ++i)
                                  {
                                      const uint8_t* l = levels + i * 4;
                                      words[i] = FrameCompositor::wordOf(level[l[0]], level[l[1]], level[l[2]]);
                                  }
                              }
                              x = end;
                          }
                  });
        return;
    }
    splitRows(top, bottom, static_cast<int64_t>(right - left) * (bottom - top),
              [&](int32_t rowBegin, int32_t rowEnd, int32_t)
              {
                  for (int32_t y = rowBegin; y < rowEnd; ++y)
                  {
                      float* p = &m_pixels[(static_cast<size_t>(y) * m_width + left) * 3];
                      for (int32_t k = 0; k < (right - left) * 3; ++k)
                          p[k] = clamp01(p[k] * keep);
                  }
              });
}

Vector3 PictureStorage::pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !hasImage())
        return Vector3(0.0f, 0.0f, 0.0f);
    const size_t i = static_cast<size_t>(y) * m_width + x;
    if (m_kind == Kind::Composed && !lifted(x, y))
    {
        const uint32_t pending = m_composed.pendingClearWord();
        // A pending clear is read from its word, since a const read cannot fill the levels. Either
        // source is in the image's word order, so the same byte lookup serves both.
        const uint8_t* levels =
            m_composed.clearPending() ? reinterpret_cast<const uint8_t*>(&pending) : m_composed.pixels() + i * 4;
        const FrameCompositor::WordOrder order = m_composed.order();
        return Vector3(static_cast<float>(levels[FrameCompositor::redByte(order)]) / 255.0f,
                       static_cast<float>(levels[1]) / 255.0f,
                       static_cast<float>(levels[FrameCompositor::blueByte(order)]) / 255.0f);
    }
    const float* p = &m_pixels[i * 3];
    return Vector3(p[0], p[1], p[2]);
}

void PictureStorage::readRgb(uint8_t* rgb) const
{
    if (m_kind == Kind::Composed && m_composed.clearPending())
    {
        // Nothing drawn since the clear (drawing finishes it): every pixel its colour.
        const uint32_t word = FrameCompositor::redLowest(m_composed.pendingClearWord(), m_composed.order());
        for (size_t i = 0; i < static_cast<size_t>(m_width) * m_height; ++i)
            std::memcpy(rgb + i * 3, &word, 3);
        return;
    }
    if (m_kind == Kind::Composed)
    {
        const uint8_t* levels = m_composed.pixels();
        // Without an image the count is 0 and rgb is left untouched.
        const size_t count = hasImage() ? static_cast<size_t>(m_width) * m_height : 0;
        const FrameCompositor::WordOrder order = m_composed.order();
        const int32_t byteOf[3] = {FrameCompositor::redByte(order), 1, FrameCompositor::blueByte(order)};
        for (size_t i = 0; i < count; ++i)
        {
            // Turns the running index back into a position: with 100 columns, i = 250 is x = 50, y
            // = 2.
            const bool inFloats = lifted(static_cast<int32_t>(i % m_width), static_cast<int32_t>(i / m_width));
            for (int k = 0; k < 3; ++k)
                rgb[i * 3 + k] = inFloats ? FrameCompositor::toLevel(m_pixels[i * 3 + k]) : levels[i * 4 + byteOf[k]];
        }
        return;
    }
    for (size_t i = 0; i < m_pixels.size(); ++i)
        rgb[i] = FrameCompositor::toLevel(m_pixels[i]);
}

void PictureStorage::readRgba(uint8_t* rgba) const
{
    if (!hasImage())
        return;
    // Each run writes only its own rows of rgba and changes nothing in the picture, so the runs
    // need no locking.
    splitRows(
        0, m_height, static_cast<int64_t>(m_width) * m_height,
        [&](int32_t rowBegin, int32_t rowEnd, int32_t)
        {
            if (m_kind == Kind::Float)
            {
                const size_t first = static_cast<size_t>(rowBegin) * m_width;
                FrameCompositor::storeLevels(&m_pixels[first * 3], static_cast<size_t>(rowEnd - rowBegin) * m_width,
                                             rgba + first * 4);
                return;
            }
            if (m_composed.clearPending())
            {
                // Nothing drawn since the clear.
                const uint32_t word = FrameCompositor::redLowest(m_composed.pendingClearWord(), m_composed.order());
                for (size_t i = static_cast<size_t>(rowBegin) * m_width; i < static_cast<size_t>(rowEnd) * m_width; ++i)
                    std::memcpy(rgba + i * 4, &word, sizeof word);
                return;
            }
            const uint8_t* levels = m_composed.pixels();
            for (int32_t y = rowBegin; y < rowEnd; ++y)
                for (int32_t x = 0; x < m_width; x += kPieceColumns)
                {
                    const size_t first = static_cast<size_t>(y) * m_width + x;
                    const size_t count = static_cast<size_t>(std::min(kPieceColumns, m_width - x));
                    // Lifted pieces are rounded from their floats; the others are copied as they
                    // are when red is already lowest, or reordered word by word.
                    if (lifted(x, y))
                        FrameCompositor::storeLevels(&m_pixels[first * 3], count, rgba + first * 4);
                    else if (m_composed.order() == FrameCompositor::WordOrder::RedLowest)
                        std::copy(levels + first * 4, levels + (first + count) * 4, rgba + first * 4);
                    else
                        for (size_t i = first; i < first + count; ++i)
                        {
                            uint32_t word;
                            std::memcpy(&word, levels + i * 4, sizeof word);
                            word = FrameCompositor::redLowest(word, FrameCompositor::WordOrder::BlueLowest);
                            std::memcpy(rgba + i * 4, &word, sizeof word);
                        }
                }
        });
}
