#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

class FrameCompositor;
class FrameStages;
class ParallelFor;
class QuadCanvas;

// The presentation surface: output size and the drawing operations. Screen positions are
// pixels from the top-left corner, y down.
class Display
{
public:
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_viewScale = 0.0f; // vertical extent of the view plane relative to the horizontal one
                              // in the classic 4:3 picture (View::kClassicScale); View widens it
    int32_t m_bitsPerPixel = 0;
    bool m_fullscreen = false;
    int32_t m_layout = 0; // counts configure calls: a new size needs new fonts

    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // --- virtual operations, in slot order ---
    virtual ~Display();
    // Stores the size, view and mode.
    virtual void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen);
    virtual bool createWindow() = 0;
    virtual void clear(const Vector3& colour) = 0;
    virtual void swapBuffers() = 0;
    virtual void shutdown() = 0;
    virtual int32_t height() const { return m_height; }
    virtual int32_t width() const { return m_width; }
    virtual float viewScale() const { return m_viewScale; }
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
    // The image this display composes gradient quads into on the processor, when it does: a
    // renderer may then fill it band by band from several threads, each band clipped to its
    // own rows, instead of drawing the quads one by one. Null (the default) when quads must
    // go through drawGradientQuad.
    virtual FrameCompositor* compositor() { return nullptr; }
    // Where a renderer may fill the traced quads band by band from several threads, each band
    // clipped to its own rows, at this point of the frame: the compositor (the default), or
    // another picture the display holds on the processor. Null when quads must go through
    // drawGradientQuad.
    virtual QuadCanvas* quadCanvas();
    // Threads the display may split large pieces of its own drawing over (the tracing workers,
    // which are idle while it draws); null: the drawing thread alone. Ignored by default. The
    // lender takes them back (null) before they go.
    virtual void shareWorkers(ParallelFor* workers) { (void)workers; }
    // Finishes the picture drawn so far in this frame in the remastered look (PictureGrade): the
    // traced scene, before anything is drawn over it. Does nothing (the default) on a display
    // that cannot reach its picture.
    virtual void gradePicture() {}
    // Shows the picture traced (and graded) this frame, before anything is drawn over it: a
    // display that composes the traced blocks into an image of its own uploads and draws it
    // here, once a frame. Does nothing (the default) on a display that draws into its picture.
    virtual void presentPicture() {}
    // Copies the picture drawn so far in this frame into rgb (width x height x 3 bytes, top row
    // first). False (the default) when the display cannot read its picture back.
    virtual bool readFrame(uint8_t* rgb)
    {
        (void)rgb;
        return false;
    }

    // --- stage times ---
    // Where the time of drawing the traced picture and of swapping goes (FrameStages): the main
    // loop lends its stage times for the frames it times; null (the default) while none does.
    void timeStagesIn(FrameStages* stages) { m_stageTimes = stages; }
    FrameStages* stageTimes() const { return m_stageTimes; }

private:
    FrameStages* m_stageTimes = nullptr;
};
