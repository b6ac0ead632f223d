#pragma once

#include <cstdint>
#include <vector>

// The remastered look's finish of a traced picture, in one pass over it: a light bloom around
// its bright spots, a tone curve whose shoulder rolls highlights off softly instead of clipping
// them, and a gentle vignette. Works on float RGB (0..1, the CPU display's picture) and on 8-bit
// RGBA words (the composed image a window shows); its working images are allocated by resize,
// never during a frame.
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

    // Allocates the working images for a width x height picture; false when the memory cannot
    // be had (apply then leaves pictures as they are).
    bool resize(int32_t width, int32_t height);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // Grades a float RGB picture (3 floats a pixel, rows top first) of the resized size in place.
    void apply(float* rgb);
    // Grades an 8-bit RGBA picture (one word a pixel, R lowest) of the resized size in place.
    void apply(uint32_t* rgba);

    // The tone curve: the identity up to kKnee, then a quadratic shoulder that meets white at
    // kWhitePoint with a level slope; monotonic, 0 stays 0, nothing below kWhitePoint reaches 1.
    static float toneCurve(float level);

private:
    // Bloom, tone curve and vignette over m_work's counterpart `rgb` (floats, 3 a pixel).
    void grade(float* rgb);
    void blurBloom();
    // One box blur of the bloom image from `from` into `to`, along rows (stride 1, length the
    // width) or columns (stride the width, length the height).
    void boxBlur(const float* from, float* to, int32_t stride, int32_t length) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bloomWidth = 0; // the bloom is made at a quarter of the size each way
    int32_t m_bloomHeight = 0;
    std::vector<float> m_work;      // the 8-bit picture as floats, while it is graded
    std::vector<float> m_bloom;     // bright spill, RGB at bloom size
    std::vector<float> m_bloomPass; // the blur's intermediate
    std::vector<float> m_vignetteX; // each column's and each row's share of the squared distance
    std::vector<float> m_vignetteY; // from the centre (corners sum to 1)
};
