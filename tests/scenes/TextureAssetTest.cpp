// The scenes' texture assets as the demo reads them: format, size, and for every texture
// that repeats across a surface, edges that join without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/ImageTexture.h"
#include "assets/ResourceStream.h"

namespace
{

struct TextureAsset
{
    const char* name;
    int width;
    int height;
    bool topDown; // descriptor 0x20
};

const TextureAsset kTextures[] = {
    {"marb009.tga", 128, 128, false},  {"wood057.tga", 96, 96, false},   {"multi001.tga", 144, 144, false},
    {"music023.tga", 309, 73, false},  {"comp013.tga", 200, 200, false}, {"red011.tga", 96, 96, false},
    {"lightflare.tga", 64, 64, false}, {"flare3.tga", 128, 128, true},
};

// The textures that repeat across their surfaces: floors, stick, ball and wheel.
const char* const kTilingTextures[] = {"marb009.tga", "wood057.tga", "multi001.tga", "music023.tga", "red011.tga"};

class TextureFile : public ::testing::TestWithParam<TextureAsset>
{
};

TEST_P(TextureFile, IsAnUncompressed24BitImageOfItsSize)
{
    const TextureAsset& a = GetParam();
    ResourceStream stream;
    ASSERT_TRUE(stream.open(a.name, "rb"));
    unsigned char header[18];
    ASSERT_EQ(stream.read(header, 1, 18), 18);
    const unsigned char prefix[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(prefix, prefix + 12, header));
    EXPECT_EQ(header[12] | header[13] << 8, a.width);
    EXPECT_EQ(header[14] | header[15] << 8, a.height);
    EXPECT_EQ(header[16], 24);
    EXPECT_EQ(header[17], a.topDown ? 0x20 : 0x00);
    stream.seek(0, 2);
    EXPECT_EQ(stream.tell(), 18 + a.width * a.height * 3);

    ImageTexture texture;
    EXPECT_EQ(texture.loadTGA(a.name), 1);
}

// Mean absolute difference, over the three channels, between texel columns (or rows) a and b.
double lineDifference(const ImageTexture& t, int a, int b, bool columns)
{
    const int w = static_cast<int>(t.width()), h = static_cast<int>(t.height());
    const int n = columns ? h : w;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t p = columns ? t.pixels()[a + w * i] : t.pixels()[i + w * a];
        const uint32_t q = columns ? t.pixels()[b + w * i] : t.pixels()[i + w * b];
        for (int c = 0; c < 3; ++c)
            sum += std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - static_cast<int>((q >> (8 * c)) & 0xFF));
    }
    return sum / (3.0 * n);
}

INSTANTIATE_TEST_SUITE_P(Assets, TextureFile, ::testing::ValuesIn(kTextures),
                         [](const ::testing::TestParamInfo<TextureAsset>& info)
                         {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

class TilingTexture : public ::testing::TestWithParam<const char*>
{
};

TEST_P(TilingTexture, OppositeEdgesJoinLikeNeighbouringTexels)
{
    const char* name = GetParam();
    ImageTexture t;
    ASSERT_EQ(t.loadTGA(name), 1);
    for (bool columns : {true, false})
    {
        SCOPED_TRACE(columns ? "last column to first" : "last row to first");
        const int n = static_cast<int>(columns ? t.width() : t.height());
        std::vector<double> inner;
        for (int i = 0; i + 1 < n; ++i)
            inner.push_back(lineDifference(t, i, i + 1, columns));
        const double wrap = lineDifference(t, n - 1, 0, columns);
        std::vector<double> sorted = inner;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        // The join is no harsher than the harshest step inside the image, and no more than
        // a few times a typical step unless the image has hard edges of its own (steps of
        // more than that, like the wheel's tile borders every twelve texels).
        EXPECT_LE(wrap, 1.05 * sorted.back()) << name;
        if (sorted.back() < 3.0 * median + 2.0)
        {
            EXPECT_LE(wrap, 3.0 * median + 2.0) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, TilingTexture, ::testing::ValuesIn(kTilingTextures),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

uint32_t brightness(uint32_t texel)
{
    return (texel & 0xFF) + ((texel >> 8) & 0xFF) + ((texel >> 16) & 0xFF);
}

// The flares are added to the picture: black must stay black at the border.
TEST(FlareTextures, GlowIsBrightestAtTheCentreAndBlackAtTheBorder)
{
    ImageTexture glow;
    ASSERT_EQ(glow.loadTGA("lightflare.tga"), 1);
    const int n = 64;
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(brightness(glow.pixels()[i]), 0u);
        EXPECT_EQ(brightness(glow.pixels()[i + n * (n - 1)]), 0u);
        EXPECT_EQ(brightness(glow.pixels()[n * i]), 0u);
        EXPECT_EQ(brightness(glow.pixels()[n * i + n - 1]), 0u);
    }
    // Falls off from the centre outwards along a row.
    uint32_t previous = brightness(glow.pixels()[32 + n * 32]);
    EXPECT_GT(previous, 600u);
    for (int x = 33; x < n; ++x)
    {
        const uint32_t b = brightness(glow.pixels()[x + n * 32]);
        EXPECT_LE(b, previous) << "x = " << x;
        previous = b;
    }
}

TEST(FlareTextures, GhostIsARingWithColouredFringesAndBlackOutside)
{
    ImageTexture ghost;
    ASSERT_EQ(ghost.loadTGA("flare3.tga"), 1);
    const int n = 128;
    int ringRadius = 0;
    uint32_t ringBrightness = 0;
    for (int r = 0; r < 64; ++r)
    {
        const uint32_t b = brightness(ghost.pixels()[64 + r + n * 64]);
        if (b > ringBrightness)
        {
            ringBrightness = b;
            ringRadius = r;
        }
    }
    EXPECT_GE(ringRadius, 30);
    EXPECT_LE(ringRadius, 55);
    EXPECT_GT(ringBrightness, 3 * brightness(ghost.pixels()[64 + n * 64]));
    // Red peaks outside blue: the fringes.
    auto channelPeak = [&](int channel)
    {
        int best = 0;
        uint32_t value = 0;
        for (int r = 0; r < 64; ++r)
        {
            const uint32_t v = (ghost.pixels()[64 + r + n * 64] >> (8 * channel)) & 0xFF;
            if (v > value)
            {
                value = v;
                best = r;
            }
        }
        return best;
    };
    EXPECT_GT(channelPeak(0), channelPeak(2));
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(brightness(ghost.pixels()[i]), 0u);
        EXPECT_EQ(brightness(ghost.pixels()[n * i]), 0u);
        EXPECT_EQ(brightness(ghost.pixels()[n * i + n - 1]), 0u);
        EXPECT_EQ(brightness(ghost.pixels()[i + n * (n - 1)]), 0u);
    }
}

} // namespace
