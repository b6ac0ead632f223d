#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// One font: the glyphs of the characters 32 to 127 of one typeface at one character height,
// rendered once with FreeType as anti-aliased coverage maps (0 no ink to 255 full ink). Both
// displays draw text from these maps, blending the text's colour over the picture by each
// pixel's coverage, and place the glyphs the way a raster-position text renderer does (see
// placeText): every glyph is placed relative to the pen position on the baseline and moves the
// pen right by its advance.
//
// Coverage maps are stored bottom row first, one byte per pixel.
class GlyphFont
{
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kGlyphCount = 96;

    struct Glyph
    {
        int32_t width = 0;   // coverage map columns
        int32_t rows = 0;    // coverage map rows
        int32_t originX = 0; // pen x minus the map's left edge, in pixels
        int32_t originY = 0; // baseline height above the map's bottom edge, in pixels
        int32_t advance = 0; // pen movement to the next glyph, in pixels
        int32_t offset = 0;  // first byte of the map in the font's store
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

    bool isLoaded() const { return !m_bits.empty(); }
    const char* error() const { return m_error; }
    const char* path() const { return m_path; }
    int32_t pixelHeight() const { return m_pixelHeight; }

    // True for the character codes that have a glyph (32 .. 127).
    static bool hasGlyph(unsigned char c) { return c >= kFirstChar && c < kFirstChar + kGlyphCount; }
    // Glyph of a character code in 32 .. 127.
    const Glyph& glyph(unsigned char c) const { return m_glyphs[c - kFirstChar]; }
    // Coverage of pixel (column, row) of the glyph's map, 0 to 255; row 0 is the bottom row.
    uint8_t coverage(const Glyph& g, int32_t column, int32_t row) const
    {
        return m_bits[g.offset + row * g.width + column];
    }

    // Places the text as a raster-position renderer does in a window of width x height pixels:
    // the pen starts on the baseline at (x, y) (pixels from the top-left corner, y down), each
    // glyph's map goes at the pen minus its origin, and the pen moves right by the glyph's
    // advance. Calls place(code, glyph, left, top) with each character code and the screen
    // position (y down) of its map's top-left pixel. A start outside the window is an invalid raster position: nothing
    // is placed and the result is false.
    template <typename Place>
    bool placeText(float x, float y, int32_t width, int32_t height, const char* text, Place&& place) const
    {
        if (text == nullptr || width <= 0 || height <= 0)
            return false;
        // The raster position through the pixel projection and the viewport, in single
        // precision as OpenGL computes it; window y runs up from the bottom edge.
        const float halfW = static_cast<float>(width) * 0.5f;
        const float halfH = static_cast<float>(height) * 0.5f;
        const float clipX = static_cast<float>(2.0 / width) * x - 1.0f;
        const float clipY = static_cast<float>(-2.0 / height) * y + 1.0f;
        if (!(clipX >= -1.0f && clipX <= 1.0f && clipY >= -1.0f && clipY <= 1.0f))
            return false;
        float penX = clipX * halfW + halfW;
        const float penY = clipY * halfH + halfH;
        const float epsilon = 0.0001f; // OpenGL implementations nudge the pen before flooring
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        {
            if (!hasGlyph(*p))
                continue;
            const Glyph& g = glyph(*p);
            const int32_t left = static_cast<int32_t>(std::floor(penX + epsilon - static_cast<float>(g.originX)));
            const int32_t bottom = static_cast<int32_t>(std::floor(penY + epsilon - static_cast<float>(g.originY)));
            place(*p, g, left, height - bottom - g.rows);
            penX += static_cast<float>(g.advance);
        }
        return true;
    }

    // Sum of the advances of the characters of the text that have glyphs.
    int32_t textWidth(const char* text) const;

    // The process-wide font cache both displays draw from: the font of this typeface, height and
    // style, loaded on first request and shared by every user that asks for the same. Returns
    // its id (1 or more), or 0 when it cannot be loaded (the reason is in lastError()) or
    // kMaxCached fonts are in use. Every successful acquire is matched by one releaseCached;
    // a font is freed when its last user releases it, and its id may then name another font.
    static constexpr int32_t kMaxCached = 64;
    static int32_t acquire(const char* typeface, int32_t pixelHeight, bool bold, bool italic);
    static void releaseCached(int32_t id);
    // The cached font of an id from acquire; null for any other value.
    static const GlyphFont* byId(int32_t id);
    // The fonts in the cache now.
    static int32_t cachedCount();
    static const char* lastError();

private:
    void release();
    void setError(const char* what, const char* detail);

    Glyph m_glyphs[kGlyphCount];
    std::vector<unsigned char> m_bits; // every glyph's map, empty until loaded
    int32_t m_pixelHeight = 0;
    char m_error[1024] = "";
    char m_path[512] = "";
    // Cache key.
    char m_typeface[128] = "";
    bool m_bold = false;
    bool m_italic = false;
};
