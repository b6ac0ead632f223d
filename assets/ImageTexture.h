#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/Texture.h"
#include "geometry/Vector3.h"

// A texture whose texels come from an uncompressed 24- or 32-bit TGA asset. Coordinates are in
// texel units; the image repeats every width() texels in u and height() in v, without filtering.
class ImageTexture : public Texture
{
public:
    ImageTexture() = default;

    ImageTexture(const ImageTexture&) = delete;
    ImageTexture& operator=(const ImageTexture&) = delete;

    // Loads the named TGA asset: 1 on success, 0 on failure (no pixels then; the sizes may
    // already hold the header's values). An earlier image is dropped first.
    int loadTGA(const char* name);
    // An image made in memory instead (width * height texels, as pixels() gives them).
    void setImage(int32_t width, int32_t height, std::vector<uint32_t> texels);

    // Texels row by row in the order the file stores them; each holds the bytes R, G, B, A in
    // memory order (A = 0 for 24-bit images). Null until an image is loaded.
    const uint32_t* pixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

    // The texel nearest to (|u|, |v|), rounding halves to even, wrapped into the image; with
    // bilinear sampling on, the four texels around (|u|, |v|) blended by their nearness. Without
    // an image every sample gives texel value 0 (black); the first one shows an "EXCEPTION"
    // message, so a texture that failed to load is reported once, not for every sample.
    void sample(float u, float v, Vector3& out) const override;
    // True once an image is loaded: sampling only reads it then (without one, the first
    // sample shows a message).
    void setBilinear(bool on) override { m_bilinear = on; }
    bool sampledFromAnyThread() const override { return !m_pixels.empty() && width() != 0 && height() != 0; }
    // Nearest or Bilinear once an image is loaded; PerSample without one (its first sample
    // reports it).
    Sampling sampling() const override;

    // |coordinate| rounded to the nearest integer (halves to even), modulo period (> 0).
    static uint32_t wrapTexel(float coordinate, uint32_t period);

    // Copies of the image low-pass filtered for being seen from afar, so that a texture with
    // more texels than the pixels it covers does not alias into moire: level k holds every
    // texel's mean over the square of 2^k + 1 texels round it (the image repeated), at the
    // image's own size, so coordinates stay in texels. Level 0 is the image itself.
    static constexpr int32_t kFilterLevels = 5;
    // Makes levels 1 .. kFilterLevels - 1 from the loaded image, once (false without an image).
    bool makeFilteredLevels();
    // Samples from this level from now on (clamped to the levels made; 0 without any). Set
    // between frames only: the packet tracer reads the level's texels through sampling().
    void setFilterLevel(int32_t level);
    int32_t filterLevel() const { return m_level; }
    // The level for a texture seen at texelsPerPixel texels across a pixel: none up to one
    // texel a pixel, then one more for every doubling.
    static int32_t levelFor(float texelsPerPixel);

private:
    void reportEmptySample(float u, float v) const;

    // The texels around (|u|, |v|) blended; false where the coordinates are too large to blend.
    bool sampleBilinear(float u, float v, Vector3& out) const;

    // The texels sampled: the image, or one of its filtered levels.
    const uint32_t* texels() const { return m_level == 0 ? m_pixels.data() : m_filtered[m_level - 1].data(); }

    std::vector<uint32_t> m_pixels;
    mutable std::atomic<bool> m_reported{false};
    bool m_bilinear = false;
    std::vector<std::vector<uint32_t>> m_filtered; // levels 1 .. kFilterLevels - 1, once made
    int32_t m_level = 0;
};
