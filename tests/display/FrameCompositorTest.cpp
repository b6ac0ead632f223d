#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "display/FrameCompositor.h"
#include "display/GradientQuad.h"
#include "display/ImageDisplay.h"
#include "tests/support/EveryInstructionSet.h"

namespace
{

// The same quads drawn by the CPU display and composed: every channel within one level.
TEST(FrameCompositor, QuadsComposeWithinOneLevelOfTheCpuDisplay)
{
    constexpr int32_t kWidth = 97; // not a multiple of any block size
    constexpr int32_t kHeight = 61;
    ImageDisplay cpu;
    cpu.configure(kWidth, kHeight, 0.8f, 32, false);
    FrameCompositor composed;
    ASSERT_TRUE(composed.resize(kWidth, kHeight));
    const Vector3 background(0.1f, 0.2f, 0.3f);
    cpu.clear(background);
    composed.clear(background);

    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(-6, 100);
    std::uniform_int_distribution<int> side(1, 9);
    std::uniform_real_distribution<float> channel(-0.2f, 1.3f); // colours are never clamped before drawing
    auto colour = [&]()
    {
        return Vector3(channel(random), channel(random), channel(random));
    };
    for (int q = 0; q < 3000; ++q)
    {
        const int32_t x = position(random), y = position(random), w = side(random), h = side(random);
        const Vector3 c[4] = {colour(), colour(), colour(), colour()};
        // Some blocks are flat, as most of a frame is.
        const bool flat = q % 3 == 0;
        cpu.drawGradientQuad(x, y, w, h, &c[0], flat ? &c[0] : &c[1], flat ? &c[0] : &c[2], flat ? &c[0] : &c[3]);
        composed.fillGradientQuad(x, y, w, h, c[0], flat ? c[0] : c[1], flat ? c[0] : c[2], flat ? c[0] : c[3]);
    }
    EXPECT_TRUE(composed.hasQuads());

    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    cpu.readRgb(rgb.data());
    int worst = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i)
    {
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(rgb[i * 3 + k]) - int(composed.pixels()[i * 4 + k])));
        EXPECT_EQ(composed.pixels()[i * 4 + 3], 255);
    }
    EXPECT_LE(worst, 1);
}

TEST(FrameCompositor, ClearAndEdgeCases)
{
    FrameCompositor composed;
    ASSERT_TRUE(composed.resize(4, 3));
    composed.clear(Vector3(2.0f, -1.0f, NAN));
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(composed.pixels()[i * 4 + 0], 255);
        EXPECT_EQ(composed.pixels()[i * 4 + 1], 0);
        EXPECT_EQ(composed.pixels()[i * 4 + 2], 0);
    }
    EXPECT_FALSE(composed.hasQuads());
    // Empty and wholly outside quads change nothing; a corner pixel quad sets one pixel.
    const Vector3 white(1.0f, 1.0f, 1.0f);
    composed.fillGradientQuad(1, 1, 0, 2, white, white, white, white);
    composed.fillGradientQuad(10, 10, 3, 3, white, white, white, white);
    composed.fillGradientQuad(-3, -3, 3, 3, white, white, white, white);
    EXPECT_EQ(composed.pixels()[1], 0);
    composed.fillGradientQuad(3, 2, 1, 1, white, white, white, white);
    EXPECT_EQ(composed.pixels()[(2 * 4 + 3) * 4 + 1], 255);
    EXPECT_EQ(composed.pixels()[(2 * 4 + 2) * 4 + 1], 0);
    composed.markPresented();
    EXPECT_FALSE(composed.hasQuads());
    EXPECT_TRUE(composed.resize(0, 0));
    EXPECT_EQ(composed.width(), 0);
}

} // namespace

// Every byte is the straightforward scalar arithmetic's: per row the left and right colours
// between the corners, per pixel the blend between them (none where they are equal), each
// channel rounded to its level;
// quads wide enough for vector lanes, colours out of range, infinite and NaN included, whole or
// clipped (blocks of 1, 2 and 4 pixels a side as the renderer fills them, without the right
// column and bottom row, and arbitrary clips).
static void checkSpansAreTheScalarArithmetic()
{
    constexpr int32_t kWidth = 131;
    constexpr int32_t kHeight = 47;
    FrameCompositor composed;
    ASSERT_TRUE(composed.resize(kWidth, kHeight));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> position(-20, 120);
    std::uniform_int_distribution<int> side(1, 40);
    std::uniform_real_distribution<float> channel(-0.3f, 1.4f);
    std::uniform_int_distribution<int> special(0, 40);
    auto value = [&]()
    {
        switch (special(random))
        {
        case 0:
            return std::nanf("");
        case 1:
            return INFINITY;
        case 2:
            return -INFINITY;
        default:
            return channel(random);
        }
    };
    for (int q = 0; q < 2400; ++q)
    {
        composed.clear(Vector3(0.5f, 0.5f, 0.5f));
        std::vector<uint8_t> expected(composed.pixels(), composed.pixels() + kWidth * kHeight * 4);
        // Every third quad is one of the finest blocks: one colour, at most three pixels a side
        // (or of one colour, as the renderer's blocks).
        const bool finest = q % 3 == 0;
        // Every fourth is a block as the renderer fills it, 1, 2 or 4 pixels a side.
        const bool rendererBlock = q % 4 == 1;
        const int32_t blockSide = 1 << (side(random) % 3);
        const int32_t x = position(random), y = position(random);
        const int32_t w = rendererBlock ? blockSide + 1 : (finest ? 1 + side(random) % 3 : side(random));
        const int32_t h = rendererBlock ? blockSide + 1 : (finest ? 1 + side(random) % 3 : side(random));
        GradientQuad::Clip clip{0, 0, kWidth, kHeight};
        if (rendererBlock)
            clip = GradientQuad::Clip{x, y, x + blockSide, y + blockSide};
        else if (q % 4 == 2)
            clip = GradientQuad::Clip{x + position(random) % 4, y + position(random) % 4, x + side(random) % 8,
                                      y + side(random) % 8};
        Vector3 c[4] = {Vector3(value(), value(), value()), Vector3(value(), value(), value()),
                        Vector3(value(), value(), value()), Vector3(value(), value(), value())};
        if (finest)
            c[1] = c[2] = c[3] = c[0];
        if (q % 4 == 0)
            composed.fillGradientQuad(x, y, w, h, c[0], c[1], c[2], c[3]);
        else
            composed.fillGradientQuadRows(x, y, w, h, c[0], c[1], c[2], c[3], clip);
        const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
        const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
        for (int32_t j = 0; j < h; ++j)
        {
            const float t = static_cast<float>(j) * sy;
            const Vector3 left = c[0].scaled(1.0f - t).plus(c[3].scaled(t));
            const Vector3 right = c[1].scaled(1.0f - t).plus(c[2].scaled(t));
            for (int32_t i = 0; i < w; ++i)
            {
                if (x + i < 0 || x + i >= kWidth || y + j < 0 || y + j >= kHeight || x + i < clip.left ||
                    x + i >= clip.right || y + j < clip.top || y + j >= clip.bottom)
                    continue;
                // A span whose ends are equal is one colour (even where infinity times a zero
                // weight would have made a NaN).
                const float s = static_cast<float>(i) * sx;
                const bool flat = left.x == right.x && left.y == right.y && left.z == right.z;
                const Vector3 p = flat ? left : left.scaled(1.0f - s).plus(right.scaled(s));
                uint8_t* e = &expected[(static_cast<size_t>(y + j) * kWidth + x + i) * 4];
                e[0] = FrameCompositor::toLevel(p.x);
                e[1] = FrameCompositor::toLevel(p.y);
                e[2] = FrameCompositor::toLevel(p.z);
            }
        }
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), composed.pixels()))
            << "quad " << q << " " << x << "," << y << " " << w << "x" << h << " " << c[0].x << " " << c[0].y << " "
            << c[0].z << " " << c[1].x;
    }
}

TEST(FrameCompositor, SpansAreTheScalarArithmeticByteForByteOnEveryInstructionSet)
{
    onEveryInstructionSet(&checkSpansAreTheScalarArithmetic);
}

// The 8-bit level is std::lround of the clamped channel times 255: checked on a spread of every
// float between 0 and 1, on the floats around every rounding boundary, and on the special values.
TEST(FrameCompositor, LevelsAreTheRoundedProducts)
{
    auto reference = [](float v) -> int
    {
        if (!(v > 0.0f))
            return 0;
        return static_cast<int>(std::lround(std::min(v, 1.0f) * 255.0f));
    };
    int checked = 0;
    for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 61)
    {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(FrameCompositor::toLevel(v), reference(v)) << v;
        ++checked;
    }
    for (int k = 0; k < 255; ++k)
    {
        float v = (static_cast<float>(k) + 0.5f) / 255.0f;
        for (int i = 0; i < 64; ++i)
            v = std::nextafter(v, 0.0f);
        for (int i = 0; i < 128; ++i, v = std::nextafter(v, 1.0f))
        {
            ASSERT_EQ(FrameCompositor::toLevel(v), reference(v)) << v;
            ++checked;
        }
    }
    EXPECT_GT(checked, 16000000);
    EXPECT_EQ(FrameCompositor::toLevel(std::nanf("")), 0);
    EXPECT_EQ(FrameCompositor::toLevel(-0.0f), 0);
    EXPECT_EQ(FrameCompositor::toLevel(2.0f), 255);
    EXPECT_EQ(FrameCompositor::toLevel(INFINITY), 255);
}

// Composed into words of its own (a window surface's) blue lowest, the picture is the red-lowest
// one with red and blue trading places, word for word: the clear, the renderer's blocks, spans,
// settled floats; and back in its own image, red lowest again.
TEST(FrameCompositor, ComposedIntoWordsBlueLowestIsTheSamePictureWithRedAndBlueSwapped)
{
    constexpr int32_t kWidth = 53, kHeight = 29;
    FrameCompositor own, elsewhere;
    ASSERT_TRUE(own.resize(kWidth, kHeight));
    ASSERT_TRUE(elsewhere.resize(kWidth, kHeight));
    std::vector<uint32_t> surface(size_t{kWidth} * kHeight, 0x12345678u);
    elsewhere.composeInto(surface.data(), FrameCompositor::WordOrder::BlueLowest);
    EXPECT_TRUE(elsewhere.composesElsewhere());
    std::mt19937 random(5);
    std::uniform_real_distribution<float> channel(-0.2f, 1.2f);
    const float floats[9] = {0.1f, 0.5f, 0.9f, 1.0f, 0.0f, 0.25f, 0.7f, 0.3f, 0.2f};
    for (FrameCompositor* c : {&own, &elsewhere})
    {
        random.seed(5);
        c->clear(Vector3(0.2f, 0.4f, 0.6f));
        for (int q = 0; q < 300; ++q)
        {
            const int32_t side = 1 << (q % 4), x = static_cast<int32_t>(random() % kWidth),
                          y = static_cast<int32_t>(random() % kHeight);
            Vector3 corner[4];
            for (Vector3& v : corner)
                v = Vector3(channel(random), channel(random), channel(random));
            c->fillGradientQuadRows(x, y, side + 1, side + 1, corner[0], corner[1], corner[2], corner[3],
                                    GradientQuad::Clip{x, y, x + side, y + side});
            c->fillGradientQuad(x, y, 7 + q % 5, 3, corner[0], corner[1], corner[2], corner[3]);
        }
        c->storeSpan(2, 3, 3, floats);
    }
    for (size_t i = 0; i < surface.size(); ++i)
        ASSERT_EQ(FrameCompositor::redLowest(surface[i], FrameCompositor::WordOrder::BlueLowest), own.words()[i]) << i;
    elsewhere.composeInto(nullptr, FrameCompositor::WordOrder::BlueLowest);
    EXPECT_FALSE(elsewhere.composesElsewhere());
    EXPECT_EQ(elsewhere.order(), FrameCompositor::WordOrder::RedLowest);
}
