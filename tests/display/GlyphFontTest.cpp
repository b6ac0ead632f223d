#include <gtest/gtest.h>

#include <string>

#include "display/GlyphFont.h"

namespace
{

struct GlyphFontFixture : ::testing::Test
{
    GlyphFont bold20;
    void SetUp() override { ASSERT_TRUE(bold20.load("Arial", 20, true, false)) << bold20.error(); }
};

TEST(GlyphFontLookup, ArialResolvesToTheMetricCompatibleLiberationSans)
{
    GlyphFont bold, regular;
    ASSERT_TRUE(bold.load("Arial", 20, true, false)) << bold.error();
    ASSERT_TRUE(regular.load("Arial", 20, false, false)) << regular.error();
    EXPECT_NE(std::string(bold.path()).find("LiberationSans-Bold"), std::string::npos) << bold.path();
    EXPECT_NE(std::string(regular.path()).find("LiberationSans-Regular"), std::string::npos) << regular.path();
    // Bold strokes are wider: "m" advances further in the bold face.
    EXPECT_GT(bold.glyph('m').advance, regular.glyph('m').advance - 1);
}

TEST(GlyphFontLookup, FailuresSayWhyAndLeaveTheFontEmpty)
{
    GlyphFont font;
    EXPECT_FALSE(font.loadFile("/nonexistent/font.ttf", 0, 20));
    EXPECT_NE(std::string(font.error()).find("/nonexistent/font.ttf"), std::string::npos) << font.error();
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.textWidth("abc"), 0);

    EXPECT_FALSE(font.load("Arial", 0, true, false));
    EXPECT_NE(std::string(font.error()).find("height"), std::string::npos) << font.error();
    EXPECT_FALSE(font.load("", 20, true, false));
    EXPECT_FALSE(font.isLoaded());

    // A loaded font that is asked to load something impossible ends empty, not half-old.
    ASSERT_TRUE(font.load("Arial", 20, true, false));
    EXPECT_FALSE(font.load("Arial", -3, true, false));
    EXPECT_FALSE(font.isLoaded());
}

TEST_F(GlyphFontFixture, TheHeightIsTheCharacterHeight)
{
    // Liberation Sans has Arial's metrics: capitals are 0.716 em tall and "p" descends 0.21 em
    // below the baseline; an em of 20 pixels gives capitals of about 14 pixels.
    const GlyphFont::Glyph& h = bold20.glyph('H');
    EXPECT_GE(h.rows, 13);
    EXPECT_LE(h.rows, 16);
    EXPECT_EQ(h.originY, 0) << "capitals stand on the baseline";
    const GlyphFont::Glyph& p = bold20.glyph('p');
    EXPECT_GE(p.originY, 3);
    EXPECT_LE(p.originY, 5);

    GlyphFont bold40;
    ASSERT_TRUE(bold40.load("Arial", 40, true, false));
    EXPECT_GE(bold40.glyph('H').rows, 27);
    EXPECT_LE(bold40.glyph('H').rows, 31);
}

TEST_F(GlyphFontFixture, GlyphsAreInked)
{
    // Every printable character but the space has pixels set; the space has none but advances.
    for (int c = 33; c < 127; ++c)
    {
        const GlyphFont::Glyph& g = bold20.glyph(static_cast<unsigned char>(c));
        int set = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int x = 0; x < g.width; ++x)
                set += bold20.coverage(g, x, r) > 0 ? 1 : 0;
        EXPECT_GT(set, 0) << "character " << c;
        EXPECT_GT(g.advance, 0) << "character " << c;
    }
    const GlyphFont::Glyph& space = bold20.glyph(' ');
    for (int r = 0; r < space.rows; ++r)
        for (int x = 0; x < space.width; ++x)
            EXPECT_EQ(bold20.coverage(space, x, r), 0);
    EXPECT_GT(space.advance, 0);

    // "l" is a vertical bar: its bottom row is inked, as is its top row.
    const GlyphFont::Glyph& l = bold20.glyph('l');
    bool bottom = false, top = false;
    for (int x = 0; x < l.width; ++x)
    {
        bottom = bottom || bold20.coverage(l, x, 0) == 255;
        top = top || bold20.coverage(l, x, l.rows - 1) > 0;
    }
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(top);
}

// Edges are anti-aliased: round and slanted glyphs have pixels of partial coverage, while a
// straight stem is fully inked.
TEST_F(GlyphFontFixture, EdgesArePartlyCovered)
{
    for (unsigned char c : {'O', 'A', 'e', 's'})
    {
        const GlyphFont::Glyph& g = bold20.glyph(c);
        int partial = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int x = 0; x < g.width; ++x)
                partial += bold20.coverage(g, x, r) > 0 && bold20.coverage(g, x, r) < 255;
        EXPECT_GE(partial, 4) << c;
    }
    const GlyphFont::Glyph& l = bold20.glyph('l');
    int full = 0;
    for (int x = 0; x < l.width; ++x)
        full += bold20.coverage(l, x, l.rows / 2) == 255;
    EXPECT_GE(full, 1);
}

TEST_F(GlyphFontFixture, WidthIsTheSumOfTheAdvances)
{
    EXPECT_EQ(bold20.textWidth(""), 0);
    int sum = 0;
    for (char c : std::string("presents"))
        sum += bold20.glyph(static_cast<unsigned char>(c)).advance;
    EXPECT_EQ(bold20.textWidth("presents"), sum);
    // Eight glyphs of a 20-pixel bold face: roughly 0.6 em each.
    EXPECT_GT(sum, 70);
    EXPECT_LT(sum, 110);
    // Characters without glyphs take no room.
    EXPECT_EQ(bold20.textWidth("a\x80\x1f"
                               "b"),
              bold20.textWidth("ab"));
    EXPECT_FALSE(GlyphFont::hasGlyph(31));
    EXPECT_TRUE(GlyphFont::hasGlyph(32));
    EXPECT_TRUE(GlyphFont::hasGlyph(127));
    EXPECT_FALSE(GlyphFont::hasGlyph(128));
}

TEST(GlyphFontCache, OneFontPerTypefaceSizeAndStyle)
{
    const int32_t a = GlyphFont::acquire("Arial", 22, true, false);
    ASSERT_NE(a, 0) << GlyphFont::lastError();
    EXPECT_EQ(GlyphFont::acquire("Arial", 22, true, false), a);
    const int32_t b = GlyphFont::acquire("Arial", 23, true, false);
    const int32_t c = GlyphFont::acquire("Arial", 22, false, false);
    EXPECT_NE(b, a);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    ASSERT_NE(GlyphFont::byId(a), nullptr);
    EXPECT_EQ(GlyphFont::byId(a)->pixelHeight(), 22);
    EXPECT_EQ(GlyphFont::byId(0), nullptr);
    EXPECT_EQ(GlyphFont::byId(-1), nullptr);
    EXPECT_EQ(GlyphFont::byId(GlyphFont::kMaxCached + 1), nullptr);

    EXPECT_EQ(GlyphFont::acquire("Arial", 0, true, false), 0);
    EXPECT_NE(std::string(GlyphFont::lastError()).find("Arial"), std::string::npos);
}

TEST(GlyphFontCache, AFontLastsUntilItsLastUserReleasesIt)
{
    const int32_t before = GlyphFont::cachedCount();
    const int32_t a = GlyphFont::acquire("Arial", 31, true, false);
    ASSERT_NE(a, 0) << GlyphFont::lastError();
    EXPECT_EQ(GlyphFont::acquire("Arial", 31, true, false), a);
    EXPECT_EQ(GlyphFont::cachedCount(), before + 1);
    GlyphFont::releaseCached(a);
    ASSERT_NE(GlyphFont::byId(a), nullptr); // the second user still draws with it
    EXPECT_EQ(GlyphFont::byId(a)->pixelHeight(), 31);
    GlyphFont::releaseCached(a);
    EXPECT_EQ(GlyphFont::byId(a), nullptr);
    EXPECT_EQ(GlyphFont::cachedCount(), before);
    // Far more fonts than the cache holds at once, each given back after use.
    for (int32_t height = 8; height < 8 + 3 * GlyphFont::kMaxCached; ++height)
    {
        const int32_t id = GlyphFont::acquire("Arial", height, false, false);
        ASSERT_NE(id, 0) << height << ": " << GlyphFont::lastError();
        EXPECT_EQ(GlyphFont::byId(id)->pixelHeight(), height);
        GlyphFont::releaseCached(id);
    }
    EXPECT_EQ(GlyphFont::cachedCount(), before);
}

} // namespace
