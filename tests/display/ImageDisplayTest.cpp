/*
 * Draws into ImageDisplay and checks the picture by reading it back, as floats through pixel and
 * as bytes through readRgb and readRgba. The first tests share a fixture holding an 8 by 6 picture
 * and compare pixels with values worked out by hand. The later ones draw one scene twice in ways
 * that must agree: float against composed storage, whole quads against bands, one thread against
 * lent workers, a pending clear against one already done. Both sides get the same calls in the
 * same order, configure first, since later drawing covers or blends with what is there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "display/ImageDisplay.h"
#include "tests/support/ReversedWorkers.h"

namespace
{

// GoogleTest builds a new fixture for each test, so the quad counts and texture ids start afresh.
// That is why tests can expect the first upload to return 1 and the counts to match just their own
// draws.
class ImageDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests repeat 8 and 6 as plain numbers in loop bounds, clipping cases and byte
        // offsets, so another size here means changing those too.
        d.configure(8, 6, 0.8f, 32, false);
        d.createWindow();
    }
    // Compares one pixel with a small tolerance. The checks are EXPECTs, so a wrong pixel reports
    // each channel that is off, and the coordinates are printed because a failure is reported
    // inside this helper and not at the caller's line.
    void expectPixel(int32_t x, int32_t y, float r, float g, float b, float tol = 1e-6f)
    {
        const Vector3 p = d.pixel(x, y);
        EXPECT_NEAR(p.x, r, tol) << x << "," << y;
        EXPECT_NEAR(p.y, g, tol) << x << "," << y;
        EXPECT_NEAR(p.z, b, tol) << x << "," << y;
    }
    ImageDisplay d;
};

// Named objects because the draw calls take their colours by address.
const Vector3 kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kWhite(1, 1, 1), kBlack(0, 0, 0);

} // namespace

TEST_F(ImageDisplayTest, StartsBlackAndClearFillsEveryPixel)
{
    expectPixel(0, 0, 0, 0, 0);
    // The blue of 2.0 is above the displayable range and must read back as 1.0, which shows that
    // pixel returns clamped colours.
    d.clear(Vector3(0.25f, 0.5f, 2.0f));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            expectPixel(x, y, 0.25f, 0.5f, 1.0f);
}

TEST_F(ImageDisplayTest, TwoByTwoGradientQuadCoversExactlyItsFourCornerPixels)
{
    // The corners run round the quad: top left, top right, bottom right, bottom left. Swapping the
    // last two would exchange blue and white in the lower row. With two pixels a side nothing is
    // interpolated, as each pixel is a corner.
    d.drawGradientQuad(3, 2, 2, 2, &kRed, &kGreen, &kBlue, &kWhite);
    expectPixel(3, 2, 1, 0, 0);
    expectPixel(4, 2, 0, 1, 0);
    expectPixel(4, 3, 0, 0, 1);
    expectPixel(3, 3, 1, 1, 1);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (x < 3 || x > 4 || y < 2 || y > 3)
                expectPixel(x, y, 0, 0, 0);
    EXPECT_EQ(d.quadCount(), 1);
    EXPECT_EQ(d.gradientQuadCount(), 1);
}

TEST_F(ImageDisplayTest, GradientInterpolatesBeforeClampingAndLaterQuadsCoverEarlierOnes)
{
    // Corners far above 1 still blend: the middle of a 3-wide quad from 2 to 0 is 1.
    const Vector3 bright(2.0f, 0.0f, 0.5f);
    // The middle pixel has weight one half, so red is 2.0 x 0.5 = 1.0. Clamping the corner to 1.0
    // first would give 0.5 instead.
    d.drawGradientQuad(0, 0, 3, 1, &bright, &kBlack, &kBlack, &bright);
    expectPixel(0, 0, 1.0f, 0, 0.5f);
    expectPixel(1, 0, 1.0f, 0, 0.25f);
    expectPixel(2, 0, 0, 0, 0);
    // Across and down: bilinear in the four corners.
    d.drawGradientQuad(0, 1, 3, 3, &kRed, &kGreen, &kBlue, &kBlack);
    // The centre of a 3 by 3 quad weighs each corner by a quarter, so red, green, blue and black
    // give 0.25 in each channel. The middle of the right edge is half green and half blue.
    expectPixel(1, 2, 0.25f, 0.25f, 0.25f);
    expectPixel(2, 2, 0.0f, 0.5f, 0.5f);
    // Drawn over.
    d.drawGradientQuad(1, 1, 2, 2, &kWhite, &kWhite, &kWhite, &kWhite);
    expectPixel(1, 2, 1, 1, 1);
    // This pixel lies just left of the white quad and keeps the earlier gradient, halfway between
    // red at the top left and black at the bottom left.
    expectPixel(0, 2, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(d.quadCount(), 3);
}

TEST_F(ImageDisplayTest, QuadsPartlyOutsideAreClipped)
{
    // Columns and rows -2 to 1 are asked for and 0 to 1 are visible, so (1,1) is the last green
    // pixel and (2,2) must stay black. The blue quad likewise keeps just columns 6 and 7 of rows 4
    // and 5.
    d.drawGradientQuad(-2, -2, 4, 4, &kGreen, &kGreen, &kGreen, &kGreen);
    d.drawGradientQuad(6, 4, 10, 10, &kBlue, &kBlue, &kBlue, &kBlue);
    d.drawGradientQuad(3, 3, 0, 5, &kRed, &kRed, &kRed, &kRed); // empty
    expectPixel(0, 0, 0, 1, 0);
    expectPixel(1, 1, 0, 1, 0);
    expectPixel(2, 2, 0, 0, 0);
    expectPixel(7, 5, 0, 0, 1);
    expectPixel(3, 3, 0, 0, 0);
}

TEST_F(ImageDisplayTest, TexturesGetIdsFromOneAndSampleLinearlyWithWrap)
{
    // One row of four texels with red 0, 85, 170, 255.
    const uint8_t texels[16] = {0, 0, 0, 255, 85, 0, 0, 255, 170, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(d.uploadTexture(4, 1, texels), 1);
    // Uploading the same texels again makes a second texture with the next id; equal contents are
    // not merged.
    EXPECT_EQ(d.uploadTexture(4, 1, texels), 2);
    EXPECT_EQ(d.textureWidth(2), 4);
    // Nine pixels from s = 0 to 1: texel coordinate s x 4 - 0.5 = i / 2 - 0.5.
    d.drawTexturedQuad(0, 0, 9, 1, 2, &kWhite);
    // Pixel 0 samples at -0.5, halfway between texel 0 and, by wrapping, texel 3: (0 + 255) / 2 =
    // 127.5. Pixel 2 samples at 0.5 and gives (0 + 85) / 2 = 42.5. The ninth pixel would be at x =
    // 8, outside the picture, so there are eight values.
    const float expected[8] = {127.5f, 0.0f, 42.5f, 85.0f, 127.5f, 170.0f, 212.5f, 255.0f};
    for (int i = 0; i < 8; ++i)
        expectPixel(i, 0, expected[i] / 255.0f, 0, 0, 1e-5f);
    EXPECT_EQ(d.texturedQuadCount(), 1);
}

TEST_F(ImageDisplayTest, TintMultipliesTheTexels)
{
    // A single texel gives the same sample everywhere, so the result is the tint's product alone.
    // Green is 100 x 2.0 = 200, so a tint above 1 brightens. The alpha byte is 0 and the colour
    // still shows in full, so alpha does not weigh these draws.
    const uint8_t grey[4] = {200, 100, 50, 0};
    const int32_t id = d.uploadTexture(1, 1, grey);
    const Vector3 tint(0.5f, 2.0f, 0.0f);
    d.drawTexturedQuad(1, 1, 2, 2, id, &tint);
    expectPixel(1, 1, 100.0f / 255.0f, 200.0f / 255.0f, 0.0f, 1e-5f);
    expectPixel(2, 2, 100.0f / 255.0f, 200.0f / 255.0f, 0.0f, 1e-5f);
    expectPixel(3, 3, 0, 0, 0);
}

TEST_F(ImageDisplayTest, IncompleteOrUnknownTextureDrawsThePlainTint)
{
    // An upload without texels still takes an id, so the ids after it stay in step. Id 42 was
    // never handed out, and both draws must fall back to the tint instead of being skipped.
    const int32_t empty = d.uploadTexture(0, 0, nullptr);
    EXPECT_EQ(empty, 1);
    const Vector3 tint(0.2f, 0.4f, 0.6f);
    d.drawTexturedQuad(0, 0, 2, 1, empty, &tint);
    d.drawTexturedQuad(0, 1, 2, 1, 42, &tint);
    expectPixel(1, 0, 0.2f, 0.4f, 0.6f);
    expectPixel(1, 1, 0.2f, 0.4f, 0.6f);
}

TEST_F(ImageDisplayTest, AdditiveBlendingAddsAndClamps)
{
    const uint8_t white[4] = {255, 255, 255, 0};
    const int32_t id = d.uploadTexture(1, 1, white);
    const Vector3 a(0.5f, 0.25f, 0.0f), b(0.75f, 0.25f, 0.1f);
    d.setBlendMode(Display::BlendMode::Additive);
    EXPECT_TRUE(d.blendEnabled());
    // The two quads overlap at (1,1) alone. Red there is 0.5 + 0.75 = 1.25, clamped to 1.0, and
    // green is 0.25 + 0.25 = 0.5. Pixels (0,0) and (2,2) each show one quad added to black.
    d.drawTexturedQuad(0, 0, 2, 2, id, &a);
    d.drawTexturedQuad(1, 1, 2, 2, id, &b);
    expectPixel(0, 0, 0.5f, 0.25f, 0.0f);
    expectPixel(1, 1, 1.0f, 0.5f, 0.1f);
    expectPixel(2, 2, 0.75f, 0.25f, 0.1f);
    d.setBlendMode(Display::BlendMode::Off);
    EXPECT_FALSE(d.blendEnabled());
    // With blending off the quad replaces what was there: red becomes 0.75, not the clamped sum of
    // 0.5 and 0.75.
    d.drawTexturedQuad(0, 0, 1, 1, id, &b);
    expectPixel(0, 0, 0.75f, 0.25f, 0.1f);
}

TEST_F(ImageDisplayTest, FadeScreenScalesEveryPixelTowardsBlack)
{
    struct Case
    {
        float opacity;
        float remaining;
    };
    // An opacity outside 0 to 1 acts as the nearer limit: 3.0 fades to black like 1.0, and -1.0
    // leaves the picture as it is. An opacity of 0.25 keeps 0.75, so red 0.8 becomes 0.6.
    const Case cases[] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {1.0f, 0.0f}, {3.0f, 0.0f}, {-1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        d.clear(Vector3(0.8f, 0.4f, 1.0f));
        // Additive mode is set on purpose. The fade must darken whatever mode it finds, and the
        // checks below need a mode that it has to reset.
        d.setBlendMode(Display::BlendMode::Additive);
        d.fadeScreen(c.opacity);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                expectPixel(x, y, 0.8f * c.remaining, 0.4f * c.remaining, c.remaining, 1e-6f);
        EXPECT_FALSE(d.blendEnabled()) << c.opacity; // blending is off afterwards
        EXPECT_EQ(d.blendFactors(), ImageDisplay::BlendFactors::SourceAlpha);
    }
}

TEST_F(ImageDisplayTest, DarkenRectCoversWidthByHeightPixels)
{
    d.clear(kWhite);
    d.darkenRect(2, 1, 3, 2, 0.5f);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The far edges are exclusive: from (2,1), a width of 3 and a height of 2 cover
            // columns 2 to 4 and rows 1 to 2.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const float v = inside ? 0.5f : 1.0f;
            expectPixel(x, y, v, v, v);
        }
}

TEST_F(ImageDisplayTest, ReadRgbRoundsEachChannelAndClampsIt)
{
    d.drawGradientQuad(0, 0, 8, 6, &kRed, &kRed, &kRed, &kRed);
    const Vector3 mid(0.5f, 0.2f, 1.5f);
    d.drawGradientQuad(7, 5, 1, 1, &mid, &mid, &mid, &mid);
    const Vector3 below(-0.5f, 0.998f, 0.002f);
    d.drawGradientQuad(0, 5, 1, 1, &below, &below, &below, &below);

    // Filled with 7, which none of the checked channels expects, so a byte that readRgb failed to
    // write would show.
    std::vector<uint8_t> rgb(8 * 6 * 3, 7);
    d.readRgb(rgb.data());
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    // Rows run from y = 0 without padding, three bytes a pixel. The last pixel starts at (5 x 8 +
    // 7) x 3 = 141 in a buffer of 144.
    const size_t last = (5 * 8 + 7) * 3;
    EXPECT_EQ(rgb[last], 128);     // 127.5 rounds up
    EXPECT_EQ(rgb[last + 1], 51);  // 0.2 x 255
    EXPECT_EQ(rgb[last + 2], 255); // clamped
    const size_t lowerLeft = (5 * 8) * 3;
    EXPECT_EQ(rgb[lowerLeft], 0);       // clamped
    EXPECT_EQ(rgb[lowerLeft + 1], 254); // 254.49 rounds down
    EXPECT_EQ(rgb[lowerLeft + 2], 1);   // 0.51 rounds up
}

// Composed storage: the traced blocks fill the compositor's 8-bit image, and everything drawn
// over them works on its levels; the picture stays within one level of the float image's after
// a frame's worth of overlapping flares, text, darkened boxes, fades and the remastered grade.
TEST(ImageDisplayComposed, FramesStayWithinOneLevelOfTheFloatImage)
{
    constexpr int32_t kWidth = 97, kHeight = 61; // odd sizes
    ImageDisplay exact;
    ImageDisplay composed{ImageDisplay::Storage::Composed};
    EXPECT_EQ(exact.compositor(), nullptr);
    // A glow texture: bright in the middle, dark at the border.
    std::vector<uint8_t> glow(16 * 16 * 4);
    for (int32_t i = 0; i < 16 * 16; ++i)
    {
        const int32_t dx = i % 16 - 8, dy = i / 16 - 8;
        // The value falls with the squared distance from texel (8,8) and reaches 0 at a distance
        // of 8, where 255 - 4 x 64 = -1. The max must come before the cast, as a negative number
        // would wrap to a bright byte.
        const uint8_t v = static_cast<uint8_t>(std::max(0, 255 - 4 * (dx * dx + dy * dy)));
        glow[i * 4] = v;
        glow[i * 4 + 1] = static_cast<uint8_t>(v * 3 / 4);
        glow[i * 4 + 2] = static_cast<uint8_t>(v / 3);
        glow[i * 4 + 3] = 255;
    }
    for (bool graded : {false, true})
    {
        SCOPED_TRACE(graded ? "graded" : "classic");
        int32_t font = 0, texture = 0;
        // Both displays run the same calls. They are reused for the graded round, so configure and
        // clear must start the picture anew.
        for (ImageDisplay* d : {&exact, &composed})
        {
            d->configure(kWidth, kHeight, 0.8f, 32, false);
            font = d->createFont("Arial", 18, true, false, false);
            texture = d->uploadTexture(16, 16, glow.data());
            d->clear(Vector3(0.1f, 0.2f, 0.3f));
            const Vector3 a(0.9f, 0.1f, 0.4f), b(0.2f, 0.8f, 0.6f), c(1.3f, 0.7f, 0.05f), e(0.0f, 0.3f, 0.9f);
            // Quads of 10 by 8 are laid 9 and 7 apart, so neighbours share a column or row of
            // pixels and the later one wins there. The last column and row of quads reach past the
            // picture and are clipped.
            for (int32_t y = 0; y < kHeight; y += 7)
                for (int32_t x = 0; x < kWidth; x += 9)
                    d->drawGradientQuad(x, y, 10, 8, &a, &b, &c, &e);
            if (graded)
                d->gradePicture();
            d->setBlendMode(Display::BlendMode::Additive);
            const Vector3 tint(0.7f, 0.6f, 0.5f);
            // All five flares cover columns 34 to 49 of rows 21 to 40, where the rounding of each
            // layer could add up in 8-bit storage.
            for (int32_t k = 0; k < 5; ++k) // overlapping flares
                d->drawTexturedQuad(10 + k * 6, 5 + k * 4, 40 - k * 5, 40 - k * 5, texture, &tint);
            d->setBlendMode(Display::BlendMode::Off);
            d->drawTextShade(21.0f, 41.0f, font, "Quorvinal", 0.6f);
            d->drawText(20.0f, 40.0f, font, "Quorvinal", Vector3(1.0f, 0.9f, 0.7f));
            d->darkenRect(3, 3, 50, 20, 0.45f);
            // Two fades in a row leave 0.63 x 0.89 = 0.5607 of the light, so a level rounded after
            // the first fade would carry its error into the second.
            d->fadeScreen(0.37f);
            d->fadeScreen(0.11f);
        }
        ASSERT_NE(font, 0) << exact.error();
        ASSERT_NE(composed.compositor(), nullptr);
        std::vector<uint8_t> a(kWidth * kHeight * 3), b(a.size());
        exact.readRgb(a.data());
        composed.readRgb(b.data());
        int worst = 0, differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // The bytes are promoted to int before the subtraction, so a negative difference does
            // not wrap.
            worst = std::max(worst, std::abs(a[i] - b[i]));
            differing += a[i] != b[i] ? 1 : 0;
        }
        EXPECT_LE(worst, 1) << differing << " channels differ";
        const Vector3 corner = composed.pixel(kWidth - 1, kHeight - 1), expected = exact.pixel(kWidth - 1, kHeight - 1);
        EXPECT_NEAR(corner.x, expected.x, 1.0f / 255.0f);
        // RGBA for an encoder: the same levels as RGB, opaque, from floats and from levels.
        for (ImageDisplay* d : {&exact, &composed})
        {
            std::vector<uint8_t> rgb(a.size()), rgba(kWidth * kHeight * 4, 7);
            d->readRgb(rgb.data());
            d->readRgba(rgba.data());
            for (size_t i = 0; i < static_cast<size_t>(kWidth * kHeight); ++i)
                ASSERT_TRUE(rgba[i * 4] == rgb[i * 3] && rgba[i * 4 + 1] == rgb[i * 3 + 1] &&
                            rgba[i * 4 + 2] == rgb[i * 3 + 2] && rgba[i * 4 + 3] == 255)
                    << (d == &exact ? "float" : "composed") << " pixel " << i;
        }
    }
}

// The float picture as a quad canvas: the tracing threads fill each quad band by band, clipped
// to their rows, in any order of bands, and get the very floats the quad drawn whole gets
// through the blended fragment path (added to black, which is storing each clamped fragment).
TEST(ImageDisplayQuadCanvas, RowsFilledBandByBandAreTheFloatsOfTheWholeQuad)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Counted in the smallest float steps this is 8388609. Its half, 4194304.5, has no float and
    // rounds to 4194304, and two such halves add up to 8388608, one step short. A shortcut that
    // stores a single colour unblended would therefore differ from the blend.
    const float oddTiny = std::nextafter(FLT_MIN, 1.0f); // its half rounds
    struct Case
    {
        const char* name;
        int32_t x, y, w, h;
        Vector3 c0, c1, c2, c3;
    };
    const Vector3 grey(0.3f, 0.6f, 0.9f);
    const Case cases[] = {
        {"two by two", 3, 2, 2, 2, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1)},
        {"gradient beyond 0..1", 1, 0, 5, 5, Vector3(2.0f, -0.5f, 0.3f), Vector3(0.1f, 0.7f, 1.7f),
         Vector3(-1.0f, 0.2f, 0.9f), Vector3(0.45f, 3.0f, 0.0f)},
        {"one colour, three a side", 2, 1, 3, 3, grey, grey, grey, grey},
        {"one colour, one pixel", 7, 5, 1, 1, grey, grey, grey, grey},
        {"one colour, a column", 0, 2, 1, 3, grey, grey, grey, grey},
        {"one tiny colour", 2, 1, 3, 3, Vector3(oddTiny, 0.5f, 0.0f), Vector3(oddTiny, 0.5f, 0.0f),
         Vector3(oddTiny, 0.5f, 0.0f), Vector3(oddTiny, 0.5f, 0.0f)},
        {"one infinite colour", 2, 1, 3, 3, Vector3(inf, 0.5f, -inf), Vector3(inf, 0.5f, -inf),
         Vector3(inf, 0.5f, -inf), Vector3(inf, 0.5f, -inf)},
        {"not a number", 2, 1, 3, 3, Vector3(nan, 0.5f, 0.2f), Vector3(nan, 0.5f, 0.2f), Vector3(nan, 0.5f, 0.2f),
         Vector3(nan, 0.5f, 0.2f)},
        {"over the top left", -2, -1, 5, 4, Vector3(0.9f, 0.1f, 0.4f), grey, Vector3(0.2f, 0.8f, 0.6f), grey},
        {"over the bottom right", 6, 4, 4, 4, grey, Vector3(0.9f, 0.1f, 0.4f), grey, Vector3(0.2f, 0.8f, 0.6f)},
        {"empty", 3, 3, 0, 2, grey, grey, grey, grey},
    };
    // Bands in reverse order, reaching past the picture, each in two parts right to left.
    const int32_t bands[][2] = {{4, 9}, {2, 4}, {-3, 2}};
    // The ranges are half-open and meet at column 3 and at rows 2 and 4, so together they cover
    // the picture with no pixel filled twice. The clip limits what is stored; the full quad is
    // passed each time, so the gradient keeps its weights.
    const int32_t parts[][2] = {{3, 12}, {-2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageDisplay whole, banded;
        for (ImageDisplay* d : {&whole, &banded})
            d->configure(8, 6, 0.8f, 32, false);
        whole.setBlendMode(Display::BlendMode::Additive);
        ASSERT_EQ(whole.quadCanvas(), nullptr); // blended fragments cannot be filled by rows
        whole.drawGradientQuad(c.x, c.y, c.w, c.h, &c.c0, &c.c1, &c.c2, &c.c3);
        QuadCanvas* canvas = banded.quadCanvas();
        ASSERT_NE(canvas, nullptr);
        // Called before the first rows are filled. The rows then go straight to the canvas and not
        // through drawGradientQuad.
        canvas->markFilled();
        for (const auto& rows : bands)
            for (const auto& columns : parts)
                canvas->fillGradientQuadRows(c.x, c.y, c.w, c.h, c.c0, c.c1, c.c2, c.c3,
                                             GradientQuad::Clip{columns[0], rows[0], columns[1], rows[1]});
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
            {
                const Vector3 a = whole.pixel(x, y), b = banded.pixel(x, y);
                // Bytes are compared because == would call two NaNs different and would not tell
                // -0 from +0.
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << "," << y << ": " << a.x << " " << a.y << " " << a.z
                                                            << " against " << b.x << " " << b.y << " " << b.z;
            }
    }
    // There is no canvas to fill until configure has given the picture a size. In composed storage
    // the canvas is the compositor itself, so rows filled by band land in its image.
    ImageDisplay unsized;
    EXPECT_EQ(unsized.quadCanvas(), nullptr);
    ImageDisplay composed{ImageDisplay::Storage::Composed};
    composed.configure(8, 6, 0.8f, 32, false);
    EXPECT_EQ(composed.quadCanvas(), composed.compositor());
}

// Large flares, darkened boxes, fades and clearing split by rows over lent workers, and the
// composed picture settled and read the same way, give the bytes one thread gives, in floats and
// in levels: over a traced picture with text, a darkened box and a fade drawn after them, and
// with flares alone (what they lift is all there is to settle).
TEST(ImageDisplayWorkers, FlaresSplitOverWorkersDrawTheSamePicture)
{
    constexpr int32_t kWidth = 257, kHeight = 193;
    std::vector<uint8_t> glow(32 * 32 * 4);
    for (int32_t i = 0; i < 32 * 32; ++i)
    {
        const int32_t dx = i % 32 - 16, dy = i / 32 - 16;
        const uint8_t v = static_cast<uint8_t>(std::max(0, 255 - (dx * dx + dy * dy)));
        glow[i * 4] = v;
        glow[i * 4 + 1] = static_cast<uint8_t>(v / 2);
        glow[i * 4 + 2] = static_cast<uint8_t>(v / 5);
        glow[i * 4 + 3] = 255;
    }
    for (ImageDisplay::Storage storage : {ImageDisplay::Storage::Float, ImageDisplay::Storage::Composed})
        for (bool flaresAlone : {false, true})
        {
            SCOPED_TRACE(std::string(storage == ImageDisplay::Storage::Float ? "float" : "composed") +
                         (flaresAlone ? ", flares alone" : ", a whole frame"));
            ImageDisplay alone(storage), shared(storage);
            ReversedWorkers workers(3);
            // The workers are lent to one display and before any drawing, so the clear can already
            // be split; the other display stays on one thread as the reference.
            shared.shareWorkers(&workers);
            for (ImageDisplay* d : {&alone, &shared})
            {
                d->configure(kWidth, kHeight, 0.8f, 32, false);
                const int32_t font = d->createFont("Arial", 24, true, false, false);
                const int32_t texture = d->uploadTexture(32, 32, glow.data());
                d->clear(Vector3(0.05f, 0.1f, 0.2f));
                const Vector3 a(0.9f, 0.1f, 0.4f), b(0.2f, 0.8f, 0.6f), c(1.3f, 0.7f, 0.05f), e(0.0f, 0.3f, 0.9f);
                // Blocks of 17 pixels laid 16 apart share their border pixels, so the order of
                // drawing shows in the result. Without them the flares lie on the bare clear
                // colour.
                if (!flaresAlone)
                    for (int32_t y = 0; y < kHeight; y += 16)
                        for (int32_t x = 0; x < kWidth; x += 16)
                            d->drawGradientQuad(x, y, 17, 17, &a, &b, &c, &e);
                d->setBlendMode(Display::BlendMode::Additive);
                const Vector3 tint(0.8f, 0.7f, 0.6f);
                for (int32_t k = 0; k < 4; ++k) // overlapping, one reaching past the picture
                    d->drawTexturedQuad(-30 + k * 50, 10 + k * 20, 200 - k * 20, 190 - k * 25, texture, &tint);
                d->drawTexturedQuad(5, 5, 9, 9, texture, &tint); // too small to split
                d->setBlendMode(Display::BlendMode::Off);
                if (!flaresAlone)
                {
                    d->drawText(20.0f, 100.0f, font, "Quorvinal", Vector3(1.0f, 0.9f, 0.7f));
                    d->darkenRect(3, 3, 200, 100, 0.45f);
                    d->fadeScreen(0.2f);
                }
            }
            // Without this check the comparison would pass for nothing if both displays had drawn
            // on a single thread.
            EXPECT_GT(workers.runs, 0) << "nothing was split";
            std::vector<uint8_t> a(kWidth * kHeight * 4), b(a.size());
            alone.readRgba(a.data());
            shared.readRgba(b.data());
            EXPECT_TRUE(a == b) << "the picture differs";
            for (int32_t y = 0; y < kHeight; y += 3)
                for (int32_t x = 0; x < kWidth; x += 3)
                {
                    // Compared exactly and not within a tolerance, since splitting the rows must
                    // not change the arithmetic. Every third pixel each way is sampled.
                    const Vector3 p = alone.pixel(x, y), q = shared.pixel(x, y);
                    ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << x << "," << y;
                }
            if (storage == ImageDisplay::Storage::Composed)
            {
                ASSERT_NE(alone.compositor(), nullptr);
                ASSERT_NE(shared.compositor(), nullptr);
                EXPECT_TRUE(std::equal(alone.compositor()->pixels(), alone.compositor()->pixels() + a.size(),
                                       shared.compositor()->pixels()))
                    << "the settled image differs";
            }
        }
}

// A composed picture's clear is done only when something needs its levels: read back right
// after it (pixel, RGB, RGBA) or drawn over by each kind of operation, the picture is the bytes
// it is with the clear done at once (asking for the compositor does it).
TEST(ImageDisplayComposed, AClearLeftPendingReadsAndDrawsAsAClearDoneAtOnce)
{
    constexpr int32_t kWidth = 67, kHeight = 41;
    const std::vector<uint8_t> texels(8 * 8 * 4, 200);
    const Vector3 colour(0.3f, 0.55f, 0.8f);
    struct Step
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the font and
        // texture ids come in as arguments, as each run makes its own.
        void (*draw)(ImageDisplay&, int32_t font, int32_t texture);
    };
    const Step steps[] = {
        {"nothing",
         [](ImageDisplay&, int32_t, int32_t) {
         }},
        {"darkened box",
         [](ImageDisplay& d, int32_t, int32_t)
         {
             d.darkenRect(5, 4, 30, 20, 0.4f);
         }},
        {"fade",
         [](ImageDisplay& d, int32_t, int32_t)
         {
             d.fadeScreen(0.3f);
         }},
        {"text",
         [](ImageDisplay& d, int32_t font, int32_t)
         {
             d.drawText(4.0f, 30.0f, font, "Quo", Vector3(1, 1, 1));
         }},
        {"flare",
         [](ImageDisplay& d, int32_t, int32_t texture)
         {
             const Vector3 t(0.5f, 0.4f, 0.3f);
             d.setBlendMode(Display::BlendMode::Additive);
             // The additive mode is set and put back within the step, so the reads that follow
             // find blending off in both runs.
             d.drawTexturedQuad(10, 8, 20, 20, texture, &t);
             d.setBlendMode(Display::BlendMode::Off);
         }},
        {"grade",
         [](ImageDisplay& d, int32_t, int32_t)
         {
             d.gradePicture();
         }},
        {"quad",
         [](ImageDisplay& d, int32_t, int32_t)
         {
             const Vector3 c0(0.9f, 0.1f, 0.4f), c1(0.2f, 0.8f, 0.6f);
             d.drawGradientQuad(3, 3, 12, 9, &c0, &c1, &c1, &c0);
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        std::vector<uint8_t> rgb[2], rgba[2];
        Vector3 corner[2];
        for (int at = 0; at < 2; ++at) // 0: the clear pending, 1: done at once
        {
            // A new display for each run, so that no state from the run with the finished clear
            // reaches the one with the pending clear.
            ImageDisplay d{ImageDisplay::Storage::Composed};
            d.configure(kWidth, kHeight, 0.8f, 32, false);
            const int32_t font = d.createFont("Arial", 14, false, false, false);
            const int32_t texture = d.uploadTexture(8, 8, texels.data());
            d.clear(colour);
            if (at == 1)
            {
                ASSERT_NE(d.compositor(), nullptr);
            }
            step.draw(d, font, texture);
            // The single pixel is read before the byte buffers, so in the step that draws nothing
            // it is the first read to meet the pending clear. The box, flare and quad do not reach
            // this corner, so there it shows the background they left alone.
            corner[at] = d.pixel(kWidth - 1, kHeight - 1);
            rgb[at].resize(size_t{3} * kWidth * kHeight);
            rgba[at].resize(size_t{4} * kWidth * kHeight);
            d.readRgb(rgb[at].data());
            d.readRgba(rgba[at].data());
        }
        EXPECT_TRUE(rgb[0] == rgb[1]);
        EXPECT_TRUE(rgba[0] == rgba[1]);
        EXPECT_EQ(corner[0].x, corner[1].x);
        EXPECT_EQ(corner[0].z, corner[1].z);
    }
    // Nothing drawn: every pixel the clear's levels.
    ImageDisplay d{ImageDisplay::Storage::Composed};
    d.configure(kWidth, kHeight, 0.8f, 32, false);
    d.clear(colour);
    std::vector<uint8_t> rgba(size_t{4} * kWidth * kHeight);
    // Here the whole-picture RGBA read is the first use after the clear. The result is checked
    // against toLevel of the colour itself, since two runs that agreed could still both be wrong.
    d.readRgba(rgba.data());
    for (size_t i = 0; i < rgba.size(); i += 4)
        ASSERT_TRUE(rgba[i] == FrameCompositor::toLevel(colour.x) &&
                    rgba[i + 1] == FrameCompositor::toLevel(colour.y) &&
                    rgba[i + 2] == FrameCompositor::toLevel(colour.z) && rgba[i + 3] == 255)
            << i / 4;
}
