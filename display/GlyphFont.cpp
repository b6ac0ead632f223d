/*
 * Renders a range of a typeface's characters into one block of 8-bit grey bitmaps with FreeType,
 * and shares the results through a fixed table of reference-counted slots. acquire looks for a
 * font of the same name, height and style; failing that, load finds the file and loadFile renders
 * it before a slot is filled. Callers hold an id, which byId turns into the font and releaseCached
 * gives back. Errors go into the font's own buffer first and are copied to the cache's, since a
 * font that fails to load there is destroyed.
 */
#include "display/GlyphFont.h"

#include "display/FontFinder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{

// users[i] counts the acquires of fonts[i] not yet released, at least 1 while the slot is filled.
struct FontCache
{
    std::unique_ptr<GlyphFont> fonts[GlyphFont::kMaxCached]; // null: a free slot
    int32_t users[GlyphFont::kMaxCached] = {};
    char lastError[1200] = "";
};

FontCache& cache()
{
    static FontCache instance;
    return instance;
}

} // namespace

// Returns slot + 1, so that 0 is left to mean failure: the font in slot 2 has id 3. Each
// successful call adds one user and needs one releaseCached.
int32_t GlyphFont::acquire(const char* typeface, int32_t pixelHeight, bool bold, bool italic)
{
    FontCache& c = cache();
    const char* name = typeface != nullptr ? typeface : "";
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < kMaxCached; ++i)
    {
        const GlyphFont* f = c.fonts[i].get();
        if (f == nullptr)
        {
            // The scan goes on past a free slot, because a later one may hold the font asked for.
            if (freeSlot < 0)
                freeSlot = i;
            continue;
        }
        if (f->m_pixelHeight == pixelHeight && f->m_bold == bold && f->m_italic == italic &&
            std::strcmp(f->m_typeface, name) == 0)
        {
            ++c.users[i];
            return i + 1;
        }
    }
    if (freeSlot < 0)
    {
        std::snprintf(c.lastError, sizeof c.lastError, "Too many fonts in use at once (at most %d)",
                      static_cast<int>(kMaxCached));
        return 0;
    }
    std::unique_ptr<GlyphFont> font(new (std::nothrow) GlyphFont);
    if (font == nullptr)
    {
        std::snprintf(c.lastError, sizeof c.lastError, "Out of memory for a font");
        return 0;
    }
    // On failure no slot or count has changed yet; the font is destroyed on return, so its message
    // is copied out first.
    if (!font->load(name, pixelHeight, bold, italic))
    {
        std::snprintf(c.lastError, sizeof c.lastError, "Cannot load the font \"%s\" (%d pixels): %s", name,
                      static_cast<int>(pixelHeight), font->error());
        return 0;
    }
    std::snprintf(font->m_typeface, sizeof font->m_typeface, "%s", name);
    font->m_bold = bold;
    font->m_italic = italic;
    c.fonts[freeSlot] = std::move(font);
    c.users[freeSlot] = 1;
    c.lastError[0] = '\0';
    return freeSlot + 1;
}

// An id out of range or of an empty slot is ignored. The last release destroys the font, and its
// id may later name a different one, so drop the id and pointers from byId.
void GlyphFont::releaseCached(int32_t id)
{
    FontCache& c = cache();
    if (id < 1 || id > kMaxCached || c.fonts[id - 1] == nullptr)
        return;
    if (--c.users[id - 1] == 0)
    {
        c.fonts[id - 1].reset();
    }
}

int32_t GlyphFont::cachedCount()
{
    FontCache& c = cache();
    int32_t count = 0;
    for (const std::unique_ptr<GlyphFont>& font : c.fonts)
        count += font != nullptr ? 1 : 0;
    return count;
}

const GlyphFont* GlyphFont::byId(int32_t id)
{
    FontCache& c = cache();
    return id >= 1 && id <= kMaxCached ? c.fonts[id - 1].get() : nullptr;
}

// Points into the cache's buffer: a later failed acquire overwrites the text, a fresh load empties
// it, and finding a cached font leaves it alone.
const char* GlyphFont::lastError()
{
    return cache().lastError;
}

GlyphFont::~GlyphFont()
{
    release();
}

void GlyphFont::release()
{
    m_bits = {};
    m_pixelHeight = 0;
    for (Glyph& g : m_glyphs)
    {
        g = Glyph();
    }
}

void GlyphFont::setError(const char* what, const char* detail)
{
    std::snprintf(m_error, sizeof m_error, "%s%s%s", what, detail[0] ? ": " : "", detail);
}

bool GlyphFont::load(const char* typeface, int32_t pixelHeight, bool bold, bool italic)
{
    release();
    m_path[0] = '\0';
    if (typeface == nullptr || typeface[0] == '\0')
    {
        setError("No typeface name given", "");
        return false;
    }
    // A separate buffer, because loadFile prints its argument into m_path and snprintf must not
    // read the buffer it writes.
    char path[sizeof m_path];
    int32_t index = 0;
    if (!FontFinder::find(typeface, bold, italic, path, sizeof path, index, m_error, sizeof m_error))
    {
        return false;
    }
    return loadFile(path, index, pixelHeight);
}

bool GlyphFont::loadFile(const char* path, int32_t faceIndex, int32_t pixelHeight)
{
    release();
    std::snprintf(m_path, sizeof m_path, "%s", path != nullptr ? path : "");
    if (pixelHeight <= 0)
    {
        char height[32];
        std::snprintf(height, sizeof height, "%d", static_cast<int>(pixelHeight));
        setError("Font pixel height must be positive, not", height);
        return false;
    }
    // The library lives only for this call, since the bitmaps are copied out; each exit closes
    // what was opened so far, the face before its library.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        setError("FreeType could not be initialised", "");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, m_path, faceIndex, &face) != 0)
    {
        FT_Done_FreeType(library);
        setError("Cannot open the font file", m_path);
        return false;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0)
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        setError("The font cannot be rendered at this size", m_path);
        return false;
    }

    // Two passes: measure every bitmap, then allocate the store once and copy the rows in.
    int32_t total = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        int32_t offset = 0;
        for (int i = 0; i < kGlyphCount; ++i)
        {
            const FT_ULong code = static_cast<FT_ULong>(kFirstChar + i);
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0 ||
                (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY &&
                 face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO))
            {
                FT_Done_Face(face);
                FT_Done_FreeType(library);
                m_bits = {};
                char which[32];
                std::snprintf(which, sizeof which, "character %d", kFirstChar + i);
                setError("Cannot render a glyph of the font", which);
                return false;
            }
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            Glyph& g = m_glyphs[i];
            g.width = static_cast<int32_t>(bm.width);
            g.rows = static_cast<int32_t>(bm.rows);
            // The origin is measured from the bitmap's left edge and bottom: 12 rows with a
            // bitmap_top of 9 give originY 3, so three rows hang below the baseline.
            g.originX = -slot->bitmap_left;
            g.originY = g.rows - slot->bitmap_top;
            // The advance is in 64ths of a pixel, and adding 32 rounds it: 600 (9.375) gives 9,
            // 608 (9.5) gives 10.
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            g.offset = offset;
            const int32_t bytes = g.width;
            if (pass == 1)
            {
                // Grey levels of 0 .. num_grays - 1 scale to 0 .. 255.
                const int32_t greys = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                for (int32_t r = 0; r < g.rows; ++r)
                {
                    // FreeType's rows run top down; ours bottom up.
                    const unsigned char* src =
                        bm.buffer + (bm.pitch >= 0 ? r * bm.pitch : (bm.rows - 1 - r) * -bm.pitch);
                    // With 3 rows of 5 bytes, the top row (r = 0) goes to offset + 10.
                    unsigned char* dst = m_bits.data() + offset + (g.rows - 1 - r) * bytes;
                    for (int32_t c = 0; c < g.width; ++c)
                    {
                        // One bit a pixel, highest bit first: column 10 is bit 5 of byte 1.
                        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) // a face's embedded one-bit strike
                            dst[c] = ((src[c / 8] >> (7 - c % 8)) & 1) ? 255 : 0;
                        else
                            dst[c] = static_cast<unsigned char>(src[c] * 255 / greys);
                    }
                }
            }
            offset += bytes * g.rows;
        }
        if (pass == 0)
        {
            total = offset;
            try
            {
                m_bits.assign(static_cast<size_t>(total > 0 ? total : 1), 0);
            }
            catch (const std::bad_alloc&)
            {
                FT_Done_Face(face);
                FT_Done_FreeType(library);
                setError("Out of memory for the glyph bitmaps", m_path);
                return false;
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Set only here, so after a failure the height stays 0, as release left it.
    m_pixelHeight = pixelHeight;
    m_error[0] = '\0';
    return true;
}

int32_t GlyphFont::textWidth(const char* text) const
{
    if (!isLoaded() || text == nullptr)
    {
        return 0;
    }
    int32_t width = 0;
    // Read as unsigned, so that bytes from 128 up do not turn negative in the glyph lookup.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        if (hasGlyph(*p))
        {
            width += glyph(*p).advance;
        }
    }
    return width;
}
