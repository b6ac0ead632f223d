#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/GlyphFont.h"
#include "display/ImageDisplay.h"
#include "tests/support/InkBox.h"

// Text on the CPU display: the same glyphs, placed as a raster-position renderer places them.

namespace
{

struct ImageText : ::testing::Test
{
    ImageDisplay display;
    int32_t font = 0;

    void SetUp() override
    {
        display.configure(160, 120, 0.8f, 32, false);
        font = display.createFont("Arial", 20, true, false, false);
        // A fatal failure in SetUp makes GoogleTest skip the case's body, so no case goes on with
        // font 0.
        ASSERT_NE(font, 0) << display.error();
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
    }

    // Bounding box of the pixels that are not black.
    InkBox ink() const
    {
        return inkBox(160, 120,
                      [this](int x, int y)
                      {
                          const Vector3 c = display.pixel(x, y);
                          return c.x + c.y + c.z > 0.0f;
                      });
    }
};

TEST_F(ImageText, CapitalsStandOnTheBaselineInTheirColour)
{
    display.drawText(10.0f, 30.0f, font, "HE", Vector3(0.0f, 1.0f, 0.0f));
    const InkBox b = ink();
    ASSERT_GE(b.right, 0);
    EXPECT_EQ(b.bottom, 29);
    EXPECT_GE(b.top, 14);
    EXPECT_LE(b.top, 17);
    EXPECT_GE(b.left, 10);
    EXPECT_LE(b.left, 12);
    EXPECT_LT(b.right, 10 + display.textWidth(font, "HE"));
    float brightest = 0.0f;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
        {
            EXPECT_EQ(display.pixel(x, y).x, 0.0f);
            brightest = std::max(brightest, display.pixel(x, y).y);
        }
    EXPECT_FLOAT_EQ(brightest, 1.0f) << "the stems are fully covered";
}

// Coverage blends the text's colour over the picture: full ink replaces it, edge pixels mix
// the two, whatever blend mode is set, and the mode stays as it was.
TEST_F(ImageText, EdgesBlendTheColourOverThePictureByCoverage)
{
    display.clear(Vector3(1.0f, 0.0f, 0.0f));
    display.setBlendMode(Display::BlendMode::Additive);
    display.drawText(10.0f, 40.0f, font, "OA", Vector3(0.0f, 1.0f, 0.0f));
    int full = 0, mixed = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const Vector3 c = display.pixel(x, y);
            // Coverage c turns the red background into (1 - c, c, 0), so red and green sum to 1 on
            // every pixel. Adding the green instead would leave red at 1 and push the sum above
            // it.
            EXPECT_NEAR(c.x + c.y, 1.0f, 1e-5f) << x << "," << y;
            full += c.y == 1.0f;
            mixed += c.y > 0.0f && c.y < 1.0f;
        }
    EXPECT_GT(full, 20);
    EXPECT_GT(mixed, 8);
    EXPECT_TRUE(display.blendEnabled());
    EXPECT_EQ(display.blendFactors(), ImageDisplay::BlendFactors::Additive);
}

TEST_F(ImageText, WidthsAreTheGlyphAdvancesAndMeasuringLeavesBlendingOff)
{
    const GlyphFont* glyphs = GlyphFont::byId(font);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(display.textWidth(font, ""), 0);
    int32_t sum = 0;
    // Glyphs are looked up by byte value; plain char may be signed, and the cast keeps codes above
    // 127 from going negative.
    for (char c : std::string("presents"))
        sum += glyphs->glyph(static_cast<unsigned char>(c)).advance;
    EXPECT_EQ(display.textWidth(font, "presents"), sum);
    display.setBlendMode(Display::BlendMode::Additive);
    // Measuring changes state: it leaves blending off with other factors, so a caller in the
    // middle of additive drawing has to set the mode again.
    display.textWidth(font, "x");
    EXPECT_FALSE(display.blendEnabled());
    EXPECT_EQ(display.blendFactors(), ImageDisplay::BlendFactors::ZeroOne);
    EXPECT_EQ(display.textWidth(9999, "presents"), 0) << "an unknown font measures nothing";
}

TEST_F(ImageText, TextStartingOutsideTheWindowIsNotDrawn)
{
    const char* wide = "presents presents presents";
    ASSERT_GT(display.textWidth(font, wide), 160);
    // Centring text wider than 160 puts its start left of 0, and then even the part that would
    // fall inside the window is left out.
    display.drawCentredText(60.0f, font, wide, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_LT(ink().right, 0) << "a start left of the window is an invalid raster position";
    display.drawText(10.0f, 121.0f, font, "HE", Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_LT(ink().right, 0) << "a baseline below the window";
    // A start inside the window draws even where the text runs off its right edge.
    display.drawText(150.0f, 60.0f, font, "HE", Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_GE(ink().right, 150);
    EXPECT_EQ(ink().right, 159);
}

TEST_F(ImageText, AFontThatCannotBeMadeIsAnErrorNotInvisibleText)
{
    EXPECT_EQ(display.createFont("Arial", 0, true, false, false), 0);
    EXPECT_NE(std::string(display.error()).find("Arial"), std::string::npos) << display.error();
}

} // namespace

namespace
{

// Every new size makes its fonts anew (the demo's five per height); the ones of the sizes
// before are given back, so that text never runs out of fonts however often the size changes.
TEST(ImageTextSizes, TextStaysOnScreenThroughAnyNumberOfNewSizes)
{
    ImageDisplay display;
    // The count is shared beyond this display and may include fonts of earlier cases, so the limit
    // below is relative to it.
    const int32_t cachedBefore = GlyphFont::cachedCount();
    for (int32_t step = 0; step < 40; ++step)
    {
        const int32_t height = 120 + 6 * step;
        display.configure(160, height, 0.8f, 32, false);
        int32_t fonts[5] = {};
        for (int32_t k = 0; k < 5; ++k)
        {
            // Sizes run from 10 to 18 at height 120 and from 29 to 37 at height 354, two apart so
            // that the five of one step differ.
            fonts[k] = display.createFont("Arial", height / 12 + 2 * k, k % 2 == 0, false, false);
            ASSERT_NE(fonts[k], 0) << "size " << step << ": " << display.error();
        }
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        display.drawText(4.0f, static_cast<float>(height / 2), fonts[4], "HE", Vector3(1.0f, 1.0f, 1.0f));
        float ink = 0.0f;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 160; ++x)
                ink += display.pixel(x, y).x;
        EXPECT_GT(ink, 20.0f) << "size " << step;
        // Only the current five may remain; the 40 steps ask for 200 fonts, some sizes repeated.
        EXPECT_LE(GlyphFont::cachedCount(), cachedBefore + 5);
    }
}

} // namespace

// A text's shadow drawn as one set of shades scales the picture as the shades drawn one by one
// do (within float rounding, a level at most once rounded), in floats and in levels, and again
// so when the text moves by whole pixels (the kept mask moves with it), changes or is drawn in
// another font, or has shades whose start falls outside the picture.
TEST(ImageTextShades, ShadesDrawnTogetherDarkenAsShadesDrawnOneByOne)
{
    std::vector<Display::TextShade> shades;
    for (int32_t dy = -3; dy <= 3; ++dy)
        for (int32_t dx = -3; dx <= 3; ++dx)
            if (dx * dx + dy * dy <= 9)
                shades.push_back({static_cast<float>(2 * dx), static_cast<float>(2 * dy),
                                  0.7f / static_cast<float>(1 + dx * dx + dy * dy)});
    struct Step
    {
        float x, y;
        const char* text;
        bool bold;
    };
    const Step steps[] = {{20.0f, 50.0f, "Tobin Marsk", true},  {23.0f, 47.0f, "Tobin Marsk", true},
                          {23.0f, 47.0f, "Tobin Marsk", false}, {20.0f, 50.0f, "Quorvinal", true},
                          {2.0f, 4.0f, "Tobin Marsk", true},    {23.0f, 47.0f, "Tobin Marsk", true}};
    for (ImageDisplay::Storage storage : {ImageDisplay::Storage::Float, ImageDisplay::Storage::Composed})
    {
        ImageDisplay together{storage}, apart{storage};
        int32_t fonts[2][2] = {};
        for (ImageDisplay* d : {&together, &apart})
        {
            d->configure(200, 100, 0.8f, 32, false);
            for (int32_t bold = 0; bold < 2; ++bold)
            {
                fonts[d == &apart][bold] = d->createFont("Arial", 18, bold != 0, false, false);
                ASSERT_NE(fonts[d == &apart][bold], 0) << d->error();
            }
        }
        for (const Step& s : steps)
        {
            SCOPED_TRACE(std::string(s.text) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
            for (ImageDisplay* d : {&together, &apart})
            {
                d->clear(Vector3(0.9f, 0.6f, 0.3f));
                const Vector3 a(1.0f, 1.0f, 1.0f), b(0.2f, 0.4f, 0.8f);
                d->drawGradientQuad(0, 0, 200, 100, &a, &b, &a, &b);
            }
            together.drawTextShades(s.x, s.y, fonts[0][s.bold], s.text, shades.data(),
                                    static_cast<int32_t>(shades.size()));
            for (const Display::TextShade& shade : shades)
                apart.drawTextShade(s.x + shade.dx, s.y + shade.dy, fonts[1][s.bold], s.text, shade.opacity);
            std::vector<uint8_t> x(200 * 100 * 3), y(x.size()), plain(x.size());
            together.readRgb(x.data());
            apart.readRgb(y.data());
            int32_t worst = 0, darkened = 0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                worst = std::max(worst, std::abs(x[i] - y[i]));
                darkened += y[i] < 200 && i % 3 == 0 ? 1 : 0;
            }
            EXPECT_LE(worst, 1);
            EXPECT_GT(darkened, 200); // the shadow is there at all
        }
    }
}
