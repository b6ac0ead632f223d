#pragma once

#include <cstdint>

#include "geometry/Vector3.h"
#include "raytracer/RendererSettings.h"

class Painter;

// The demo's text as its look draws it: plain in the classic look; in the remastered look over a
// soft black shadow (darkest under the glyphs, fading out over four pixels round them on a
// picture up to 480 high, more on a larger one), so that white text stays readable over a
// bright picture.
class ShadowedText
{
public:
    explicit ShadowedText(RendererSettings::Look look = RendererSettings::Look::Classic)
        : m_shadowed(look == RendererSettings::Look::Remastered)
    {
    }

    // Text whose baseline starts at (x, y), over its shadow.
    void draw(Painter& display, float x, float y, int32_t font, const char* text, Vector3 colour) const;
    // Text centred across the display, over its shadow.
    void drawCentred(Painter& display, float y, int32_t font, const char* text, Vector3 colour) const;
    // Only the shadow of text at (x, y): for text drawn in pieces over one shadow.
    void drawShadow(Painter& display, float x, float y, int32_t font, const char* text) const;

private:
    bool m_shadowed;
};
