/*
 * Draws frames with fixed-function OpenGL calls. Gradient quads either fill the compositor's image
 * or wait in the batch arrays, and the methods that draw something else, change state or read back
 * call flush first, so queued quads keep their place in the order. A frame runs from clear, which
 * also takes up a changed window size, through the gradient quads, an optional gradePicture and
 * presentPicture, to textured quads, text and fades, and ends in swapBuffers. With the composed
 * presenter presentPicture covers the whole picture, so drawing that goes straight to OpenGL
 * belongs after it.
 */
#include "platform/sdl/GLDisplay.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <new>

#include <GL/gl.h>

#include "core/FrameStages.h"
#include "display/GlyphFont.h"
#include "core/MessageBox.h"
#include "platform/sdl/GLWindow.h"

// The window is held by reference and not owned, so it has to outlive the display.
GLDisplay::GLDisplay(GLWindow& window) : m_window(window) {}

// Frees the batch arrays and nothing else; textures, cached fonts and the window are let go in
// shutdown, which this does not call.
GLDisplay::~GLDisplay()
{
    delete[] m_batchVertices;
    delete[] m_batchColours;
}

bool GLDisplay::createWindow()
{
    // The arrays survive shutdown, so opening the window a second time uses them again. They hold
    // 4096 quads: 32768 floats of corners and 49152 of colours.
    if (m_batchVertices == nullptr)
    {
        m_batchVertices = new (std::nothrow) float[kBatchQuads * 4 * 2];
        m_batchColours = new (std::nothrow) float[kBatchQuads * 4 * 3];
        // Both arrays or neither: drawGradientQuad tests m_batchVertices alone, so a lone vertex
        // array would send it writing through a null colour pointer.
        if (m_batchVertices == nullptr || m_batchColours == nullptr)
        {
            // Without the arrays every quad is drawn on its own.
            delete[] m_batchVertices;
            delete[] m_batchColours;
            m_batchVertices = nullptr;
            m_batchColours = nullptr;
        }
    }
    m_batchCount = 0;
    if (!m_window.open(m_width, m_height, m_bitsPerPixel, m_fullscreen))
    {
        // A failed open clears the full-screen choice, so another call asks for an ordinary
        // window.
        m_fullscreen = false;
        return false;
    }
    layout();
    if (m_presenter == Presenter::Composed && !createFrameTexture())
    {
        // Without the image or its texture every quad goes to OpenGL on its own.
        m_presenter = Presenter::Quads;
    }
    return true;
}

// Runs from createWindow and from clear when the drawable's size has changed. A new picture size
// replaces what depends on it; the viewport and matrices are set again in either case, because the
// offset can move while the size stays and a new context starts without them.
void GLDisplay::layout()
{
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    m_window.drawableSize(drawableWidth, drawableHeight);
    const WindowFit fit = WindowFit::of(m_aspect, drawableWidth, drawableHeight, m_width, m_height);
    const int32_t width = fit.width;
    const int32_t height = fit.height;
    if (width != m_width || height != m_height)
    {
        // Quads still queued were placed for the old size, so they are drawn before the projection
        // changes.
        flush();
        // Fonts are dropped, not rebuilt: findFont no longer knows the old ids, so callers have to
        // call createFont again after a size change.
        releaseFonts();
        configure(width, height, m_viewScale, m_bitsPerPixel, m_fullscreen);
        // A texture that is still large enough is kept. One of 1024 x 512 made for 640 x 480 also
        // serves 800 x 500, but 800 x 600 needs a new one.
        if (m_frameTexture != 0 && (width > m_frameTextureWidth || height > m_frameTextureHeight))
        {
            GLuint name = m_frameTexture;
            glDeleteTextures(1, &name);
            m_frameTexture = 0;
        }
        // With the texture kept, just the compositor's image changes size; when there is no
        // texture, createFrameTexture below does both.
        if (m_presenter == Presenter::Composed && m_frameTexture != 0 && !m_compositor.resize(width, height))
        {
            m_presenter = Presenter::Quads;
        }
        if (m_presenter == Presenter::Composed && m_frameTexture == 0 && m_window.isOpen() && !createFrameTexture())
        {
            m_presenter = Presenter::Quads;
        }
    }
    m_viewportX = fit.x;
    m_viewportY = fit.y;
    applyInitialState();
}

// Needs the context current, as it deletes the textures; shutdown has its own loop for after the
// context has ended.
void GLDisplay::releaseFonts()
{
    for (int32_t i = 0; i < m_fontCount; ++i)
    {
        GLuint name = m_fonts[i].texture;
        glDeleteTextures(1, &name);
        GlyphFont::releaseCached(m_fonts[i].glyphFont);
    }
    m_fontCount = 0;
}

// Sizes the compositor's image and makes the texture it is uploaded to. On false m_frameTexture is
// left as it was, and the callers fall back to the quads presenter.
bool GLDisplay::createFrameTexture()
{
    if (!m_compositor.resize(m_width, m_height))
    {
        return false;
    }
    // OpenGL 1.1 takes power-of-two textures; the frame fills the top-left part of one.
    m_frameTextureWidth = 1;
    // Doubles from 1 to the first power of two that holds the picture: a width of 640 gives 1024
    // and a height of 480 gives 512.
    while (m_frameTextureWidth < m_width)
        m_frameTextureWidth *= 2;
    m_frameTextureHeight = 1;
    while (m_frameTextureHeight < m_height)
        m_frameTextureHeight *= 2;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The null pointer reserves storage without filling it; presentComposedFrame uploads the
    // pixels for each picture it shows.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_frameTextureWidth, m_frameTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &name);
        return false;
    }
    m_frameTexture = name;
    return true;
}

void GLDisplay::presentComposedFrame()
{
    // Without quads in the image there is nothing to show, and drawing it anyway would cover what
    // is already in the back buffer.
    if (m_presenter != Presenter::Composed || !m_compositor.hasQuads())
    {
        return;
    }
    FrameStages::Timer timer(stageTimes(), FrameStages::Present);
    glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Replaces just the part of the texture the picture uses; the rest is never sampled, as the
    // coordinates below stop at s and t.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_compositor.pixels());
    glEnable(GL_TEXTURE_2D);
    // The texture is multiplied by the current colour, so white is needed to show the image
    // unchanged.
    glColor3f(1.0f, 1.0f, 1.0f);
    // Share of the texture the picture fills: 640 of 1024 gives s = 0.625, and 480 of 512 gives t
    // = 0.9375.
    const float s = static_cast<float>(m_width) / static_cast<float>(m_frameTextureWidth);
    const float t = static_cast<float>(m_height) / static_cast<float>(m_frameTextureHeight);
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(w, 0.0f);
    glTexCoord2f(s, t);
    glVertex2f(w, h);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, h);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // The image is on screen; what comes next in the frame is drawn over it.
    m_compositor.markPresented();
}

void GLDisplay::applyInitialState()
{
    // Viewport and projection have the same size, so one unit is one pixel; the viewport's origin
    // alone moves the picture inside the window.
    glViewport(m_viewportX, m_viewportY, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, m_width, m_height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glShadeModel(GL_SMOOTH);
}

void GLDisplay::shutdown()
{
    // Flushing and deleting the texture need a live context, so they come before close and are
    // skipped when the window is not open.
    if (m_window.isOpen())
    {
        flush();
        if (m_frameTexture != 0)
        {
            GLuint name = m_frameTexture;
            glDeleteTextures(1, &name);
        }
    }
    m_frameTexture = 0;
    m_window.close();
    // The cache references are given back whether or not the window was open, one for each entry
    // createFont stored.
    for (int32_t i = 0; i < m_fontCount; ++i)
        GlyphFont::releaseCached(m_fonts[i].glyphFont);
    m_fontCount = 0; // the font textures ended with the context
    m_batchCount = 0;
}

void GLDisplay::clear(const Vector3& colour)
{
    // Quads left from the last frame are drawn first, so they cannot turn up on top of the cleared
    // one.
    flush();
    // The size is taken up here, at the start of a frame, so that one frame is not drawn in two
    // sizes.
    if (m_window.takeResized())
    {
        layout();
    }
    if (m_presenter == Presenter::Composed)
    {
        m_compositor.clear(colour);
    }
    glClearColor(colour.x, colour.y, colour.z, 0.5f);
    // Runs with the composed presenter too. The viewport does not limit glClear, so the borders
    // around the picture are cleared along with it.
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLDisplay::swapBuffers()
{
    // Flushing before the timer starts keeps the time of drawing queued quads under Present, where
    // flush books it, and out of Swap. The composed image is not drawn here: presentPicture must
    // have run earlier in the frame.
    flush();
    FrameStages::Timer timer(stageTimes(), FrameStages::Swap);
    m_window.swap();
}

void GLDisplay::setBatching(bool on)
{
    // Queued quads go out first, or quads drawn singly after switching batching off would land
    // beneath older ones.
    flush();
    m_batching = on;
}

void GLDisplay::presentPicture()
{
    flush();
    presentComposedFrame();
}

// Draws the queued quads in the order they were added and empties the queue; with an empty queue
// it makes no OpenGL call, so callers can use it freely.
void GLDisplay::flush()
{
    if (m_batchCount == 0)
    {
        return;
    }
    FrameStages::Timer timer(stageTimes(), FrameStages::Present);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, m_batchVertices);
    glColorPointer(3, GL_FLOAT, 0, m_batchColours);
    // Four vertices make a quad, so 100 queued quads draw 400 vertices. The pointers are read
    // during this call, after which the arrays can be filled again.
    glDrawArrays(GL_QUADS, 0, m_batchCount * 4);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    m_batchCount = 0;
}

FrameCompositor* GLDisplay::compositor()
{
    // Also null while the image's size differs from the picture's, so a caller cannot fill it with
    // coordinates meant for another size.
    if (m_presenter != Presenter::Composed || m_compositor.width() != m_width || m_compositor.height() != m_height)
        return nullptr;
    return &m_compositor;
}

// Changes the compositor's image in place, so it has an effect only between the last gradient quad
// and presentPicture, which uploads the image.
void GLDisplay::gradePicture()
{
    if (m_presenter != Presenter::Composed || !m_compositor.hasQuads())
        return;
    // The grade is resized when the image's size has changed; if that fails, the picture is shown
    // ungraded.
    if ((m_grade.width() != m_compositor.width() || m_grade.height() != m_compositor.height()) &&
        !m_grade.resize(m_compositor.width(), m_compositor.height()))
        return;
    m_grade.apply(m_compositor.words());
}

// Takes one of three ways: into the compositor's image, straight to OpenGL as a begin/end pair, or
// into the batch arrays for a later flush. The corners run clockwise from the top left in each.
void GLDisplay::drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* topLeft,
                                 const Vector3* topRight, const Vector3* bottomRight, const Vector3* bottomLeft)
{
    if (m_presenter == Presenter::Composed)
    {
        m_compositor.fillGradientQuad(x, y, w, h, *topLeft, *topRight, *bottomRight, *bottomLeft);
        return;
    }
    const float x0 = static_cast<float>(x);
    const float y0 = static_cast<float>(y);
    // Corner to corner, as the blocks share their corners; a quad one pixel across covers that
    // pixel (a line of the anatomy's outlines), where corner to corner would cover nothing.
    const float x1 = static_cast<float>(w > 1 ? x + w - 1 : x + 1);
    // With y = 10 a height of 8 gives y1 = 17, and a height of 1 gives 11.
    const float y1 = static_cast<float>(h > 1 ? y + h - 1 : y + 1);
    if (!m_batching || m_batchVertices == nullptr)
    {
        glBegin(GL_QUADS);
        glColor3f(topLeft->x, topLeft->y, topLeft->z);
        glVertex2f(x0, y0);
        glColor3f(topRight->x, topRight->y, topRight->z);
        glVertex2f(x1, y0);
        glColor3f(bottomRight->x, bottomRight->y, bottomRight->z);
        glVertex2f(x1, y1);
        glColor3f(bottomLeft->x, bottomLeft->y, bottomLeft->z);
        glVertex2f(x0, y1);
        glEnd();
        return;
    }
    // A full batch is drawn to make room; flush sets the count to 0, so the offsets below start
    // again at the front of the arrays.
    if (m_batchCount == kBatchQuads)
    {
        flush();
    }
    // A quad takes 8 vertex floats and 12 colour floats, so with 3 quads queued the next one
    // starts at floats 24 and 36.
    float* v = m_batchVertices + m_batchCount * 8;
    float* c = m_batchColours + m_batchCount * 12;
    const Vector3* corners[4] = {topLeft, topRight, bottomRight, bottomLeft};
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i)
    {
        v[i * 2] = xs[i];
        v[i * 2 + 1] = ys[i];
        c[i * 3] = corners[i]->x;
        c[i * 3 + 1] = corners[i]->y;
        c[i * 3 + 2] = corners[i]->z;
    }
    ++m_batchCount;
}

// Returns the OpenGL texture name as the id that drawTexturedQuad takes. The texels are read as
// four bytes each, RGBA, in rows without padding.
int32_t GLDisplay::uploadTexture(int32_t width, int32_t height, const void* texels)
{
    flush();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // OpenGL's default reduction filter expects mipmaps; as none are uploaded, the texture would
    // count as incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return static_cast<int32_t>(name);
}

// Stretches the whole texture over the quad, multiplied by the tint and mixed by the blend mode in
// force. It bypasses the compositor.
void GLDisplay::drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture, const Vector3* tint)
{
    flush();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glEnable(GL_TEXTURE_2D);
    glColor3f(tint->x, tint->y, tint->z);
    const float x0 = static_cast<float>(x);
    const float y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + w - 1);
    const float y1 = static_cast<float>(y + h - 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void GLDisplay::setBlendMode(BlendMode mode)
{
    if (mode == BlendMode::Off)
    {
        flush();
        glDisable(GL_BLEND);
    }
    else
    {
        flush();
        // Adds the drawn colour to the picture, each channel stopping at full: 0.6 over 0.7 gives
        // 1.0.
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
    }
}

// Scales the picture beneath by 1 - opacity: 0.25 leaves three quarters of its brightness.
// Blending is off afterwards, so an additive mode set earlier has to be set again.
void GLDisplay::blackQuad(float x0, float y0, float x1, float y1, float opacity)
{
    flush();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, opacity);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_BLEND);
}

void GLDisplay::fadeScreen(float opacity)
{
    blackQuad(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height), opacity);
}

void GLDisplay::darkenRect(int32_t x, int32_t y, int32_t w, int32_t h, float opacity)
{
    // The far edges are x + w and y + h, so the full rectangle is covered: x = 10 and w = 8 darken
    // pixels 10 to 17.
    blackQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h),
              opacity);
}

// Measures the glyphs, packs their coverage into one texture and stores a FontEntry. Once the
// glyph font is acquired, each later failure gives it back before returning 0.
int32_t GLDisplay::createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline)
{
    (void)underline;
    flush();
    if (!m_window.isOpen())
    {
        return 0;
    }
    if (m_fontCount == kMaxFonts)
    {
        MessageBox::show("Error", "Too many fonts.");
        return 0;
    }
    const int32_t id = GlyphFont::acquire(typeface, pixelHeight, bold, italic);
    const GlyphFont* glyphs = GlyphFont::byId(id);
    if (glyphs == nullptr)
    {
        MessageBox::show("Error", GlyphFont::lastError());
        return 0;
    }
    // Cells of the widest and tallest glyph plus a texel of space, 16 to a row, in a
    // power-of-two texture.
    FontEntry entry{0, id, 1, 1, 0.0f, 0.0f};
    for (int32_t i = 0; i < GlyphFont::kGlyphCount; ++i)
    {
        const GlyphFont::Glyph& g = glyphs->glyph(static_cast<unsigned char>(GlyphFont::kFirstChar + i));
        entry.cellWidth = std::max(entry.cellWidth, g.width + 1);
        entry.cellHeight = std::max(entry.cellHeight, g.rows + 1);
    }
    int32_t width = 1;
    // Cells 20 texels wide need 16 x 20 = 320, so the texture becomes 512 wide.
    while (width < kFontColumns * entry.cellWidth)
        width *= 2;
    int32_t height = 1;
    // The division rounds up to whole rows: 96 glyphs take 6 rows, and at 30 texels a row the 180
    // needed become 256.
    while (height < (GlyphFont::kGlyphCount + kFontColumns - 1) / kFontColumns * entry.cellHeight)
        height *= 2;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
    {
        GlyphFont::releaseCached(id);
        MessageBox::show("Error", "The text is too large for this graphics driver's textures.");
        return 0;
    }
    // Zero is no coverage, so the spare texels between glyphs stay transparent.
    std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t i = 0; i < GlyphFont::kGlyphCount; ++i)
    {
        const GlyphFont::Glyph& g = glyphs->glyph(static_cast<unsigned char>(GlyphFont::kFirstChar + i));
        // Glyph 35 sits in column 3 of row 2; with cells of 20 x 30 its corner is at (60, 60).
        // blendText works out the same cell, so the two have to change together.
        const int32_t x0 = i % kFontColumns * entry.cellWidth;
        const int32_t y0 = i / kFontColumns * entry.cellHeight;
        // Texture rows run top down, the glyph's rows bottom up.
        for (int32_t r = 0; r < g.rows; ++r)
            for (int32_t c = 0; c < g.width; ++c)
                texels[static_cast<size_t>(y0 + g.rows - 1 - r) * width + x0 + c] = glyphs->coverage(g, c, r);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Clears errors left by earlier calls, so that the check after the upload reports on this
    // texture alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (name == 0 || glGetError() != GL_NO_ERROR)
    {
        if (name != 0)
            glDeleteTextures(1, &name);
        GlyphFont::releaseCached(id);
        MessageBox::show("Error", "Cannot make the texture of a font.");
        return 0;
    }
    entry.texture = name;
    entry.textureWidth = static_cast<float>(width);
    entry.textureHeight = static_cast<float>(height);
    // The caller's id is the texture name, which findFont searches for. It is never 0 here, so 0
    // stays free to mean failure.
    m_fonts[m_fontCount] = entry;
    ++m_fontCount;
    return static_cast<int32_t>(name);
}

const GLDisplay::FontEntry* GLDisplay::findFont(int32_t font) const
{
    for (int32_t i = 0; i < m_fontCount; ++i)
    {
        if (static_cast<int32_t>(m_fonts[i].texture) == font)
        {
            return &m_fonts[i];
        }
    }
    return nullptr;
}

void GLDisplay::drawText(float x, float y, int32_t font, const char* text, Vector3 colour)
{
    blendText(x, y, font, text, colour, 1.0f);
}

void GLDisplay::drawTextShade(float x, float y, int32_t font, const char* text, float opacity)
{
    blendText(x, y, font, text, Vector3(0.0f, 0.0f, 0.0f), opacity);
}

// Shared by drawText and drawTextShade. An unknown font or null text draws nothing, and returns
// before any attribute is pushed.
void GLDisplay::blendText(float x, float y, int32_t font, const char* text, Vector3 colour, float opacity)
{
    flush();
    const FontEntry* entry = findFont(font);
    const GlyphFont* glyphs = entry != nullptr ? GlyphFont::byId(entry->glyphFont) : nullptr;
    if (glyphs == nullptr || text == nullptr)
        return;
    // Saves the enable switches, blend factors, current colour and texture state changed below, so
    // glPopAttrib hands them back to the caller.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, entry->texture);
    glEnable(GL_TEXTURE_2D);
    // The alpha texture leaves the colour alone and multiplies the opacity: coverage 0.5 at
    // opacity 0.5 blends with 0.25.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(colour.x, colour.y, colour.z, opacity);
    glBegin(GL_QUADS);
    // The callback runs between glBegin and glEnd, where OpenGL allows little beyond vertex data,
    // so state changes must stay out of it.
    glyphs->placeText(x, y, m_width, m_height, text,
                      [&](unsigned char code, const GlyphFont::Glyph& g, int32_t left, int32_t top)
                      {
                          if (g.width == 0 || g.rows == 0)
                              return;
                          const int32_t i = code - GlyphFont::kFirstChar;
                          const float s0 =
                              static_cast<float>(i % kFontColumns * entry->cellWidth) / entry->textureWidth;
                          const float t0 =
                              static_cast<float>(i / kFontColumns * entry->cellHeight) / entry->textureHeight;
                          // Spans the glyph itself, not its whole cell, and the quad has the same
                          // size in pixels, so one texel lands on one pixel.
                          const float s1 = s0 + static_cast<float>(g.width) / entry->textureWidth;
                          const float t1 = t0 + static_cast<float>(g.rows) / entry->textureHeight;
                          const float x0 = static_cast<float>(left);
                          const float y0 = static_cast<float>(top);
                          const float x1 = static_cast<float>(left + g.width);
                          const float y1 = static_cast<float>(top + g.rows);
                          glTexCoord2f(s0, t0);
                          glVertex2f(x0, y0);
                          glTexCoord2f(s1, t0);
                          glVertex2f(x1, y0);
                          glTexCoord2f(s1, t1);
                          glVertex2f(x1, y1);
                          glTexCoord2f(s0, t1);
                          glVertex2f(x0, y1);
                      });
    glEnd();
    glPopAttrib();
}

// A text of 200 pixels in a picture of 640 starts at 220; one wider than the picture starts left
// of its edge. Measuring turns blending off, so this call, unlike drawText, changes the blend
// state.
void GLDisplay::drawCentredText(float y, int32_t font, const char* text, Vector3 colour)
{
    const int32_t w = textWidth(font, text);
    drawText(static_cast<float>((m_width - w) / 2), y, font, text, colour);
}

// An unknown font measures 0.
int32_t GLDisplay::textWidth(int32_t font, const char* text)
{
    flush();
    glBlendFunc(GL_ZERO, GL_ONE);
    glDisable(GL_BLEND);
    const FontEntry* entry = findFont(font);
    const GlyphFont* glyphs = entry != nullptr ? GlyphFont::byId(entry->glyphFont) : nullptr;
    return glyphs != nullptr ? glyphs->textWidth(text) : 0;
}

// Reads the back buffer, so call it before swapBuffers, and with the composed presenter after
// presentPicture, as flush does not draw the composed image.
bool GLDisplay::readPixels(uint8_t* rgb)
{
    if (!m_window.isOpen())
    {
        return false;
    }
    flush();
    // Rows are packed without padding: at a width of 638 a row is 1914 bytes, which the default
    // alignment of 4 would stretch to 1916, past what the caller's buffer allows for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(m_viewportX, m_viewportY, m_width, m_height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // OpenGL's rows run bottom up; turn them top down.
    const int32_t stride = m_width * 3;
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int32_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = rgb + top * stride;
        uint8_t* b = rgb + bottom * stride;
        for (int32_t i = 0; i < stride; ++i)
        {
            const uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
    return true;
}
