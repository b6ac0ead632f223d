#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

// The drawing side of a display: what a frame is drawn with (smooth-shaded and textured quads,
// blending, fades, darkened boxes and text) onto a picture of a size and view. Screen positions
// are pixels from the top-left corner, y down. The flares, titles, credits and overlays draw
// through it; the window and the picture's way to the screen are the display's other side
// (Presentation).
class Painter
{
public:
    virtual ~Painter() = default;
    virtual int32_t height() const = 0;
    virtual int32_t width() const = 0;
    // Vertical extent of the view plane relative to the horizontal one (View).
    virtual float viewScale() const = 0;
    // Uploads an RGBA image (4 bytes per texel, R, G, B, A, row after row) and returns its id.
    virtual int32_t uploadTexture(int32_t width, int32_t height, const void* texels) = 0;
    // Smooth-shaded quad with inclusive corners (x, y) .. (x + w - 1, y + h - 1); colours of the
    // top-left, top-right, bottom-right and bottom-left corners.
    virtual void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* topLeft,
                                  const Vector3* topRight, const Vector3* bottomRight, const Vector3* bottomLeft) = 0;
    // Textured quad over the same inclusive corners, texels multiplied by the tint.
    virtual void drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture, const Vector3* tint) = 0;
    // How drawing combines with what is drawn: replaces it (Off), or adds to it (one, one).
    enum class BlendMode
    {
        Off,
        Additive
    };
    virtual void setBlendMode(BlendMode mode) = 0;
    // Black over the whole window with the given opacity.
    virtual void fadeScreen(float opacity) = 0;
    // Black over the rectangle (x, y) .. (x + w, y + h) with the given opacity.
    virtual void darkenRect(int32_t x, int32_t y, int32_t w, int32_t h, float opacity) = 0;
    virtual int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) = 0;
    // Text whose baseline starts at (x, y).
    virtual void drawText(float x, float y, int32_t font, const char* text, Vector3 colour) = 0;
    virtual void drawCentredText(float y, int32_t font, const char* text, Vector3 colour) = 0;
    // Black text whose baseline starts at (x, y), blended over the picture at this opacity
    // (0..1) times each pixel's coverage: what soft text shadows are built from.
    virtual void drawTextShade(float x, float y, int32_t font, const char* text, float opacity) = 0;
    // One shade of a text's shadow: its offset from the text's position and its opacity.
    struct TextShade
    {
        float dx = 0.0f, dy = 0.0f, opacity = 0.0f;
    };
    // The text's shades, in order: drawTextShade at (x + dx, y + dy) with each one's opacity
    // (the default). A display may instead scale the picture by what they make together, kept
    // for the next frame's same text (within a level of the shades drawn one by one).
    virtual void drawTextShades(float x, float y, int32_t font, const char* text, const TextShade* shades,
                                int32_t count);
    virtual int32_t textWidth(int32_t font, const char* text) = 0;
};
