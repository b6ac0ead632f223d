#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Assert.h"
#include "display/QuadCanvas.h"
#include "geometry/Vector3.h"

// The ray-traced part of a frame composed on the processor: gradient quads filled span by span
// into an 8-bit RGBA image (rows top first), with the same inclusive corners and colour blend
// as the CPU display, so that a presenter can show tens of thousands of quads as one texture.
// Quads are filled as they arrive, in the order they are drawn, so overlapping edges end as they
// would on screen. The image is allocated by resize and never during a frame.
static_assert(std::endian::native == std::endian::little, "pixels are stored as words, R lowest");

class FrameCompositor final : public QuadCanvas
{
public:
    // How a pixel's levels lie in its word: red lowest (R, G, B, A in memory, as OpenGL's RGBA
    // textures take them), or blue lowest (B, G, R, A: the window surfaces of most desktops).
    enum class WordOrder
    {
        RedLowest,
        BlueLowest
    };

    // Allocates the image for a width x height frame (nothing for an empty size); false when
    // the memory cannot be had.
    bool resize(int32_t width, int32_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Composes into these words (width x height, rows adjacent, in that order) instead of the
    // image's own until the next composeInto or resize; null: the own image again, red lowest.
    // The words are the caller's, kept valid meanwhile; what they hold is the picture's
    // content from then on (a frame starts with a clear).
    void composeInto(uint32_t* words, WordOrder order);
    WordOrder order() const { return m_order; }
    // Whether the picture is in words composeInto gave.
    bool composesElsewhere() const { return m_words != m_pixels.data(); }
    // (Neither while a clear is pending.)
    const uint8_t* pixels() const
    {
        QUORVINAL_ASSERT(!m_clearPending);
        return reinterpret_cast<const uint8_t*>(m_words);
    }
    // The image as words (in order()), for a pass that changes it in place (PictureGrade).
    uint32_t* words()
    {
        QUORVINAL_ASSERT(!m_clearPending);
        return m_words;
    }

    // Fills the whole image with a colour (clamped to 0..1) and forgets the quads.
    void clear(const Vector3& colour);
    void forgetQuads() { m_hasQuads = false; }
    // clear, left to whoever fills the image next: quads that cover every pixel leave nothing
    // to clear (finishClear), else clearPendingRows fills the rows they do not cover. Until then
    // the image's pixels are not to be read.
    void clearLater(const Vector3& colour);
    bool clearPending() const { return m_clearPending; }
    // The word every pixel is while the clear is pending.
    uint32_t pendingClearWord() const { return m_clearWord; }
    // Fills rows top .. bottom - 1 with the pending clear's colour; threads may fill disjoint
    // rows at once. Call finishClear once for them.
    void clearPendingRows(int32_t top, int32_t bottom);
    // Every row is cleared or covered by quads: the image is what was filled.
    void finishClear() { m_clearPending = false; }
    // Smooth-shaded quad over the pixels x .. x + w - 1, y .. y + h - 1 (clipped to the image),
    // corners in the order top-left, top-right, bottom-right, bottom-left.
    void fillGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft, const Vector3& topRight,
                          const Vector3& bottomRight, const Vector3& bottomLeft);
    // The part of the same quad in the clip, with the same bytes
    // fillGradientQuad gives there. Threads may fill disjoint rows at once; it does not count
    // as a quad for hasQuads (call markFilled once for them).
    void fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                              const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft,
                              const GradientQuad::Clip& clip) override;
    void markFilled() override { m_hasQuads = true; }
    // Pixels x .. x + count - 1 of row y from float RGB (3 a pixel), each channel as its level.
    void storeSpan(int32_t x, int32_t y, int32_t count, const float* rgb);
    // count pixels of float RGB (3 a pixel) as their levels in opaque words of that order
    // (4 bytes a pixel; red lowest: RGBA).
    static void storeLevels(const float* rgb, size_t count, uint8_t* rgba, WordOrder order = WordOrder::RedLowest);
    // Where a pixel's red, green and blue levels lie in its 4 bytes in this order.
    static int32_t redByte(WordOrder order) { return order == WordOrder::RedLowest ? 0 : 2; }
    static int32_t blueByte(WordOrder order) { return 2 - redByte(order); }
    // A word of that order as the word red lowest (R and B trade places, or not).
    static uint32_t redLowest(uint32_t word, WordOrder order)
    {
        return order == WordOrder::RedLowest ? word
                                             : (word & 0xFF00FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16;
    }

    // Whether a quad was filled since the last clear or markPresented.
    bool hasQuads() const { return m_hasQuads; }
    // The image has been shown; until the next quad there is nothing new to show.
    void markPresented() { m_hasQuads = false; }

    // A colour channel as the 8-bit level it is stored as: clamped to 0..1 (NaN as 0), times
    // 255 in single precision, rounded half away from zero (std::lround's result, without the
    // library call: the fraction of a product below 256 is exact).
    // A pixel's word from its levels, opaque.
    static uint32_t wordOf(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; }

    static uint8_t toLevel(float v)
    {
        // (levelOf in the compositor gives the same without branches, for vector code.)
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        const float p = v * 255.0f;
        const int32_t whole = static_cast<int32_t>(p);
        return static_cast<uint8_t>(whole + (p - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    // One word per pixel, R in the lowest byte: R, G, B, A in memory on this little-endian
    // machine.
    std::vector<uint32_t> m_pixels;
    uint32_t* m_words = nullptr; // the picture: m_pixels, or words composeInto gave
    WordOrder m_order = WordOrder::RedLowest;
    bool m_hasQuads = false;
    bool m_clearPending = false;
    uint32_t m_clearWord = 0; // the pending clear's colour
};
