#pragma once

#include <cstdint>
#include <vector>

class ParallelFor;

// The remastered look's finish of a traced picture: a light bloom around its bright spots, a
// tone curve whose shoulder rolls highlights off softly instead of clipping them, and a gentle
// vignette. Works on float RGB (0..1, the CPU display's picture) and on 8-bit RGBA words (the
// composed image a window shows), on vector lanes and split by rows over the workers it is
// lent; every pixel gets the same result whatever the workers. Its working images are
// allocated by resize, never during a frame.
class PictureGrade
{
public:
    // Where the shoulder begins: levels below it pass unchanged.
    static constexpr float kKnee = 0.7f;
    // The level the shoulder reaches white at (2 - kKnee keeps the curve's slope continuous).
    static constexpr float kWhitePoint = 2.0f - kKnee;
    // Levels above this spill into the bloom, which adds this share of the spill back.
    static constexpr float kBloomThreshold = 0.75f;
    static constexpr float kBloomStrength = 0.6f;
    // Darkening in the picture's corners (0: none).
    static constexpr float kVignette = 0.22f;

    // Allocates the working images for a width x height picture graded by up to `workers`
    // workers at once; false when the memory cannot be had (apply then leaves pictures as they
    // are).
    bool resize(int32_t width, int32_t height, int32_t workers = 1);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t workers() const { return m_workers; }

    // Grades a float RGB picture (3 floats a pixel, rows top first) of the resized size in
    // place, split over `workers` when given (at most workers() of them).
    void apply(float* rgb, ParallelFor* workers = nullptr);
    // Grades an 8-bit RGBA picture (one word a pixel, R lowest) of the resized size in place,
    // each channel rounded to its level once; alpha is kept.
    void apply(uint32_t* rgba, ParallelFor* workers = nullptr);

    // The tone curve: the identity up to kKnee, then a quadratic shoulder that meets white at
    // kWhitePoint with a level slope; monotonic, 0 stays 0, nothing below kWhitePoint reaches 1.
    static float toneCurve(float level);

    // Where each column of the picture takes its bloom from: the first lane of its two bloom
    // pixels (4 lanes a pixel) and their weights.
    struct ColumnTaps
    {
        std::vector<int32_t> first, second;
        std::vector<float> firstWeight, secondWeight;
    };

private:
    // The grade of a picture whose rows are `channels` lanes a pixel, read and written by
    // spillRow(y, accumulator, first) and finishRow(y, bloom, vignetteY).
    template <typename Spill, typename Finish>
    void grade(ParallelFor* workers, int32_t channels, Spill spillRow, Finish finishRow);
    template <typename Rows>
    void forRows(ParallelFor* workers, int32_t end, Rows rows) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_workers = 1;
    int32_t m_bloomWidth = 0; // the bloom is made at a quarter of the size each way
    int32_t m_bloomHeight = 0;
    std::vector<float> m_bloom;     // bright spill at bloom size, 4 lanes a pixel (RGB, 0)
    std::vector<float> m_bloomPass; // the blur's intermediate
    // Each worker's rows: a bloom row's sum of picture rows, or a picture row's bloom (4
    // lanes a pixel), then the bloom between two bloom rows.
    std::vector<float> m_rows;
    ColumnTaps m_columns;
    std::vector<float> m_rgbVignette;  // each lane's column share of the vignette, float RGB rows
    std::vector<float> m_wordVignette; // the same for RGBA word rows
    std::vector<float> m_vignetteY;    // each row's share
};
