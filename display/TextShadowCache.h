#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Display.h"

class GlyphFont;

// What a text's soft shadow does to the picture under it, kept from frame to frame: the shades
// of the text at their offsets multiplied into one factor per pixel that the picture is scaled
// by, made once for a text, its font and its shades, and found again wherever the same glyphs
// land the same way relative to each other (a title held still, a credit line scrolled by
// whole pixels). A few texts are kept at once; the least recently used one makes room.
class TextShadowCache
{
public:
    // The factor each pixel of a rectangle is scaled by, row by row (1 where no shade falls).
    struct Mask
    {
        int32_t left = 0, top = 0, width = 0, height = 0;
        const float* keep = nullptr;
    };

    // The mask of drawTextShade of the text at (x + dx, y + dy) with each shade's opacity, in
    // the shades' order, in a picture of width x height pixels; null when no glyph lands.
    const Mask* find(const GlyphFont& glyphs, int32_t font, float x, float y, const char* text,
                     const Display::TextShade* shades, int32_t count, int32_t width, int32_t height);
    // Forgets every text (a new picture size, fonts released).
    void clear() { m_entries.clear(); }

    static constexpr int32_t kTexts = 32;

private:
    struct Placement
    {
        int32_t left, top;
        bool operator==(const Placement&) const = default;
    };
    struct Entry
    {
        int32_t font = 0;
        std::string text;
        std::vector<Display::TextShade> shades;
        std::vector<Placement> placements; // every glyph of every shade, in order
        std::vector<uint8_t> placed;       // per shade: whether the text's start was in the picture
        Mask mask;
        std::vector<float> keep;
        uint64_t used = 0;
    };
    // Where every glyph of every shade lands, into m_placements and m_placed.
    void place(const GlyphFont& glyphs, float x, float y, const char* text, const Display::TextShade* shades,
               int32_t count, int32_t width, int32_t height);
    void build(Entry& entry, const GlyphFont& glyphs, float x, float y, int32_t width, int32_t height);

    std::vector<Entry> m_entries;
    std::vector<Placement> m_placements; // the request's, compared with an entry's
    std::vector<uint8_t> m_placed;
    uint64_t m_clock = 0;
};
