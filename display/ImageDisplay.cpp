#include "display/ImageDisplay.h"

#include "display/FrameCompositor.h"
#include "display/GlyphFont.h"
#include "display/GradientQuad.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// clamp01 as selects, so that span loops vectorise: the same value for every input (NaN and
// anything not above 0, -0 included, to +0).
inline float clampSelect(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Whether c x 0.5 + c x 0.5 is c and c x 1 + c x 0 is c in every channel, so that the finest
// one-colour blocks are the colour itself: finite (an infinity times 0 is NaN), and zero or at
// least twice the smallest normal number (half of a smaller one may round).
bool halvesExactly(const Vector3& c)
{
    auto exact = [](float v)
    {
        return v == 0.0f || (std::isfinite(v) && std::fabs(v) >= 2.0f * FLT_MIN);
    };
    return exact(c.x) && exact(c.y) && exact(c.z);
}

int32_t wrap(int32_t i, int32_t n)
{
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

ImageDisplay::~ImageDisplay()
{
    releaseFonts();
}

void ImageDisplay::releaseFonts()
{
    for (int32_t id : m_fonts)
        GlyphFont::releaseCached(id);
    m_fonts.clear();
    m_shadows.clear(); // a released id may name another font
}

void ImageDisplay::configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen)
{
    Display::configure(width, height, viewScale, bitsPerPixel, fullscreen);
    releaseFonts(); // a new layout makes its own fonts
    m_picture.resize(width, height);
    const bool sized = width > 0 && height > 0;
    m_grade.resize(sized ? width : 0, sized ? height : 0,
                   m_picture.workers() != nullptr ? m_picture.workers()->workerCount() : 1);
    m_columnTaps.resize(sized ? width : 0);
    resetCounters();
}

bool ImageDisplay::createWindow()
{
    return true;
}

void ImageDisplay::shareWorkers(ParallelFor* workers)
{
    m_picture.shareWorkers(workers);
    if (workers != nullptr && workers->workerCount() > m_grade.workers() && m_width > 0)
        m_grade.resize(m_width, m_height, workers->workerCount());
}

FrameCompositor* ImageDisplay::compositor()
{
    return m_picture.compositor();
}

FrameCompositor* ImageDisplay::compositorToCover()
{
    // (A display built on this one may compose into an image of its own: its compositor.)
    return m_picture.kind() == Storage::Composed ? m_picture.compositorToCover() : compositor();
}

void ImageDisplay::settle()
{
    m_picture.settle();
}

void ImageDisplay::clear(const Vector3& colour)
{
    m_picture.clear(colour);
}

void ImageDisplay::swapBuffers() {}

void ImageDisplay::shutdown() {}

int32_t ImageDisplay::uploadTexture(int32_t width, int32_t height, const void* texels)
{
    // Like a new texture name: every call gets the next id, from 1. Without usable texels the
    // texture stays incomplete, and quads drawn with it show the plain tint, as in OpenGL.
    Image image;
    if (width > 0 && height > 0 && texels)
    {
        image.width = width;
        image.height = height;
        const uint8_t* bytes = static_cast<const uint8_t*>(texels);
        image.texels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    }
    m_textures.push_back(std::move(image));
    return static_cast<int32_t>(m_textures.size());
}

void ImageDisplay::putFragment(int32_t x, int32_t y, float r, float g, float b, float a)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_picture.hasImage())
        return;
    blendFragment(m_picture.at(x, y), r, g, b, a);
}

void ImageDisplay::blendFragment(float p[3], float r, float g, float b, float a) const
{
    r = PictureStorage::clamp01(r);
    g = PictureStorage::clamp01(g);
    b = PictureStorage::clamp01(b);
    a = PictureStorage::clamp01(a);
    if (!m_blendEnabled)
    {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        return;
    }
    switch (m_blendFactors)
    {
    case BlendFactors::OneZero:
        p[0] = r;
        p[1] = g;
        p[2] = b;
        break;
    case BlendFactors::Additive:
        p[0] = PictureStorage::clamp01(p[0] + r);
        p[1] = PictureStorage::clamp01(p[1] + g);
        p[2] = PictureStorage::clamp01(p[2] + b);
        break;
    case BlendFactors::SourceAlpha:
        p[0] = PictureStorage::clamp01(r * a + p[0] * (1.0f - a));
        p[1] = PictureStorage::clamp01(g * a + p[1] * (1.0f - a));
        p[2] = PictureStorage::clamp01(b * a + p[2] * (1.0f - a));
        break;
    case BlendFactors::ZeroOne:
        break;
    }
}

void ImageDisplay::drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* topLeft,
                                    const Vector3* topRight, const Vector3* bottomRight, const Vector3* bottomLeft)
{
    ++m_quadCount;
    ++m_gradientQuadCount;
    if (w <= 0 || h <= 0)
        return;
    if (m_picture.kind() == Storage::Composed)
    {
        if (FrameCompositor* image = compositor())
            image->fillGradientQuad(x, y, w, h, *topLeft, *topRight, *bottomRight, *bottomLeft);
        return;
    }
    if (storesFragments())
    {
        fillGradientQuadRows(x, y, w, h, *topLeft, *topRight, *bottomRight, *bottomLeft,
                             GradientQuad::Clip{0, 0, m_width, m_height});
        return;
    }
    // Corners are inclusive pixels: the quad covers x .. x + w - 1 and y .. y + h - 1, each
    // corner pixel carries its own colour and the colours blend smoothly in between.
    const int32_t i0 = std::max(0, -x), i1 = std::min(w - 1, m_width - 1 - x);
    const int32_t j0 = std::max(0, -y), j1 = std::min(h - 1, m_height - 1 - y);
    const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
    const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
    for (int32_t j = j0; j <= j1; ++j)
    {
        const float t = static_cast<float>(j) * sy;
        const Vector3 left = topLeft->scaled(1.0f - t).plus(bottomLeft->scaled(t));
        const Vector3 right = topRight->scaled(1.0f - t).plus(bottomRight->scaled(t));
        for (int32_t i = i0; i <= i1; ++i)
        {
            const float s = static_cast<float>(i) * sx;
            const Vector3 c = left.scaled(1.0f - s).plus(right.scaled(s));
            putFragment(x + i, y + j, c.x, c.y, c.z, 1.0f);
        }
    }
}

QuadCanvas* ImageDisplay::quadCanvas()
{
    // A compositor first: this display's composed storage, or one a display built on it keeps.
    if (FrameCompositor* image = compositorToCover())
        return image;
    return storesFragments() ? this : nullptr;
}

bool ImageDisplay::storesFragments() const
{
    const bool stored = !m_blendEnabled || m_blendFactors == BlendFactors::OneZero;
    return m_picture.kind() == Storage::Float && stored && m_picture.hasImage();
}

void ImageDisplay::fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                        const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft,
                                        const GradientQuad::Clip& clip)
{
    if (m_picture.kind() != Storage::Float || !m_picture.hasImage())
        return;
    // The blend of drawGradientQuad's corners, each fragment clamped as it is stored.
    const GradientQuad quad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft};
    const auto at = [this](int32_t px, int32_t py)
    {
        return m_picture.floatAt(px, py);
    };
    quad.rows(
        m_width, m_height, clip, halvesExactly,
        [&](int32_t py, int32_t px, int32_t count)
        {
            const float c[3] = {clampSelect(topLeft.x), clampSelect(topLeft.y), clampSelect(topLeft.z)};
            float* p = at(px, py);
            for (int32_t i = 0; i < count; ++i, p += 3)
                std::copy(c, c + 3, p);
        },
        [&](int32_t py, int32_t px, int32_t i0, int32_t i1, const Vector3& left, const Vector3& right, float sx)
        {
            float* p = at(px, py);
            for (int32_t i = i0; i <= i1; ++i, p += 3)
            {
                const float s = static_cast<float>(i) * sx;
                const float u = 1.0f - s;
                p[0] = clampSelect(left.x * u + right.x * s);
                p[1] = clampSelect(left.y * u + right.y * s);
                p[2] = clampSelect(left.z * u + right.z * s);
            }
        });
}

ImageDisplay::Tap ImageDisplay::tapOf(float s, int32_t size)
{
    // GL_LINEAR with the default GL_REPEAT wrap: texel centres at (i + 0.5) / size.
    const float u = s * static_cast<float>(size) - 0.5f;
    const float fu = std::floor(u);
    return {wrap(static_cast<int32_t>(fu), size), wrap(static_cast<int32_t>(fu) + 1, size), u - fu};
}

void ImageDisplay::sampleLinear(const Image& image, const Tap& column, const Tap& row, float rgba[4])
{
    const float a = column.weight, b = row.weight;
    const int32_t u0 = column.first, u1 = column.second, v0 = row.first, v1 = row.second;
    const uint8_t* t00 = &image.texels[(static_cast<size_t>(v0) * image.width + u0) * 4];
    const uint8_t* t10 = &image.texels[(static_cast<size_t>(v0) * image.width + u1) * 4];
    const uint8_t* t01 = &image.texels[(static_cast<size_t>(v1) * image.width + u0) * 4];
    const uint8_t* t11 = &image.texels[(static_cast<size_t>(v1) * image.width + u1) * 4];
    // A texel's four channels side by side in one vector register, the same arithmetic on each.
    typedef uint8_t TexelBytes __attribute__((vector_size(4)));
    typedef float Channels __attribute__((vector_size(16)));
    const auto channels = [](const uint8_t* texel)
    {
        TexelBytes bytes;
        std::memcpy(&bytes, texel, sizeof bytes);
        return __builtin_convertvector(bytes, Channels);
    };
    const Channels top = channels(t00) * (1.0f - a) + channels(t10) * a;
    const Channels bottom = channels(t01) * (1.0f - a) + channels(t11) * a;
    const Channels blend = (top * (1.0f - b) + bottom * b) * (1.0f / 255.0f);
    std::memcpy(rgba, &blend, sizeof blend);
}

bool ImageDisplay::blackTaps(const Image& image, const Tap& column, const Tap& row)
{
    // The red, green and blue bytes of a texel as one word (alpha, the highest byte, left out).
    const auto rgb = [&image](int32_t u, int32_t v)
    {
        uint32_t word = 0;
        std::memcpy(&word, &image.texels[(static_cast<size_t>(v) * image.width + u) * 4], sizeof word);
        return word & 0x00FFFFFFu;
    };
    return (rgb(column.first, row.first) | rgb(column.second, row.first) | rgb(column.first, row.second) |
            rgb(column.second, row.second)) == 0;
}

void ImageDisplay::drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture, const Vector3* tint)
{
    ++m_quadCount;
    ++m_texturedQuadCount;
    if (w <= 0 || h <= 0)
        return;
    const Image* image = nullptr;
    if (texture >= 1 && texture <= static_cast<int32_t>(m_textures.size()) && !m_textures[texture - 1].texels.empty())
        image = &m_textures[texture - 1];
    // Texture coordinates run from (0, 0) at the top-left corner pixel to (1, 1) at the
    // bottom-right one, over the same inclusive pixels as a gradient quad.
    const int32_t i0 = std::max(0, -x), i1 = std::min(w - 1, m_width - 1 - x);
    const int32_t j0 = std::max(0, -y), j1 = std::min(h - 1, m_height - 1 - y);
    const float sx = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
    const float sy = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
    if (image != nullptr)
        for (int32_t i = i0; i <= i1; ++i) // the same texels and weights on every row
            m_columnTaps[i - i0] = tapOf(static_cast<float>(i) * sx, image->width);
    // Adding nothing (a dark texel, the black around a flare) leaves the picture as it is.
    const bool additive = m_blendEnabled && m_blendFactors == BlendFactors::Additive;
    if (!m_picture.hasImage() || i0 > i1 || j0 > j1)
        return;
    const TexturedRows quad{image, x, y, i0, i1, sy, *tint, additive};
    m_picture.splitLiftingRows(j0, j1 + 1, static_cast<int64_t>(j1 - j0 + 1) * (i1 - i0 + 1),
                               [this, &quad](int32_t begin, int32_t end, int32_t& lifts)
                               { drawTexturedRows(quad, begin, end, lifts); });
}

void ImageDisplay::drawTexturedRows(const TexturedRows& quad, int32_t jBegin, int32_t jEnd, int32_t& lifts)
{
    int32_t lifted = 0; // counted here, so that workers do not share a cache line for it
    for (int32_t j = jBegin; j < jEnd; ++j)
    {
        const Tap row = quad.image != nullptr ? tapOf(static_cast<float>(j) * quad.sy, quad.image->height) : Tap{};
        for (int32_t i = quad.i0; i <= quad.i1; ++i)
        {
            float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            if (quad.image)
            {
                // Four black texels blend to black, which adds nothing.
                if (quad.additive && blackTaps(*quad.image, m_columnTaps[i - quad.i0], row))
                    continue;
                sampleLinear(*quad.image, m_columnTaps[i - quad.i0], row, rgba);
            }
            const float r = rgba[0] * quad.tint.x, g = rgba[1] * quad.tint.y, b = rgba[2] * quad.tint.z;
            if (quad.additive && !(r > 0.0f) && !(g > 0.0f) && !(b > 0.0f))
                continue;
            blendFragment(m_picture.at(quad.x + i, quad.y + j, lifted), r, g, b, rgba[3]);
        }
    }
    lifts += lifted;
}

void ImageDisplay::setBlendMode(BlendMode mode)
{
    if (mode == BlendMode::Off)
    {
        m_blendEnabled = false;
    }
    else
    {
        m_blendFactors = BlendFactors::Additive;
        m_blendEnabled = true;
    }
}

void ImageDisplay::fillBlack(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float opacity)
{
    // A quad with vertices on pixel edges covers the pixels whose centres lie inside it:
    // columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    m_blendFactors = BlendFactors::SourceAlpha;
    m_blendEnabled = true;
    ++m_quadCount;
    const int32_t left = std::max(0, x0), right = std::min(m_width, x1);
    const int32_t top = std::max(0, y0), bottom = std::min(m_height, y1);
    // Black blended over floats, 0 * a + p * (1 - a), is p * (1 - a) clamped (p is never
    // negative: every stored float is clamped).
    const float keep = 1.0f - PictureStorage::clamp01(opacity);
    if (!m_picture.hasImage() || left >= right || top >= bottom)
    {
        m_blendEnabled = false;
        return;
    }
    // Levels nothing was drawn over yet go through the same blend: a table of the 256 levels
    // does each of their pixels.
    uint8_t level[256];
    if (m_picture.kind() == Storage::Composed)
        for (int32_t l = 0; l < 256; ++l)
        {
            float p[3] = {static_cast<float>(l) / 255.0f, 0.0f, 0.0f};
            blendFragment(p, 0.0f, 0.0f, 0.0f, opacity);
            level[l] = FrameCompositor::toLevel(p[0]);
        }
    m_picture.darken(left, top, right, bottom, keep, level);
    m_blendEnabled = false;
}

void ImageDisplay::fadeScreen(float opacity)
{
    fillBlack(0, 0, m_width, m_height, opacity);
}

void ImageDisplay::darkenRect(int32_t x, int32_t y, int32_t w, int32_t h, float opacity)
{
    fillBlack(x, y, x + w, y + h, opacity);
}

void ImageDisplay::gradePicture()
{
    if (!m_picture.hasImage())
        return;
    if (FrameCompositor* image = m_picture.compositor()) // settled first
    {
        // Graded level to level; what is drawn over it later is lifted into floats as usual.
        m_grade.apply(image->words(), m_picture.workers());
        return;
    }
    m_grade.apply(m_picture.liftAll(), m_picture.workers());
}

int32_t ImageDisplay::textureWidth(int32_t id) const
{
    return id >= 1 && id <= textureCount() ? m_textures[id - 1].width : 0;
}

int32_t ImageDisplay::textureHeight(int32_t id) const
{
    return id >= 1 && id <= textureCount() ? m_textures[id - 1].height : 0;
}

void ImageDisplay::resetCounters()
{
    m_quadCount = 0;
    m_gradientQuadCount = 0;
    m_texturedQuadCount = 0;
}

// ---------------------------------------------------------------------------------------
// Text, from the same coverage maps as the OpenGL display and placed as it places them
// (GlyphFont::placeText): the colour is blended over the picture by each pixel's coverage,
// whatever the blend state, which text leaves as it was. Fonts are the ids of the shared
// glyph font cache.
// ---------------------------------------------------------------------------------------

int32_t ImageDisplay::createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic,
                                 bool /*underline: the glyphs carry none*/)
{
    const int32_t id = GlyphFont::acquire(typeface, pixelHeight, bold, italic);
    if (id == 0)
    {
        std::snprintf(m_error, sizeof m_error, "%s", GlyphFont::lastError());
        return 0;
    }
    m_fonts.push_back(id);
    return id;
}

void ImageDisplay::drawText(float x, float y, int32_t font, const char* text, Vector3 colour)
{
    blendText(x, y, font, text, colour, 1.0f);
}

void ImageDisplay::drawTextShade(float x, float y, int32_t font, const char* text, float opacity)
{
    blendText(x, y, font, text, Vector3(0.0f, 0.0f, 0.0f), PictureStorage::clamp01(opacity));
}

void ImageDisplay::drawTextShades(float x, float y, int32_t font, const char* text, const TextShade* shades,
                                  int32_t count)
{
    const GlyphFont* glyphs = GlyphFont::byId(font);
    if (glyphs == nullptr || text == nullptr || !m_picture.hasImage())
        return;
    const TextShadowCache::Mask* mask = m_shadows.find(*glyphs, font, x, y, text, shades, count, m_width, m_height);
    if (mask == nullptr)
        return;
    // Black blended over a pixel at opacity a keeps p x (1 - a) of it; the mask holds the
    // product of those factors.
    const int32_t x0 = std::max(0, mask->left), x1 = std::min(m_width, mask->left + mask->width);
    const int32_t y0 = std::max(0, mask->top), y1 = std::min(m_height, mask->top + mask->height);
    for (int32_t y = y0; y < y1; ++y)
    {
        const float* keep = mask->keep + static_cast<size_t>(y - mask->top) * mask->width - mask->left;
        for (int32_t x = x0; x < x1; ++x)
            if (keep[x] < 1.0f)
            {
                float* p = m_picture.at(x, y);
                p[0] = PictureStorage::clamp01(p[0] * keep[x]);
                p[1] = PictureStorage::clamp01(p[1] * keep[x]);
                p[2] = PictureStorage::clamp01(p[2] * keep[x]);
            }
    }
}

void ImageDisplay::blendText(float x, float y, int32_t font, const char* text, Vector3 colour, float opacity)
{
    const GlyphFont* glyphs = GlyphFont::byId(font);
    if (glyphs == nullptr || !m_picture.hasImage())
        return;
    const float r = PictureStorage::clamp01(colour.x);
    const float g = PictureStorage::clamp01(colour.y);
    const float b = PictureStorage::clamp01(colour.z);
    glyphs->placeText(x, y, m_width, m_height, text,
                      [&](unsigned char, const GlyphFont::Glyph& glyph, int32_t left, int32_t top)
                      {
                          for (int32_t row = 0; row < glyph.rows; ++row)
                          {
                              const int32_t screenY = top + glyph.rows - 1 - row;
                              if (screenY < 0 || screenY >= m_height)
                                  continue;
                              for (int32_t column = 0; column < glyph.width; ++column)
                              {
                                  const int32_t screenX = left + column;
                                  const uint8_t c = glyphs->coverage(glyph, column, row);
                                  if (c == 0 || screenX < 0 || screenX >= m_width)
                                      continue;
                                  const float a = static_cast<float>(c) / 255.0f * opacity;
                                  float* p = m_picture.at(screenX, screenY);
                                  p[0] = PictureStorage::clamp01(r * a + p[0] * (1.0f - a));
                                  p[1] = PictureStorage::clamp01(g * a + p[1] * (1.0f - a));
                                  p[2] = PictureStorage::clamp01(b * a + p[2] * (1.0f - a));
                              }
                          }
                      });
}

void ImageDisplay::drawCentredText(float y, int32_t font, const char* text, Vector3 colour)
{
    const int32_t w = textWidth(font, text);
    drawText(static_cast<float>((m_width - w) / 2), y, font, text, colour);
}

int32_t ImageDisplay::textWidth(int32_t font, const char* text)
{
    // Measuring by drawing leaves blending off with the factors zero and one.
    m_blendFactors = BlendFactors::ZeroOne;
    m_blendEnabled = false;
    const GlyphFont* glyphs = GlyphFont::byId(font);
    return glyphs != nullptr ? glyphs->textWidth(text) : 0;
}
