#pragma once

#include <cstdint>

#include "core/Assert.h"
#include "display/Display.h"
#include "display/FrameCompositor.h"
#include "display/PictureGrade.h"
#include "display/WindowFit.h"
#include "raytracer/RendererSettings.h"

class GLWindow;

// Every drawing operation in OpenGL 1.1, on a window it is given (createWindow opens it with the
// configured size, depth and full-screen choice). After createWindow the projection maps pixels
// from the top-left corner of the client area, y down.
//
// Gradient quads (the ray-traced blocks, tens of thousands a frame) are collected into vertex
// arrays and drawn together before any other drawing, state change, read-back or swap, so the
// same quads reach the screen in the same order as one begin/end pair each would.
//
// Two presenters for the ray-traced blocks: Quads sends every gradient quad to OpenGL; Composed
// fills them on the processor into one image (FrameCompositor) that presentPicture uploads as a
// texture and draws as a single quad, before the rest of the frame (flares, text, fades).
class GLDisplay : public Display
{
public:
    // The run's presenter: Composed or Quads here (the window surface is SurfaceDisplay's).
    using Presenter = RendererSettings::Presenter;
    // The picture's shape in its window.
    using Aspect = WindowFit::Aspect;

    static constexpr int32_t kBatchQuads = 4096;
    static constexpr int32_t kMaxFonts = 64;
    static constexpr int32_t kFontColumns = 16; // glyph cells per row of a font texture

    explicit GLDisplay(GLWindow& window);

    // How gradient quads reach the screen; set before createWindow.
    void setPresenter(Presenter presenter)
    {
        QUORVINAL_ASSERT(presenter == Presenter::Composed || presenter == Presenter::Quads);
        m_presenter = presenter;
    }
    Presenter presenter() const { return m_presenter; }
    void setAspect(Aspect aspect) { m_aspect = aspect; }

    // Where the picture starts across the window's drawable, in pixels from its left edge.
    int32_t viewportX() const { return m_viewportX; }
    ~GLDisplay() override;

    bool createWindow() override;
    void clear(const Vector3& colour) override;
    void swapBuffers() override;
    void shutdown() override;
    int32_t uploadTexture(int32_t width, int32_t height, const void* texels) override;
    void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* topLeft, const Vector3* topRight,
                          const Vector3* bottomRight, const Vector3* bottomLeft) override;
    void drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture, const Vector3* tint) override;
    void setBlendMode(BlendMode mode) override;
    void fadeScreen(float opacity) override;
    void darkenRect(int32_t x, int32_t y, int32_t w, int32_t h, float opacity) override;
    // Font of the characters 32 to 127: their coverage maps in one alpha texture, whose name it
    // returns, or 0 (after telling the user why) when the typeface cannot be found or rendered.
    // The glyphs carry no underline, so that flag has no effect.
    int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) override;
    // Glyphs placed as GlyphFont::placeText places them, one textured quad each, the colour
    // blended over the picture by the glyph's coverage; the blend state stays as it was.
    // Characters outside 32 .. 127 are skipped.
    void drawText(float x, float y, int32_t font, const char* text, Vector3 colour) override;
    void drawTextShade(float x, float y, int32_t font, const char* text, float opacity) override;
    void drawCentredText(float y, int32_t font, const char* text, Vector3 colour) override;
    // Sum of the glyph advances (where the raster position would end after drawing the text).
    // Leaves blending off with the factors zero and one, as measuring by drawing does.
    int32_t textWidth(int32_t font, const char* text) override;
    // The composed presenter's image; null with the quads presenter.
    FrameCompositor* compositor() override;
    // Grades the composed image before it is shown; the quads presenter's picture stays as drawn.
    void gradePicture() override;
    // The composed presenter's image uploaded as a texture and drawn as one quad (the picture
    // traced since the last clear); nothing with the quads presenter.
    void presentPicture() override;

    // Draws any collected quads now.
    void flush();
    // Gradient quads through vertex arrays (true, the default) or one begin/end pair each.
    void setBatching(bool on);
    // Copies the back buffer into rgb (width x height x 3 bytes, top row first); false without
    // a window.
    bool readPixels(uint8_t* rgb);
    bool readFrame(uint8_t* rgb) override { return readPixels(rgb); }

private:
    // Text in a colour blended by coverage times opacity.
    void blendText(float x, float y, int32_t font, const char* text, Vector3 colour, float opacity);
    struct FontEntry
    {
        uint32_t texture;  // the glyphs' coverage, 16 cells a row
        int32_t glyphFont; // id in the shared glyph font cache
        int32_t cellWidth;
        int32_t cellHeight;
        float textureWidth;
        float textureHeight;
    };

    void applyInitialState();
    bool createFrameTexture();
    // Fits the picture to the window's drawable: a new size reconfigures the display (grid,
    // composed image, fonts) and places the viewport.
    void layout();
    void releaseFonts();
    void presentComposedFrame();
    void blackQuad(float x0, float y0, float x1, float y1, float opacity);
    const FontEntry* findFont(int32_t font) const;

    GLWindow& m_window;
    Presenter m_presenter = Presenter::Quads;
    Aspect m_aspect = Aspect::Fill;
    int32_t m_viewportX = 0;
    int32_t m_viewportY = 0;
    FrameCompositor m_compositor;
    PictureGrade m_grade;        // sized to the composed image at its first grade
    uint32_t m_frameTexture = 0; // power-of-two texture holding the composed frame
    int32_t m_frameTextureWidth = 0;
    int32_t m_frameTextureHeight = 0;
    float* m_batchVertices = nullptr; // 4 corners x (x, y) per quad
    float* m_batchColours = nullptr;  // 4 corners x (r, g, b) per quad
    int32_t m_batchCount = 0;
    bool m_batching = true;
    FontEntry m_fonts[kMaxFonts];
    int32_t m_fontCount = 0;
};
