/*
 * Turns a text's shades into a grid of darkening factors and hands the same grid back while the
 * text keeps its glyph layout. A request first collects its glyph positions into scratch vectors,
 * which are then compared with the stored entries. A match up to a whole-pixel shift only moves
 * the stored rectangle; otherwise the grid is computed into a new entry or over the least recently
 * used one. Lookups change the scratch vectors and the clock without locking, so only one thread
 * at a time may ask.
 */
#include "display/TextShadowCache.h"

#include <algorithm>
#include <cstring>

#include "display/GlyphFont.h"

namespace
{

float clampOpacity(float v)
{
    // The negated test also sends a NaN opacity to 0, so it cannot spread into the factors.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

} // namespace

void TextShadowCache::place(const GlyphFont& glyphs, float x, float y, const char* text,
                            const Display::TextShade* shades, int32_t count, int32_t width, int32_t height)
{
    m_placements.clear();
    m_placed.clear();
    for (int32_t s = 0; s < count; ++s)
        m_placed.push_back(glyphs.placeText(x + shades[s].dx, y + shades[s].dy, width, height, text,
                                            [&](unsigned char, const GlyphFont::Glyph&, int32_t left, int32_t top) {
                                                m_placements.push_back(Placement{left, top});
                                            })
                               ? 1
                               : 0);
}

const TextShadowCache::Mask* TextShadowCache::find(const GlyphFont& glyphs, int32_t font, float x, float y,
                                                   const char* text, const Display::TextShade* shades, int32_t count,
                                                   int32_t width, int32_t height)
{
    place(glyphs, x, y, text, shades, count, width, height);
    if (m_placements.empty())
        return nullptr;
    // Advanced once per request that lands a glyph, so a larger used means a more recent request.
    ++m_clock;
    Entry* oldest = nullptr;
    for (Entry& e : m_entries)
    {
        // The equal sizes also keep the position loop below within both lists.
        if (e.font == font && e.text == text && e.placed == m_placed && e.placements.size() == m_placements.size() &&
            std::equal(e.shades.begin(), e.shades.end(), shades, shades + count,
                       [](const Display::TextShade& a, const Display::TextShade& b)
                       { return a.dx == b.dx && a.dy == b.dy && a.opacity == b.opacity; }))
        {
            // The same glyphs, each moved by the first one's move: the mask moves with them.
            const int32_t dx = m_placements[0].left - e.placements[0].left;
            const int32_t dy = m_placements[0].top - e.placements[0].top;
            // The shift must hold for every glyph, since each is placed in whole pixels. Lefts of
            // 100 and 140 that become 103 and 143 match with dx = 3; 103 and 144 do not, and the
            // search goes on.
            bool moved = true;
            for (size_t i = 0; i < m_placements.size() && moved; ++i)
                moved = m_placements[i].left == e.placements[i].left + dx &&
                        m_placements[i].top == e.placements[i].top + dy;
            if (moved)
            {
                // The next shift is measured from these positions, so they must change together
                // with the mask's corner. The factors are untouched, so mask.keep still points at
                // them.
                e.placements.swap(m_placements);
                e.mask.left += dx;
                e.mask.top += dy;
                e.used = m_clock;
                return &e.mask;
            }
        }
        if (oldest == nullptr || e.used < oldest->used)
            oldest = &e;
    }
    Entry* entry = oldest;
    // With fewer than 32 entries a fresh one is added; after that the one with the smallest used
    // is overwritten, and a mask pointer handed out for it earlier then describes the new text.
    if (m_entries.size() < static_cast<size_t>(kTexts))
    {
        if (m_entries.capacity() < static_cast<size_t>(kTexts))
            m_entries.reserve(kTexts); // entries stay where they are
        entry = &m_entries.emplace_back();
    }
    entry->font = font;
    entry->text = text;
    entry->shades.assign(shades, shades + count);
    // build reads the entry's text, shades and placed flags, so they are set before it runs.
    entry->placed = m_placed;
    entry->placements.swap(m_placements);
    entry->used = m_clock;
    build(*entry, glyphs, x, y, width, height);
    return &entry->mask;
}

void TextShadowCache::build(Entry& entry, const GlyphFont& glyphs, float x, float y, int32_t width, int32_t height)
{
    // The rectangle every glyph of every shade covers.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (size_t s = 0; s < entry.shades.size(); ++s)
        if (entry.placed[s] != 0)
            glyphs.placeText(x + entry.shades[s].dx, y + entry.shades[s].dy, width, height, entry.text.c_str(),
                             [&](unsigned char, const GlyphFont::Glyph& g, int32_t l, int32_t t)
                             {
                                 // A glyph without pixels must not stretch the rectangle, though
                                 // its position still counts when layouts are compared.
                                 if (g.width <= 0 || g.rows <= 0)
                                     return;
                                 left = any ? std::min(left, l) : l;
                                 top = any ? std::min(top, t) : t;
                                 right = any ? std::max(right, l + g.width) : l + g.width;
                                 bottom = any ? std::max(bottom, t + g.rows) : t + g.rows;
                                 any = true;
                             });
    Mask& mask = entry.mask;
    mask = Mask{left, top, any ? right - left : 0, any ? bottom - top : 0, nullptr};
    entry.keep.assign(static_cast<size_t>(mask.width) * mask.height, 1.0f);
    // Taken only after assign, which may move the vector's storage.
    mask.keep = entry.keep.data();
    // Each shade scales what it covers by one minus its coverage times its opacity, as black
    // blended over the picture does.
    for (size_t s = 0; s < entry.shades.size(); ++s)
    {
        if (entry.placed[s] == 0)
            continue;
        const float opacity = clampOpacity(entry.shades[s].opacity);
        glyphs.placeText(x + entry.shades[s].dx, y + entry.shades[s].dy, width, height, entry.text.c_str(),
                         [&](unsigned char, const GlyphFont::Glyph& g, int32_t l, int32_t t)
                         {
                             for (int32_t row = 0; row < g.rows; ++row)
                             {
                                 // Glyph rows run opposite to mask rows: with 8 rows and t equal
                                 // to mask.top, glyph row 0 goes to mask row 7.
                                 float* keep =
                                     &entry.keep[static_cast<size_t>(t + g.rows - 1 - row - mask.top) * mask.width +
                                                 (l - mask.left)];
                                 for (int32_t column = 0; column < g.width; ++column)
                                 {
                                     const uint8_t c = glyphs.coverage(g, column, row);
                                     // Full coverage at opacity 0.5 halves the factor; a second
                                     // such shade on the same pixel brings it to 0.25.
                                     if (c != 0)
                                         keep[column] *= 1.0f - static_cast<float>(c) / 255.0f * opacity;
                                 }
                             }
                         });
    }
}
