#include "assets/ImageTexture.h"

#include "assets/ResourceStream.h"
#include "core/Assert.h"
#include "core/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace
{

// The only header start accepted: no image ID, no colour map, uncompressed true colour,
// colour-map fields zero, origin (0, 0).
constexpr unsigned char acceptedHeaderStart[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Rounded coordinate as the message shows it, saturated into an int.
int shownTexel(float rounded)
{
    if (!(rounded < 2147483648.0f))
        return rounded == rounded ? 2147483647 : 0;
    return static_cast<int>(rounded);
}

} // namespace

int ImageTexture::loadTGA(const char* name)
{
    m_reported = false;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_filtered.clear();
    m_level = 0;

    ResourceStream stream;
    if (!stream.open(name, "rb"))
        return 0;

    unsigned char start[12];
    if (stream.read(start, 1, 12) != 12 || std::memcmp(start, acceptedHeaderStart, 12) != 0)
        return 0;

    unsigned char info[6];
    if (stream.read(info, 1, 6) != 6)
        return 0;
    setSize(info[0] + 256 * info[1], info[2] + 256 * info[3]);
    const int depth = info[4];
    if (width() == 0 || height() == 0 || (depth != 24 && depth != 32))
        return 0;

    const int64_t texels = static_cast<int64_t>(width()) * height();
    const int64_t bytesPerPixel = depth / 8;
    const int64_t size = texels * bytesPerPixel;
    // A header that promises more pixels than the asset holds would fail the read anyway;
    // refuse it before allocating.
    if (size > static_cast<int64_t>(stream.size()) - stream.tell())
        return 0;

    std::vector<unsigned char> file;
    std::vector<uint32_t> pixels;
    try
    {
        file.resize(static_cast<size_t>(size));
        pixels.resize(static_cast<size_t>(texels));
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    if (stream.read(file.data(), 1, static_cast<int32_t>(size)) != size)
        return 0;
    stream.close();

    // The file holds B, G, R (and A); the texels R, G, B, A in memory order, A = 0 without one.
    unsigned char* texel = reinterpret_cast<unsigned char*>(pixels.data());
    for (int64_t i = 0; i < texels; ++i)
    {
        const unsigned char* from = file.data() + bytesPerPixel * i;
        unsigned char* to = texel + 4 * i;
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = depth == 32 ? from[3] : 0;
    }
    m_pixels = std::move(pixels);
    return 1;
}

void ImageTexture::setImage(int32_t width, int32_t height, std::vector<uint32_t> texels)
{
    QUORVINAL_ASSERT(static_cast<int64_t>(width) * height == static_cast<int64_t>(texels.size()));
    m_reported = false;
    m_filtered.clear();
    m_level = 0;
    setSize(width, height);
    m_pixels = std::move(texels);
}

uint32_t ImageTexture::wrapTexel(float coordinate, uint32_t period)
{
    // Below 2^23 adding and taking away 2^23 rounds to the nearest integer, halves to even, as
    // nearbyint does in the default rounding mode; from 2^23 on every float is whole (and NaN
    // stays NaN).
    constexpr float kWhole = 8388608.0f;
    const float magnitude = std::fabs(coordinate);
    const float rounded = magnitude < kWhole ? (magnitude + kWhole) - kWhole : magnitude;
    if (rounded < 4294967296.0f)
        return static_cast<uint32_t>(rounded) % period;
    // Beyond 32 bits every float is a whole number; wrap it exactly. Infinity and NaN land on 0.
    const double wrapped = std::fmod(static_cast<double>(rounded), static_cast<double>(period));
    return wrapped >= 0.0 && wrapped < period ? static_cast<uint32_t>(wrapped) : 0u;
}

void ImageTexture::sample(float u, float v, Vector3& out) const
{
    const uint32_t width = static_cast<uint32_t>(this->width());
    const uint32_t height = static_cast<uint32_t>(this->height());
    if (m_pixels.empty() || width == 0 || height == 0)
    {
        // Reported once per texture; a frame samples thousands of times.
        if (!m_reported.exchange(true))
            reportEmptySample(u, v);
        out.setFromPacked(0u);
        return;
    }
    if (m_bilinear && sampleBilinear(u, v, out))
        return;
    const uint32_t ui = wrapTexel(u, width);
    const uint32_t vi = wrapTexel(v, height);
    out.setFromPacked(texels()[ui + static_cast<size_t>(width) * vi]);
}

Texture::Sampling ImageTexture::sampling() const
{
    Sampling s;
    if (!sampledFromAnyThread())
        return s;
    s.kind = m_bilinear ? Sampling::Kind::Bilinear : Sampling::Kind::Nearest;
    s.texels = texels();
    s.width = static_cast<uint32_t>(width());
    s.height = static_cast<uint32_t>(height());
    return s;
}

bool ImageTexture::sampleBilinear(float u, float v, Vector3& out) const
{
    // Texel i is nearest on [i - 0.5, i + 0.5): its centre sits on the whole coordinate i.
    constexpr float kLargest = 8388608.0f; // from 2^23 on floats have no fraction to blend by
    const float uu = std::fabs(u), vv = std::fabs(v);
    if (!(uu < kLargest && vv < kLargest))
        return false;
    const uint32_t width = static_cast<uint32_t>(this->width());
    const uint32_t height = static_cast<uint32_t>(this->height());
    const float fu = std::floor(uu), fv = std::floor(vv);
    const float a = uu - fu, b = vv - fv;
    const uint32_t u0 = static_cast<uint32_t>(fu) % width, u1 = (u0 + 1) % width;
    const uint32_t v0 = static_cast<uint32_t>(fv) % height, v1 = (v0 + 1) % height;
    const uint32_t* const pixels = texels();
    Vector3 t00, t10, t01, t11;
    t00.setFromPacked(pixels[u0 + static_cast<size_t>(width) * v0]);
    t10.setFromPacked(pixels[u1 + static_cast<size_t>(width) * v0]);
    t01.setFromPacked(pixels[u0 + static_cast<size_t>(width) * v1]);
    t11.setFromPacked(pixels[u1 + static_cast<size_t>(width) * v1]);
    const Vector3 top = t00.scaled(1.0f - a).plus(t10.scaled(a));
    const Vector3 bottom = t01.scaled(1.0f - a).plus(t11.scaled(a));
    out = top.scaled(1.0f - b).plus(bottom.scaled(b));
    return true;
}

void ImageTexture::reportEmptySample(float u, float v) const
{
    int ui = 0;
    int vi = 0;
    if (width() != 0 && height() != 0)
    {
        ui = static_cast<int>(wrapTexel(u, static_cast<uint32_t>(width())));
        vi = static_cast<int>(wrapTexel(v, static_cast<uint32_t>(height())));
    }
    else
    {
        ui = shownTexel(std::nearbyint(std::fabs(u)));
        vi = shownTexel(std::nearbyint(std::fabs(v)));
    }
    char text[512];
    std::snprintf(text, sizeof(text), "u = %f, v = %f, ui = %d, vi = %d, m_width = %d, m_height = %d",
                  static_cast<double>(std::fabs(u)), static_cast<double>(std::fabs(v)), ui, vi, width(), height());
    MessageBox::show("EXCEPTION", text);
}

bool ImageTexture::makeFilteredLevels()
{
    if (!sampledFromAnyThread())
        return false;
    if (!m_filtered.empty())
        return true;
    const size_t width = static_cast<size_t>(this->width());
    const size_t height = static_cast<size_t>(this->height());
    // Each level's box is applied along the rows, then down the columns, in whole sums per
    // channel, the image wrapping round at its edges.
    std::vector<uint32_t> rows(width * height * 4);
    m_filtered.resize(kFilterLevels - 1);
    for (int32_t level = 1; level < kFilterLevels; ++level)
    {
        const int64_t reach = int64_t{1} << (level - 1);
        const int64_t span = 2 * reach + 1;
        const auto wrapped = [](int64_t i, size_t n)
        {
            return static_cast<size_t>(((i % int64_t(n)) + int64_t(n)) % int64_t(n));
        };
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x)
            {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int64_t d = -reach; d <= reach; ++d)
                {
                    const uint32_t texel = m_pixels[y * width + wrapped(static_cast<int64_t>(x) + d, width)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (texel >> (8 * c)) & 0xFFu;
                }
                for (int c = 0; c < 4; ++c)
                    rows[(y * width + x) * 4 + static_cast<size_t>(c)] = sum[c];
            }
        std::vector<uint32_t>& out = m_filtered[static_cast<size_t>(level - 1)];
        out.assign(width * height, 0u);
        const uint32_t count = static_cast<uint32_t>(span * span);
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x)
            {
                uint32_t packed = 0;
                for (int c = 0; c < 4; ++c)
                {
                    uint32_t sum = 0;
                    for (int64_t d = -reach; d <= reach; ++d)
                        sum += rows[(wrapped(static_cast<int64_t>(y) + d, height) * width + x) * 4 +
                                    static_cast<size_t>(c)];
                    packed |= ((sum + count / 2) / count) << (8 * c);
                }
                out[y * width + x] = packed;
            }
    }
    return true;
}

void ImageTexture::setFilterLevel(int32_t level)
{
    const int32_t made = static_cast<int32_t>(m_filtered.size());
    m_level = level < 0 ? 0 : (level > made ? made : level);
}

int32_t ImageTexture::levelFor(float texelsPerPixel)
{
    // A texture aliases once a pixel spans more than a texel; level k's box (2^k + 1 texels)
    // is taken from 2^(k - 1) texels a pixel on.
    int32_t level = 0;
    while (level + 1 < kFilterLevels && texelsPerPixel > static_cast<float>(1 << level))
        ++level;
    return level;
}
