#pragma once

#include <cstdint>

// One bitmap font: the glyphs of the characters 32 to 127 of one typeface at one character
// height, rendered once with FreeType as one-bit bitmaps. Both displays draw text from these
// bitmaps the way a raster-position text renderer does: every glyph is placed relative to the
// pen position on the baseline and moves the pen right by its advance.
//
// Bitmaps are stored bottom row first, (width + 7) / 8 bytes per row, most significant bit
// leftmost: the layout glBitmap takes with an unpack alignment of 1.
class GlyphFont
{
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kGlyphCount = 96;

    struct Glyph
    {
        int32_t width = 0;   // bitmap columns
        int32_t rows = 0;    // bitmap rows
        int32_t originX = 0; // pen x minus the bitmap's left edge, in pixels
        int32_t originY = 0; // baseline height above the bitmap's bottom edge, in pixels
        int32_t advance = 0; // pen movement to the next glyph, in pixels
        int32_t offset = 0;  // first byte of the bitmap in the font's bit store
    };

    GlyphFont() = default;
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // Finds the typeface through fontconfig (bold and italic select the style) and renders the
    // 96 glyphs so that the em square is pixelHeight pixels tall (the character height, not the
    // cell height). False on failure, with the reason in error(); the font is then empty.
    bool load(const char* typeface, int32_t pixelHeight, bool bold, bool italic);
    // The same from a font file.
    bool loadFile(const char* path, int32_t faceIndex, int32_t pixelHeight);

    bool isLoaded() const { return m_bits != nullptr; }
    const char* error() const { return m_error; }
    const char* path() const { return m_path; }
    int32_t pixelHeight() const { return m_pixelHeight; }

    // True for the character codes that have a glyph (32 .. 127).
    static bool hasGlyph(unsigned char c) { return c >= kFirstChar && c < kFirstChar + kGlyphCount; }
    // Glyph of a character code in 32 .. 127.
    const Glyph& glyph(unsigned char c) const { return m_glyphs[c - kFirstChar]; }
    const unsigned char* bitmap(const Glyph& g) const { return m_bits + g.offset; }
    static int32_t rowBytes(const Glyph& g) { return (g.width + 7) / 8; }
    // Whether bitmap pixel (column, row) of the glyph is set; row 0 is the bottom row.
    bool pixel(const Glyph& g, int32_t column, int32_t row) const
    {
        return (bitmap(g)[row * rowBytes(g) + column / 8] >> (7 - column % 8)) & 1;
    }

    // Sum of the advances of the characters of the text that have glyphs.
    int32_t textWidth(const char* text) const;

    // The process-wide font cache both displays draw from: the font of this typeface, height and
    // style, loaded on first request. Returns its id (1 or more), or 0 when it cannot be loaded
    // (the reason is in lastError()) or the cache is full.
    static constexpr int32_t kMaxCached = 64;
    static int32_t acquire(const char* typeface, int32_t pixelHeight, bool bold, bool italic);
    // The cached font of an id from acquire; null for any other value.
    static const GlyphFont* byId(int32_t id);
    static const char* lastError();

private:
    void release();
    void setError(const char* what, const char* detail);

    Glyph m_glyphs[kGlyphCount];
    unsigned char* m_bits = nullptr;
    int32_t m_pixelHeight = 0;
    char m_error[1024] = "";
    char m_path[512] = "";
    // Cache key.
    char m_typeface[128] = "";
    bool m_bold = false;
    bool m_italic = false;
};
