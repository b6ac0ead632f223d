#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/FrameCompositor.h"
#include "core/ParallelFor.h"
#include "display/PictureGrade.h"
#include "display/PictureStorage.h"
#include "display/QuadCanvas.h"
#include "display/TextShadowCache.h"

// A display without a window: the rasteriser of every drawing operation on the processor, with
// the meaning the OpenGL display gives it, into a PictureStorage (floats, or the composed 8-bit
// image), which can be read back as 8-bit RGB (capture/PngWriter writes it as PNG). Used by the
// headless tools, the tests and the benchmarks, and under a window that shows the finished image.
//
// Colours handed to the operations are never clamped before they are stored. The traced quads
// may be filled into the floats band by band on the tracing threads (quadCanvas()); with
// Composed storage they are filled into the composed image band by band (compositor()), and
// every later operation works on each pixel's levels in floats, as an 8-bit framebuffer blends.
class ImageDisplay : public Display, public QuadCanvas
{
public:
    using Storage = PictureStorage::Kind;

    explicit ImageDisplay(Storage storage = Storage::Float) : m_picture(storage) {}
    ~ImageDisplay() override;

    // Also allocates the image (black) for the configured size.
    void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) override;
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
    int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) override;
    void drawText(float x, float y, int32_t font, const char* text, Vector3 colour) override;
    void drawCentredText(float y, int32_t font, const char* text, Vector3 colour) override;
    void drawTextShade(float x, float y, int32_t font, const char* text, float opacity) override;
    // The shades' mask, kept from frame to frame (TextShadowCache), scales the picture once.
    void drawTextShades(float x, float y, int32_t font, const char* text, const TextShade* shades,
                        int32_t count) override;
    int32_t textWidth(int32_t font, const char* text) override;
    void gradePicture() override;
    // The composed image (Composed storage, at the configured size), settled; null otherwise.
    FrameCompositor* compositor() override;
    // The same with the frame's clear left to the traced quads, which cover it.
    FrameCompositor* compositorToCover() override;
    // Composed storage: what was drawn over the traced picture goes into its image, each
    // channel rounded to a level once (the pieces of rows drawn over are kept in floats until
    // then).
    void settle();
    // The compositor to cover, when there is one (Composed storage, or a display built on this
    // one that composes); otherwise, with Float storage, the float picture itself while fragments are
    // stored as they come (no blending), so that the rows drawGradientQuad would write are filled
    // by fillGradientQuadRows from the tracing threads instead.
    QuadCanvas* quadCanvas() override;
    // Float storage: the part in the clip of a gradient quad drawn with no blending,
    // the same floats drawGradientQuad stores there (which calls it for the whole quad).
    void fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                              const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft,
                              const GradientQuad::Clip& clip) override;
    void markFilled() override {}
    // Large textured quads (lens flares), fades and darkened boxes, clearing, the settling of
    // what was drawn over the composed picture and reading it as RGBA are split by rows over
    // these workers: every pixel goes through the same operations in the same order as on one
    // thread.
    void shareWorkers(ParallelFor* workers) override;

    // The colour stored at a pixel (black outside the image).
    Vector3 pixel(int32_t x, int32_t y) const { return m_picture.pixel(x, y); }
    // The image as 8-bit RGB (width x height x 3 bytes, top row first), each channel rounded.
    void readRgb(uint8_t* rgb) const { m_picture.readRgb(rgb); }
    // The image as opaque 8-bit RGBA (width x height x 4 bytes, top row first), each channel
    // rounded as readRgb rounds it: what an encoder takes, without an RGB copy.
    void readRgba(uint8_t* rgba) const { m_picture.readRgba(rgba); }
    bool readFrame(uint8_t* rgb) override
    {
        readRgb(rgb);
        return true;
    }
    const char* error() const { return m_error; }

    // Quads drawn since configure or the last resetCounters (every kind of quad operation).
    int64_t quadCount() const { return m_quadCount; }
    // Gradient quads only (the ray-traced blocks).
    int64_t gradientQuadCount() const { return m_gradientQuadCount; }
    int64_t texturedQuadCount() const { return m_texturedQuadCount; }
    void resetCounters();

    // Blend state as the OpenGL display would hold it.
    enum class BlendFactors
    {
        OneZero,
        Additive,
        SourceAlpha,
        ZeroOne
    };
    bool blendEnabled() const { return m_blendEnabled; }
    BlendFactors blendFactors() const { return m_blendFactors; }

    int32_t textureCount() const { return static_cast<int32_t>(m_textures.size()); }
    // Size of an uploaded texture (0 for an unknown id or an incomplete texture).
    int32_t textureWidth(int32_t id) const;
    int32_t textureHeight(int32_t id) const;

protected:
    // The workers shared with this display (shareWorkers), or null.
    ParallelFor* sharedWorkers() const { return m_picture.workers(); }
    // Composed storage: the picture composed in these words from now on (a frame starts with a
    // clear), or in its own image again (null); FrameCompositor::composeInto.
    void composeInto(uint32_t* words, FrameCompositor::WordOrder order) { m_picture.composeInto(words, order); }

private:
    void releaseFonts();
    struct Image
    {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> texels; // RGBA; empty for an incomplete texture
    };

    // Writes one fragment through the current blend state.
    void putFragment(int32_t x, int32_t y, float r, float g, float b, float a);
    // The fragment blended over a pixel's colour p (clamped as it is stored).
    void blendFragment(float p[3], float r, float g, float b, float a) const;
    // Float storage with a picture, fragments stored as they come (no blending): a gradient
    // quad's rows are then filled by fillGradientQuadRows.
    bool storesFragments() const;
    // A textured quad's rows, as drawTexturedQuad has laid them out.
    struct TexturedRows
    {
        const Image* image; // null: white
        int32_t x, y, i0, i1;
        float sy;
        Vector3 tint;
        bool additive;
    };
    // Rows j (from the quad's top) jBegin .. jEnd - 1 of the quad, adding the pieces lifted to lifts.
    void drawTexturedRows(const TexturedRows& quad, int32_t jBegin, int32_t jEnd, int32_t& lifts);
    // Text in a colour blended by coverage times opacity.
    void blendText(float x, float y, int32_t font, const char* text, Vector3 colour, float opacity);
    void fillBlack(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float opacity);
    // Where a texture coordinate samples along one axis of a texture of `size` texels: the two
    // texels (wrapped) and the second one's weight.
    struct Tap
    {
        int32_t first = 0;
        int32_t second = 0;
        float weight = 0.0f;
    };
    static Tap tapOf(float s, int32_t size);
    static void sampleLinear(const Image& image, const Tap& column, const Tap& row, float rgba[4]);
    // Whether the four texels sampleLinear blends are black (red, green and blue all 0).
    static bool blackTaps(const Image& image, const Tap& column, const Tap& row);

    PictureStorage m_picture;
    PictureGrade m_grade;
    std::vector<Image> m_textures;
    std::vector<Tap> m_columnTaps; // a textured quad's columns, one per pixel of the image's width
    bool m_blendEnabled = false;
    BlendFactors m_blendFactors = BlendFactors::OneZero; // OpenGL's initial factors
    int64_t m_quadCount = 0;
    int64_t m_gradientQuadCount = 0;
    int64_t m_texturedQuadCount = 0;
    std::vector<int32_t> m_fonts; // ids this display holds in the shared glyph font cache
    TextShadowCache m_shadows;    // text shadows of recent frames, by font id
    char m_error[512] = "";
};
