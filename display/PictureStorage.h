#pragma once

#include <cstdint>
#include <vector>

#include "display/FrameCompositor.h"
#include "core/ParallelFor.h"
#include "geometry/Vector3.h"

// Where a processor display keeps its picture, in one of two storages. Float: RGB floats,
// clamped to 0..1 as they are stored, as a fixed-point framebuffer clamps each fragment.
// Composed: the FrameCompositor's 8-bit image; what is drawn over it is drawn in floats on the
// pieces of kPieceColumns columns of a row it touches (lifted from their levels), and settled
// back into levels, each channel rounded once, before the image is read as levels again.
// Large pieces of work on it are split by rows over shared workers.
class PictureStorage
{
public:
    enum class Kind
    {
        Float,
        Composed
    };

    explicit PictureStorage(Kind kind) : m_kind(kind) {}

    // A fragment's value as it is stored: NaN and anything not above 0 end as 0, as a
    // fixed-point framebuffer would not guarantee anything better.
    static float clamp01(float v)
    {
        if (!(v > 0.0f))
            return 0.0f;
        return v < 1.0f ? v : 1.0f;
    }

    Kind kind() const { return m_kind; }
    // A black picture of this size (0 x 0: none); without the memory there is none either.
    void resize(int32_t width, int32_t height);
    // Whether there is a picture of the size asked for.
    bool hasImage() const;
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // A pixel's colour, as floats that may be changed (its piece lifted when composed, counted).
    float* at(int32_t x, int32_t y) { return at(x, y, m_liftedCount); }
    // The same, adding the piece lifted, if any, to lifts (a worker's own count).
    float* at(int32_t x, int32_t y, int32_t& lifts);
    // Float storage: a pixel's floats (no piece to lift).
    float* floatAt(int32_t x, int32_t y) { return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3]; }
    // Every pixel's floats, row by row (Composed: every piece lifted first).
    float* liftAll();

    // Composed storage: the image, with what was drawn over it settled; null otherwise or
    // without a picture.
    FrameCompositor* compositor();
    // The same for quads that will cover every pixel: a clear may still be pending in it, which
    // they finish (FrameCompositor::clearLater).
    FrameCompositor* compositorToCover();
    // Composed storage: what was drawn over the image goes into its levels.
    void settle();
    // Composed storage: the picture in these words from now on, or in the image's own again
    // (null); what was drawn is settled first (FrameCompositor::composeInto).
    void composeInto(uint32_t* words, FrameCompositor::WordOrder order);

    // Every pixel this colour (clamped; Composed: in levels, lifted pieces forgotten, the
    // levels filled when first needed, and not at all where traced quads cover them).
    void clear(const Vector3& colour);
    // Black over columns left .. right - 1 of rows top .. bottom - 1 (inside the picture),
    // each float times keep (clamped), each level not lifted mapped through levels[256].
    void darken(int32_t left, int32_t top, int32_t right, int32_t bottom, float keep, const uint8_t* levels);

    // The colour stored at a pixel (black outside the picture).
    Vector3 pixel(int32_t x, int32_t y) const;
    // The picture as 8-bit RGB (width x height x 3 bytes, top row first), each channel rounded.
    void readRgb(uint8_t* rgb) const;
    // The picture as opaque 8-bit RGBA (width x height x 4 bytes), rounded as readRgb rounds.
    void readRgba(uint8_t* rgba) const;

    // The workers large pieces of work are split over (null: none).
    void shareWorkers(ParallelFor* workers);
    ParallelFor* workers() const { return m_workers; }
    // Runs rows(begin, end, worker) over rows first .. end - 1 in runs of a few, on the shared
    // workers when the work (pixels) is large enough, else on this thread (worker 0).
    template <typename Rows>
    void splitRows(int32_t first, int32_t end, int64_t pixels, Rows rows) const;
    // splitRows, each run given where to count the pieces it lifts (at(x, y, lifts)).
    template <typename Rows>
    void splitLiftingRows(int32_t first, int32_t end, int64_t pixels, Rows rows);

private:
    // Composed storage: whether the piece of pixel (x, y) is in the floats.
    bool lifted(int32_t x, int32_t y) const
    {
        return m_lifted[static_cast<size_t>(y) * m_piecesPerRow + x / kPieceColumns] != 0;
    }
    // Composed storage: piece `piece` of row y (its levels) into the floats (the caller counts it).
    void liftPiece(int32_t y, int32_t piece);
    // Composed storage: a pending clear done (split by rows), before the levels are used.
    void finishClear();
    // Composed storage: the lifted pieces of rows yBegin .. yEnd - 1 back into levels.
    void settleRows(int32_t yBegin, int32_t yEnd);

    static constexpr int32_t kPieceColumns = 32;
    Kind m_kind;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<float> m_pixels; // RGB, row by row, top row first (Composed: the lifted rows)
    FrameCompositor m_composed;  // the picture with Composed storage
    int32_t m_piecesPerRow = 0;
    std::vector<uint8_t> m_lifted; // Composed: whether each piece (row by row) is in m_pixels
    int32_t m_liftedCount = 0;
    ParallelFor* m_workers = nullptr; // shared by the tracing workers' owner; null: none
    // Pieces lifted by each worker while rows are split, added up afterwards.
    std::vector<int32_t> m_workerLifts;
};

template <typename Rows>
void PictureStorage::splitRows(int32_t first, int32_t end, int64_t pixels, Rows rows) const
{
    // Below this many pixels waking the workers costs about what they would save.
    constexpr int64_t kSplitPixels = 16384;
    const int32_t workers = m_workers != nullptr ? m_workers->workerCount() : 1;
    if (workers < 2 || pixels < kSplitPixels || end - first < 2)
    {
        rows(first, end, 0);
        return;
    }
    m_workers->forRows(first, end, rows);
}

template <typename Rows>
void PictureStorage::splitLiftingRows(int32_t first, int32_t end, int64_t pixels, Rows rows)
{
    finishClear(); // before the workers lift pieces
    std::fill(m_workerLifts.begin(), m_workerLifts.end(), 0);
    splitRows(first, end, pixels,
              [this, &rows](int32_t begin, int32_t stop, int32_t worker)
              { rows(begin, stop, m_workerLifts.empty() ? m_liftedCount : m_workerLifts[worker]); });
    for (int32_t lifts : m_workerLifts)
        m_liftedCount += lifts;
}
