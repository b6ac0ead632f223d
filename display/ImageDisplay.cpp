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

float clamp01(float v)
{
    // NaN compares false both ways and ends as 0, as a fixed-point framebuffer would not
    // guarantee anything better.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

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
    const bool sized = width > 0 && height > 0;
    m_pixels.assign(sized ? static_cast<size_t>(width) * height * 3 : 0, 0.0f);
    if (m_storage == Storage::Composed)
    {
        m_composed.resize(sized ? width : 0, sized ? height : 0); // without the memory it stays empty
        m_piecesPerRow = sized ? (width + kPieceColumns - 1) / kPieceColumns : 0;
        m_lifted.assign(sized ? static_cast<size_t>(height) * m_piecesPerRow : 0, 0);
        m_liftedCount = 0;
    }
    m_grade.resize(sized ? width : 0, sized ? height : 0, m_workers != nullptr ? m_workers->workerCount() : 1);
    m_columnTaps.resize(sized ? width : 0);
    resetCounters();
}

bool ImageDisplay::createWindow()
{
    return true;
}

bool ImageDisplay::hasImage() const
{
    if (m_storage == Storage::Composed)
        return m_width > 0 && m_composed.width() == m_width && m_composed.height() == m_height && !m_pixels.empty() &&
               m_lifted.size() == static_cast<size_t>(m_height) * m_piecesPerRow;
    return !m_pixels.empty();
}

float* ImageDisplay::at(int32_t x, int32_t y, int32_t& lifts)
{
    if (m_storage == Storage::Composed && !lifted(x, y))
    {
        liftPiece(y, x / kPieceColumns);
        ++lifts;
    }
    return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
}

void ImageDisplay::shareWorkers(ParallelFor* workers)
{
    m_workers = workers;
    m_workerLifts.assign(workers != nullptr ? static_cast<size_t>(workers->workerCount()) : 0, 0);
    if (workers != nullptr && workers->workerCount() > m_grade.workers() && m_width > 0)
        m_grade.resize(m_width, m_height, workers->workerCount());
}

template <typename Rows>
void ImageDisplay::splitRows(int32_t first, int32_t end, int64_t pixels, Rows rows) const
{
    // Below this many pixels waking the workers costs about what they would save.
    constexpr int64_t kSplitPixels = 16384;
    const int32_t workers = m_workers != nullptr ? m_workers->workerCount() : 1;
    if (workers < 2 || pixels < kSplitPixels || end - first < 2)
    {
        rows(first, end, 0);
        return;
    }
    m_workers->forRows(first, end, rows);
}

void ImageDisplay::liftPiece(int32_t y, int32_t piece)
{
    const int32_t first = piece * kPieceColumns, end = std::min(m_width, first + kPieceColumns);
    const uint8_t* levels = m_composed.pixels() + (static_cast<size_t>(y) * m_width + first) * 4;
    float* p = &m_pixels[(static_cast<size_t>(y) * m_width + first) * 3];
    for (int32_t x = 0; x < end - first; ++x)
        for (int k = 0; k < 3; ++k)
            p[x * 3 + k] = static_cast<float>(levels[x * 4 + k]) / 255.0f;
    m_lifted[static_cast<size_t>(y) * m_piecesPerRow + piece] = 1;
}

void ImageDisplay::settle()
{
    if (m_storage != Storage::Composed || m_liftedCount == 0 || !hasImage())
        return;
    splitRows(0, m_height, static_cast<int64_t>(m_liftedCount) * kPieceColumns,
              [this](int32_t begin, int32_t end, int32_t) { settleRows(begin, end); });
    m_liftedCount = 0;
}

void ImageDisplay::settleRows(int32_t yBegin, int32_t yEnd)
{
    for (int32_t y = yBegin; y < yEnd; ++y)
    {
        uint8_t* pieces = &m_lifted[static_cast<size_t>(y) * m_piecesPerRow];
        for (int32_t piece = 0; piece < m_piecesPerRow; ++piece)
            if (pieces[piece] != 0)
            {
                const int32_t first = piece * kPieceColumns;
                const int32_t count = std::min(kPieceColumns, m_width - first);
                m_composed.storeSpan(first, y, count, &m_pixels[(static_cast<size_t>(y) * m_width + first) * 3]);
                pieces[piece] = 0;
            }
    }
}

FrameCompositor* ImageDisplay::compositor()
{
    if (m_storage != Storage::Composed || !hasImage())
        return nullptr;
    settle(); // the image is what has been drawn
    return &m_composed;
}

void ImageDisplay::clear(const Vector3& colour)
{
    if (m_storage == Storage::Composed)
    {
        splitRows(0, m_composed.height(), static_cast<int64_t>(m_composed.width()) * m_composed.height(),
                  [&](int32_t rowBegin, int32_t rowEnd, int32_t) { m_composed.clearRows(rowBegin, rowEnd, colour); });
        m_composed.forgetQuads();
        std::fill(m_lifted.begin(), m_lifted.end(), 0);
        m_liftedCount = 0;
        return;
    }
    const float r = clamp01(colour.x), g = clamp01(colour.y), b = clamp01(colour.z);
    if (!hasImage())
        return;
    splitRows(0, m_height, static_cast<int64_t>(m_width) * m_height,
              [&](int32_t rowBegin, int32_t rowEnd, int32_t)
              {
                  const size_t end = static_cast<size_t>(rowEnd) * m_width * 3;
                  for (size_t i = static_cast<size_t>(rowBegin) * m_width * 3; i < end; i += 3)
                  {
                      m_pixels[i] = r;
                      m_pixels[i + 1] = g;
                      m_pixels[i + 2] = b;
                  }
              });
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
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !hasImage())
        return;
    blendFragment(at(x, y), r, g, b, a);
}

void ImageDisplay::blendFragment(float p[3], float r, float g, float b, float a) const
{
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
    a = clamp01(a);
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
        p[0] = clamp01(p[0] + r);
        p[1] = clamp01(p[1] + g);
        p[2] = clamp01(p[2] + b);
        break;
    case BlendFactors::SourceAlpha:
        p[0] = clamp01(r * a + p[0] * (1.0f - a));
        p[1] = clamp01(g * a + p[1] * (1.0f - a));
        p[2] = clamp01(b * a + p[2] * (1.0f - a));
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
    if (m_storage == Storage::Composed)
    {
        if (compositor() != nullptr)
            m_composed.fillGradientQuad(x, y, w, h, *topLeft, *topRight, *bottomRight, *bottomLeft);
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
    if (FrameCompositor* image = compositor())
        return image;
    return storesFragments() ? this : nullptr;
}

bool ImageDisplay::storesFragments() const
{
    const bool stored = !m_blendEnabled || m_blendFactors == BlendFactors::OneZero;
    return m_storage == Storage::Float && stored && hasImage();
}

void ImageDisplay::fillGradientQuadRows(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft,
                                        const Vector3& topRight, const Vector3& bottomRight, const Vector3& bottomLeft,
                                        const GradientQuad::Clip& clip)
{
    if (m_storage != Storage::Float || !hasImage())
        return;
    // The blend of drawGradientQuad's corners, each fragment clamped as it is stored.
    const GradientQuad quad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft};
    const auto at = [this](int32_t px, int32_t py)
    {
        return &m_pixels[(static_cast<size_t>(py) * m_width + px) * 3];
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
    if (!hasImage() || i0 > i1 || j0 > j1)
        return;
    const TexturedRows quad{image, x, y, i0, i1, sy, *tint, additive};
    std::fill(m_workerLifts.begin(), m_workerLifts.end(), 0);
    splitRows(j0, j1 + 1, static_cast<int64_t>(j1 - j0 + 1) * (i1 - i0 + 1),
              [this, &quad](int32_t begin, int32_t end, int32_t worker)
              { drawTexturedRows(quad, begin, end, m_workerLifts.empty() ? m_liftedCount : m_workerLifts[worker]); });
    for (int32_t lifts : m_workerLifts)
        m_liftedCount += lifts;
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
            blendFragment(at(quad.x + i, quad.y + j, lifted), r, g, b, rgba[3]);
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
    const float keep = 1.0f - clamp01(opacity);
    if (!hasImage() || left >= right || top >= bottom)
    {
        m_blendEnabled = false;
        return;
    }
    if (m_storage == Storage::Composed)
    {
        // Pixels nothing was drawn over yet stay levels: every level goes through the same blend,
        // so a table of the 256 levels does each of their pixels.
        uint8_t level[256];
        for (int32_t l = 0; l < 256; ++l)
        {
            float p[3] = {static_cast<float>(l) / 255.0f, 0.0f, 0.0f};
            blendFragment(p, 0.0f, 0.0f, 0.0f, opacity);
            level[l] = FrameCompositor::toLevel(p[0]);
        }
        const uint8_t* levels = m_composed.pixels();
        uint32_t* words = m_composed.words();
        splitRows(top, bottom, static_cast<int64_t>(right - left) * (bottom - top),
                  [&](int32_t rowBegin, int32_t rowEnd, int32_t)
                  {
                      for (int32_t y = rowBegin; y < rowEnd; ++y)
                          for (int32_t x = left; x < right;)
                          {
                              // Up to the end of the piece x is in, or of the rectangle.
                              const int32_t end = std::min(right, (x / kPieceColumns + 1) * kPieceColumns);
                              const size_t first = static_cast<size_t>(y) * m_width + x;
                              if (lifted(x, y))
                              {
                                  float* p = &m_pixels[first * 3];
                                  for (int32_t k = 0; k < (end - x) * 3; ++k)
                                      p[k] = clamp01(p[k] * keep);
                              }
                              else
                              {
                                  for (size_t i = first; i < first + static_cast<size_t>(end - x); ++i)
                                  {
                                      const uint8_t* l = levels + i * 4;
                                      words[i] = FrameCompositor::wordOf(level[l[0]], level[l[1]], level[l[2]]);
                                  }
                              }
                              x = end;
                          }
                  });
    }
    else
    {
        splitRows(top, bottom, static_cast<int64_t>(right - left) * (bottom - top),
                  [&](int32_t rowBegin, int32_t rowEnd, int32_t)
                  {
                      for (int32_t y = rowBegin; y < rowEnd; ++y)
                      {
                          float* p = &m_pixels[(static_cast<size_t>(y) * m_width + left) * 3];
                          for (int32_t k = 0; k < (right - left) * 3; ++k)
                              p[k] = clamp01(p[k] * keep);
                      }
                  });
    }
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
    if (!hasImage())
        return;
    if (m_storage == Storage::Composed)
    {
        // Graded level to level; what is drawn over it later is lifted into floats as usual.
        settle();
        m_grade.apply(m_composed.words(), m_workers);
        return;
    }
    m_grade.apply(m_pixels.data(), m_workers);
}

Vector3 ImageDisplay::pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !hasImage())
        return Vector3(0.0f, 0.0f, 0.0f);
    const size_t i = static_cast<size_t>(y) * m_width + x;
    if (m_storage == Storage::Composed && !lifted(x, y))
    {
        const uint8_t* levels = m_composed.pixels() + i * 4;
        return Vector3(static_cast<float>(levels[0]) / 255.0f, static_cast<float>(levels[1]) / 255.0f,
                       static_cast<float>(levels[2]) / 255.0f);
    }
    const float* p = &m_pixels[i * 3];
    return Vector3(p[0], p[1], p[2]);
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

void ImageDisplay::readRgb(uint8_t* rgb) const
{
    if (m_storage == Storage::Composed)
    {
        const uint8_t* levels = m_composed.pixels();
        const size_t count = hasImage() ? static_cast<size_t>(m_width) * m_height : 0;
        for (size_t i = 0; i < count; ++i)
        {
            const bool inFloats = lifted(static_cast<int32_t>(i % m_width), static_cast<int32_t>(i / m_width));
            for (int k = 0; k < 3; ++k)
                rgb[i * 3 + k] = inFloats ? FrameCompositor::toLevel(m_pixels[i * 3 + k]) : levels[i * 4 + k];
        }
        return;
    }
    for (size_t i = 0; i < m_pixels.size(); ++i)
        rgb[i] = FrameCompositor::toLevel(m_pixels[i]);
}

void ImageDisplay::readRgba(uint8_t* rgba) const
{
    if (!hasImage())
        return;
    splitRows(0, m_height, static_cast<int64_t>(m_width) * m_height,
              [&](int32_t rowBegin, int32_t rowEnd, int32_t)
              {
                  if (m_storage == Storage::Float)
                  {
                      const size_t first = static_cast<size_t>(rowBegin) * m_width;
                      FrameCompositor::storeLevels(&m_pixels[first * 3],
                                                   static_cast<size_t>(rowEnd - rowBegin) * m_width, rgba + first * 4);
                      return;
                  }
                  const uint8_t* levels = m_composed.pixels();
                  for (int32_t y = rowBegin; y < rowEnd; ++y)
                      for (int32_t x = 0; x < m_width; x += kPieceColumns)
                      {
                          const size_t first = static_cast<size_t>(y) * m_width + x;
                          const size_t count = static_cast<size_t>(std::min(kPieceColumns, m_width - x));
                          if (lifted(x, y))
                              FrameCompositor::storeLevels(&m_pixels[first * 3], count, rgba + first * 4);
                          else
                              std::copy(levels + first * 4, levels + (first + count) * 4, rgba + first * 4);
                      }
              });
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
    blendText(x, y, font, text, Vector3(0.0f, 0.0f, 0.0f), clamp01(opacity));
}

void ImageDisplay::drawTextShades(float x, float y, int32_t font, const char* text, const TextShade* shades,
                                  int32_t count)
{
    const GlyphFont* glyphs = GlyphFont::byId(font);
    if (glyphs == nullptr || text == nullptr || !hasImage())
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
                float* p = at(x, y);
                p[0] = clamp01(p[0] * keep[x]);
                p[1] = clamp01(p[1] * keep[x]);
                p[2] = clamp01(p[2] * keep[x]);
            }
    }
}

void ImageDisplay::blendText(float x, float y, int32_t font, const char* text, Vector3 colour, float opacity)
{
    const GlyphFont* glyphs = GlyphFont::byId(font);
    if (glyphs == nullptr || !hasImage())
        return;
    const float r = clamp01(colour.x);
    const float g = clamp01(colour.y);
    const float b = clamp01(colour.z);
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
                                  float* p = at(screenX, screenY);
                                  p[0] = clamp01(r * a + p[0] * (1.0f - a));
                                  p[1] = clamp01(g * a + p[1] * (1.0f - a));
                                  p[2] = clamp01(b * a + p[2] * (1.0f - a));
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
