/*
 * Tests how ImageTexture decodes TGA files and how it samples the result. Most load tests build a
 * file in memory with TgaBuilder, put it in place of a real asset through a scoped AssetOverride
 * and load it by that asset's name; MessageRecorder captures what is reported to the user. The
 * sampling tests use images whose colour tells which texel was read, and compare the wrapping
 * arithmetic with a slow reference. The array allocation operators are replaced for the whole
 * program so that one test can measure what a load requests.
 */
#include "assets/ImageTexture.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/MessageRecorder.h"
#include "tests/assets/TgaBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

// The loader allocates its buffers with new (std::nothrow) []; this test program records the
// largest such request so a test can see what a hostile header made it ask for.
namespace
{
// A high-water mark shared by the whole program, so a test has to set it to 0 just before the load
// it measures.
size_t largestNothrowArray = 0;
}

// Records the size before trying to allocate, so a request that fails is counted too. Failure
// still comes back as null, as callers of the nothrow form expect.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    if (size > largestNothrowArray)
        largestNothrowArray = size;
    return ::operator new(size, tag);
}

// Every array form goes through the single-object forms, so allocations and releases pair up.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete[](void* block) noexcept
{
    ::operator delete(block);
}

// The compiler may pick the sized or the unsized form for a delete[], so both are replaced.
void operator delete[](void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

namespace
{

// Tests feed their files in as "red011.tga" (resource 110).
constexpr int32_t testAsset = 110;
const char* const testName = "red011.tga";

// Views the packed texels as bytes, four to a texel, in the order red, green, blue, alpha. The
// texture must hold pixels, and index counts along row 0 first, then row 1.
const unsigned char* texelBytes(const ImageTexture& texture, int index)
{
    return reinterpret_cast<const unsigned char*>(texture.pixels()) + 4 * index;
}

TEST(ImageTextureLoad, A24BitImageBecomesRgbTexelsWithZeroFourthByte)
{
    const TgaBuilder tga = TgaBuilder(96, 96, 24).withPattern(96 * 96, 24);
    const AssetOverride asset(testAsset, tga.bytes());
    ImageTexture texture;
    // Fatal, since the loop below reads through the pixel pointer.
    ASSERT_EQ(texture.loadTGA(testName), 1);
    EXPECT_EQ(texture.width(), 96);
    EXPECT_EQ(texture.height(), 96);
    ASSERT_NE(texture.pixels(), nullptr);
    for (int i = 0; i < 96 * 96; ++i)
    {
        const unsigned char* texel = texelBytes(texture, i);
        ASSERT_EQ(texel[0], TgaBuilder::red(i)) << i;
        ASSERT_EQ(texel[1], TgaBuilder::green(i)) << i;
        ASSERT_EQ(texel[2], TgaBuilder::blue(i)) << i;
        ASSERT_EQ(texel[3], 0) << i;
    }
}

TEST(ImageTextureLoad, A32BitImageKeepsItsAlpha)
{
    const TgaBuilder tga = TgaBuilder(3, 2, 32).withPattern(6, 32);
    const AssetOverride asset(testAsset, tga.bytes());
    ImageTexture texture;
    ASSERT_EQ(texture.loadTGA(testName), 1);
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    for (int i = 0; i < 6; ++i)
    {
        const unsigned char* texel = texelBytes(texture, i);
        EXPECT_EQ(texel[0], TgaBuilder::red(i));
        EXPECT_EQ(texel[1], TgaBuilder::green(i));
        EXPECT_EQ(texel[2], TgaBuilder::blue(i));
        EXPECT_EQ(texel[3], TgaBuilder::alpha(i));
    }
}

TEST(ImageTextureLoad, TheDescriptorIsIgnoredAndTrailingBytesToo)
{
    TgaBuilder bottomUp = TgaBuilder(4, 3, 24).withPattern(12, 24);
    // Copied before either header is changed, so the two files share their image bytes and differ
    // in the descriptor and the trailing text.
    TgaBuilder topDown = bottomUp;
    topDown.header[17] = 0x20;
    for (char c : std::string("TRUEVISION"))
        topDown.pixels.push_back(static_cast<unsigned char>(c));
    bottomUp.header[17] = 0x08; // alpha bits have no effect either

    ImageTexture first;
    // The override lasts until the end of its block, so the first file is withdrawn before the
    // second takes its place.
    ImageTexture second;
    {
        const AssetOverride asset(testAsset, bottomUp.bytes());
        ASSERT_EQ(first.loadTGA(testName), 1);
    }
    {
        const AssetOverride asset(testAsset, topDown.bytes());
        ASSERT_EQ(second.loadTGA(testName), 1);
    }
    EXPECT_EQ(std::memcmp(first.pixels(), second.pixels(), 12 * 4), 0);
    // Row 0 of the file is row 0 of the texture.
    EXPECT_EQ(texelBytes(second, 0)[0], TgaBuilder::red(0));
}

// One header byte to overwrite in an otherwise good 2 x 2 file, with the state expected after the
// refusal.
struct RejectedHeader
{
    const char* what;
    int offset;
    unsigned char value;
    int32_t width; // sizes the texture is left with
    int32_t height;
};

// A fault in bytes 0 to 11 is found before the sizes are stored, which leaves 0 by 0. From byte 12
// on the sizes read from the file remain, even though the load fails: zero width leaves 0 by 2,
// and a wrong depth leaves 2 by 2.
const RejectedHeader rejectedHeaders[] = {
    {"image ID", 0, 5, 0, 0},      {"colour map", 1, 1, 0, 0},        {"run-length encoded", 2, 10, 0, 0},
    {"colour-mapped", 2, 1, 0, 0}, {"colour-map length", 5, 1, 0, 0}, {"x origin", 8, 1, 0, 0},
    {"y origin", 11, 1, 0, 0},     {"zero width", 12, 0, 0, 2},       {"zero height", 14, 0, 2, 0},
    {"depth 16", 16, 16, 2, 2},    {"depth 8", 16, 8, 2, 2},          {"depth 0", 16, 0, 2, 2},
};

class ImageTextureRejects : public testing::TestWithParam<RejectedHeader>
{
};

TEST_P(ImageTextureRejects, AHeaderOutsideTheSupportedSubset)
{
    const RejectedHeader& c = GetParam();
    // 16 patterned texels of 4 bytes make 64 bytes where 2 x 2 at 32 bits needs 16, so the refusal
    // cannot come from a shortage of data.
    TgaBuilder tga = TgaBuilder(2, 2, 24).withPattern(16, 32); // plenty of pixel bytes
    tga.header[c.offset] = c.value;
    const AssetOverride asset(testAsset, tga.bytes());
    ImageTexture texture;
    EXPECT_EQ(texture.loadTGA(testName), 0) << c.what;
    EXPECT_EQ(texture.pixels(), nullptr);
    EXPECT_EQ(texture.width(), c.width);
    EXPECT_EQ(texture.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Headers, ImageTextureRejects, testing::ValuesIn(rejectedHeaders));

TEST(ImageTextureLoad, ShortFilesAreRejectedWithoutPixels)
{
    // The whole file is 18 + 4 * 4 * 3 = 66 bytes. The lengths below fall on either side of the
    // 12-byte and 18-byte header marks, and the last, 65, lacks a single pixel byte.
    const std::vector<unsigned char> whole = TgaBuilder(4, 4, 24).withPattern(16, 24).bytes();
    for (size_t length : {size_t(0), size_t(11), size_t(12), size_t(17), size_t(18), whole.size() - 1})
    {
        const AssetOverride asset(testAsset, whole.data(), length);
        ImageTexture texture;
        EXPECT_EQ(texture.loadTGA(testName), 0) << length << " bytes";
        EXPECT_EQ(texture.pixels(), nullptr) << length << " bytes";
    }
    // The control case: the same bytes at full length load, so length alone caused the failures.
    const AssetOverride asset(testAsset, whole);
    ImageTexture texture;
    EXPECT_EQ(texture.loadTGA(testName), 1);
}

TEST(ImageTextureLoad, AHeaderPromisingGigabytesIsRefusedBeforeAllocating)
{
    // The header promises 65535 * 65535 * 4 bytes, about 17 GB and more than 32 bits can count,
    // while the file holds 64 texels, or 256 bytes.
    TgaBuilder tga = TgaBuilder(65535, 65535, 32).withPattern(64, 32);
    const AssetOverride asset(testAsset, tga.bytes());
    ImageTexture texture;
    // Loads in earlier tests may have raised the mark.
    largestNothrowArray = 0;
    EXPECT_EQ(texture.loadTGA(testName), 0);
    EXPECT_LE(largestNothrowArray, 64u * 4u) << "allocated for pixels the asset does not hold";
    EXPECT_EQ(texture.pixels(), nullptr);
    // The size from the header stays even though nothing was allocated for it, so a width above 0
    // does not mean there are pixels.
    EXPECT_EQ(texture.width(), 65535);
}

TEST(ImageTextureLoad, AnUnknownAssetIsReportedByTheStream)
{
    // Must exist before the load, whose message it collects. The count of one below shows that the
    // loader adds no second message to the stream's.
    MessageRecorder recorder;
    ImageTexture texture;
    EXPECT_EQ(texture.loadTGA("red011.bmp"), 0);
    EXPECT_EQ(texture.pixels(), nullptr);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].text, "UNKNOWN RESOURCE");
}

TEST(ImageTextureLoad, ALaterLoadReplacesTheImageAndAFailedOneLeavesNone)
{
    ImageTexture texture;
    {
        const AssetOverride asset(testAsset, TgaBuilder(2, 2, 24).withPattern(4, 24).bytes());
        ASSERT_EQ(texture.loadTGA(testName), 1);
    }
    {
        // Differs from the first image in both size and depth, so stale values from the earlier
        // load would show.
        const AssetOverride asset(testAsset, TgaBuilder(3, 1, 32).withPattern(3, 32).bytes());
        ASSERT_EQ(texture.loadTGA(testName), 1);
        EXPECT_EQ(texture.width(), 3);
        EXPECT_EQ(texelBytes(texture, 2)[3], TgaBuilder::alpha(2));
    }
    {
        TgaBuilder broken = TgaBuilder(2, 2, 24).withPattern(4, 24);
        // Leaves 11 of the 12 pixel bytes. The failed load must also drop the 3 x 1 image loaded
        // before it.
        broken.pixels.pop_back();
        const AssetOverride asset(testAsset, broken.bytes());
        EXPECT_EQ(texture.loadTGA(testName), 0);
        EXPECT_EQ(texture.pixels(), nullptr);
    }
}

struct LinkedImage
{
    const char* name;
    int32_t width;
    int32_t height;
};

// Uses no override, so these are the real linked files going through the loader.
TEST(ImageTextureLoad, EveryLinkedImageLoadsAtItsTabledSize)
{
    const LinkedImage images[] = {
        {"comp013.tga", 200, 200},  {"flare3.tga", 128, 128},  {"lightflare.tga", 64, 64}, {"marb009.tga", 128, 128},
        {"multi001.tga", 144, 144}, {"music023.tga", 309, 73}, {"red011.tga", 96, 96},     {"wood057.tga", 96, 96},
    };
    for (const LinkedImage& image : images)
    {
        ImageTexture texture;
        EXPECT_EQ(texture.loadTGA(image.name), 1) << image.name;
        EXPECT_EQ(texture.width(), image.width) << image.name;
        EXPECT_EQ(texture.height(), image.height) << image.name;
        EXPECT_NE(texture.pixels(), nullptr) << image.name;
    }
}

// A 4 x 4 image (and a 3 x 1 one) whose texel (x, y) has red 10 + 40x, green 20 + 50y, blue 7.
class SampledImage : public testing::Test
{
protected:
    // Writes bytes in the file's order of blue, green, red. At 4 x 4 the largest values are 130
    // and 170, so they fit a byte and differ enough to identify the texel. The override ends on
    // return, so later sampling has to work from what the texture kept.
    static void load(ImageTexture& texture, int width, int height)
    {
        TgaBuilder tga(width, height, 24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                tga.pixels.push_back(7);
                tga.pixels.push_back(static_cast<unsigned char>(20 + 50 * y));
                tga.pixels.push_back(static_cast<unsigned char>(10 + 40 * x));
            }
        const AssetOverride asset(testAsset, tga.bytes());
        ASSERT_EQ(texture.loadTGA(testName), 1);
    }

    // Expects exactly the texel (x, y), its levels scaled from 0..255 to 0..1. The starting colour
    // is negative so that an unwritten component fails.
    static void expectTexel(const ImageTexture& texture, float u, float v, int x, int y)
    {
        Vector3 colour(-1.0f, -1.0f, -1.0f);
        texture.sample(u, v, colour);
        EXPECT_NEAR(colour.x, (10 + 40 * x) / 255.0f, 1e-6f) << "sample(" << u << ", " << v << ")";
        EXPECT_NEAR(colour.y, (20 + 50 * y) / 255.0f, 1e-6f) << "sample(" << u << ", " << v << ")";
        EXPECT_NEAR(colour.z, 7 / 255.0f, 1e-6f);
    }
};

TEST_F(SampledImage, RoundsHalvesToEvenMirrorsNegativesAndWraps)
{
    ImageTexture texture;
    load(texture, 4, 4);
    struct Case
    {
        float u, v;
        int x, y;
    };
    // Sign is dropped first, then the value is rounded with halves to even, then wrapped at 4. So
    // 5.4 becomes 5 and wraps to 1, 2.5 becomes 2, and 3.5 becomes 4 and wraps to 0. 401.6 becomes
    // 402, which leaves 2.
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},   {5.4f, 0.0f, 1, 0}, {-1.2f, 0.0f, 1, 0},  {2.5f, 0.0f, 2, 0},   {3.5f, 0.0f, 0, 0},
        {0.5f, 0.0f, 0, 0},   {1.5f, 0.0f, 2, 0}, {0.49f, 0.51f, 0, 1}, {0.0f, 4.5f, 0, 0},   {0.0f, 5.5f, 0, 2},
        {-2.5f, -3.5f, 2, 0}, {6.0f, 7.0f, 2, 3}, {1.0f, 2.0f, 1, 2},   {-3.0f, -1.0f, 3, 1}, {400.4f, 401.6f, 0, 2},
    };
    for (const Case& c : cases)
        expectTexel(texture, c.u, c.v, c.x, c.y);
}

TEST_F(SampledImage, CoordinatesBeyondThirtyTwoBitsStillWrapExactly)
{
    ImageTexture texture;
    load(texture, 3, 1);
    // 2^31 = 2 (mod 3), 2^32 = 1 (mod 3), 10^10 = 1 (mod 3); all exact floats.
    expectTexel(texture, 2147483648.0f, 0.0f, 2, 0);
    // 2^31 is one more than a signed 32-bit integer holds and 2^32 one more than an unsigned one,
    // so a plain conversion before the wrap would not give these texels.
    expectTexel(texture, 4294967296.0f, 0.0f, 1, 0);
    expectTexel(texture, -1e10f, 0.0f, 1, 0);
}

TEST_F(SampledImage, BilinearBlendsTheFourTexelsAroundAndWraps)
{
    ImageTexture texture;
    load(texture, 4, 4);
    texture.setBilinear(true);
    struct Case
    {
        float u, v;
        float red, green; // in levels: red 10 + 40x, green 20 + 50y blended
    };
    // Weights come from the fraction between texel centres, which lie on the integers. At (0.5,
    // 0.5) red is the mean of 10 and 50, and green the mean of 20 and 70. At v = 3.75 a quarter of
    // row 3 and three quarters of row 0 give 42.5 + 15 = 57.5.
    const Case cases[] = {
        {1.0f, 2.0f, 50.0f, 120.0f},            // on a texel centre: that texel
        {1.25f, 2.0f, 60.0f, 120.0f},           // a quarter of the way to the next column
        {0.5f, 0.5f, 30.0f, 45.0f},             // midway between four texels
        {-1.5f, 0.0f, 70.0f, 20.0f},            // mirrored like nearest sampling
        {3.5f, 0.0f, 0.5f * (130 + 10), 20.0f}, // wraps from the last column to the first
        {0.0f, 3.75f, 10.0f, 0.25f * 170 + 0.75f * 20},
    };
    for (const Case& c : cases)
    {
        Vector3 colour;
        texture.sample(c.u, c.v, colour);
        EXPECT_NEAR(colour.x * 255.0f, c.red, 1e-3f) << c.u << ", " << c.v;
        EXPECT_NEAR(colour.y * 255.0f, c.green, 1e-3f) << c.u << ", " << c.v;
    }
    // Off again: the nearest texel, as before.
    texture.setBilinear(false);
    // The same point gave a red of 60 while blending; now 1.25 rounds to column 1, whose red is
    // 50.
    expectTexel(texture, 1.25f, 2.0f, 1, 2);
    // Coordinates too large to blend fall back to the nearest texel.
    load(texture, 3, 1);
    expectTexel(texture, 4294967296.0f, 0.0f, 1, 0);
}

// The wrapped texel is |coordinate| rounded by nearbyint (halves to even) modulo the period:
// checked on a spread of all finite floats, on every half-integer below 2^24 in a range, and
// on the values around 2^23 where the rounding changes.
TEST(ImageTextureSample, WrappedTexelsAreTheNearbyintOnes)
{
    // Slow but plain version of the rule, for comparison. It relies on the default rounding mode,
    // in which nearbyint sends halves to the even neighbour.
    auto reference = [](float c, uint32_t period) -> uint32_t
    {
        const float r = std::nearbyint(std::fabs(c));
        // Below 2^32 the conversion to uint32_t is defined. Larger values go through fmod, which
        // is exact: 2^32 with a period of 7 leaves 4.
        if (r < 4294967296.0f)
            return static_cast<uint32_t>(r) % period;
        const double w = std::fmod(static_cast<double>(r), static_cast<double>(period));
        // For an infinity or a NaN fmod yields NaN, both comparisons are false, and the result is
        // 0.
        return w >= 0.0 && w < period ? static_cast<uint32_t>(w) : 0u;
    };
    // Covers a period of 1, where the one valid texel is 0, as well as a power of two and periods
    // that are not.
    for (uint32_t period : {1u, 7u, 200u, 256u})
    {
        // Walks the bit patterns of the non-negative floats up to just below 0x7F800000, which is
        // infinity. The stride of 4099 keeps it to roughly half a million values per period; the
        // negated value covers the other sign.
        for (uint32_t bits = 0; bits < 0x7F800000u; bits += 4099)
        {
            float c;
            std::memcpy(&c, &bits, sizeof c);
            ASSERT_EQ(ImageTexture::wrapTexel(c, period), reference(c, period)) << c;
            ASSERT_EQ(ImageTexture::wrapTexel(-c, period), reference(-c, period)) << -c;
        }
        for (int i = 0; i < 5000; ++i)
        {
            const float half = static_cast<float>(i) + 0.5f;
            ASSERT_EQ(ImageTexture::wrapTexel(half, period), reference(half, period)) << half;
            // The float just below a half is where adding 0.5 and truncating goes wrong:
            // 0.49999997f + 0.5f rounds to 1, though the nearest integer is 0.
            ASSERT_EQ(ImageTexture::wrapTexel(std::nextafter(half, 0.0f), period),
                      reference(std::nextafter(half, 0.0f), period));
        }
        // At 2^23 the spacing of floats grows from 0.5 to 1, so halves exist below it and not
        // above. 64 steps back reach 8388576, and the 128 values tested from there run on to 2^23
        // + 63.
        float c = 8388608.0f;
        for (int i = 0; i < 64; ++i)
            c = std::nextafter(c, 0.0f);
        for (int i = 0; i < 128; ++i, c = std::nextafter(c, INFINITY))
            ASSERT_EQ(ImageTexture::wrapTexel(c, period), reference(c, period)) << c;
        // Inputs without a nearest integer still have to give an index inside the image.
        ASSERT_EQ(ImageTexture::wrapTexel(std::nanf(""), period), 0u);
        ASSERT_EQ(ImageTexture::wrapTexel(INFINITY, period), 0u);
    }
}

TEST(ImageTextureSample, AnEmptyTextureIsReportedOnceAndSamplesBlack)
{
    MessageRecorder recorder;
    ImageTexture texture;
    // A frame samples a texture thousands of times; one message must not become thousands.
    for (int i = 0; i < 5000; ++i)
    {
        Vector3 colour(0.25f, 0.5f, 0.75f);
        // The first call has coordinates of its own, so the text checked below proves that the one
        // message came from that call.
        texture.sample(i == 0 ? -1.5f : 3.0f, i == 0 ? 2.25f : 0.0f, colour);
        EXPECT_EQ(colour.x, 0.0f);
        EXPECT_EQ(colour.y, 0.0f);
        EXPECT_EQ(colour.z, 0.0f);
    }
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].caption, "EXCEPTION");
    // Coordinates are reported without their sign. 1.5 rounds to 2 and 2.25 to 2, and neither is
    // wrapped, as the size is 0.
    EXPECT_EQ(recorder.messages()[0].text, "u = 1.500000, v = 2.250000, ui = 2, vi = 2, m_width = 0, m_height = 0");
    // Another texture that failed is reported on its own.
    ImageTexture other;
    Vector3 colour;
    other.sample(3.0f, 0.0f, colour);
    ASSERT_EQ(recorder.messages().size(), 2u);
    EXPECT_EQ(recorder.messages()[1].text, "u = 3.000000, v = 0.000000, ui = 3, vi = 0, m_width = 0, m_height = 0");
}

TEST(ImageTextureSample, AFailedLoadWithSizesReportsWrappedTexelCoordinates)
{
    // 15 of the 16 texels: the load fails after the sizes are stored, giving a texture with a size
    // and no pixels.
    TgaBuilder truncated = TgaBuilder(4, 4, 24).withPattern(15, 24);
    const AssetOverride asset(testAsset, truncated.bytes());
    ImageTexture texture;
    ASSERT_EQ(texture.loadTGA(testName), 0);
    // Created after the failed load, so it holds just the message from sampling.
    MessageRecorder recorder;
    Vector3 colour(1.0f, 2.0f, 3.0f);
    texture.sample(5.4f, -6.6f, colour);
    ASSERT_EQ(recorder.messages().size(), 1u);
    // With sizes known the texel is wrapped: 5.4 rounds to 5 and wraps to 1, 6.6 rounds to 7 and
    // wraps to 3.
    EXPECT_EQ(recorder.messages()[0].text, "u = 5.400000, v = 6.600000, ui = 1, vi = 3, m_width = 4, m_height = 4");
    EXPECT_EQ(colour.y, 0.0f);
}

} // namespace

// A 4 x 4 image filtered: level 1 is the mean of the 3 x 3 texels round each texel (wrapping),
// level 2 of the 5 x 5 (the whole image, some texels twice); level 0 is the image again.
TEST_F(SampledImage, FilteredLevelsAverageTheSquareRoundEachTexel)
{
    ImageTexture texture;
    EXPECT_FALSE(texture.makeFilteredLevels()); // no image
    load(texture, 4, 4);
    texture.setFilterLevel(2);
    // A request for level 2 is held to the highest level that exists, which is 0 until the
    // filtered ones are made.
    EXPECT_EQ(texture.filterLevel(), 0); // none made yet
    ASSERT_TRUE(texture.makeFilteredLevels());

    // The mean red of the columns x - reach .. x + reach, wrapped into 0 .. 3.
    const auto meanRed = [](int x, int reach)
    {
        int sum = 0;
        // The remainder of a negative column is negative in C++, so 4 is added before the second
        // one: column -1 becomes 3.
        for (int d = -reach; d <= reach; ++d)
            sum += 10 + 40 * (((x + d) % 4 + 4) % 4);
        // Adding reach, half of the odd count rounded down, rounds the integer division to the
        // nearest level. For x = 0 and reach 1 the columns 3, 0 and 1 sum to 190, and 191 / 3
        // gives 63.
        return (sum + reach) / (2 * reach + 1); // rounded as whole levels
    };
    for (int level : {1, 2})
    {
        texture.setFilterLevel(level);
        EXPECT_EQ(texture.filterLevel(), level);
        // Level 1 reaches one texel to either side and level 2 reaches two, giving squares of 3
        // and 5.
        const int reach = 1 << (level - 1);
        for (int x = 0; x < 4; ++x)
        {
            Vector3 c;
            texture.sample(static_cast<float>(x), 1.0f, c);
            // Rows and columns are filtered alike, so red follows x alone; blue is flat.
            EXPECT_NEAR(c.x * 255.0f, meanRed(x, reach), 0.51f) << "level " << level << " x " << x;
            EXPECT_NEAR(c.z * 255.0f, 7.0f, 1e-3f);
        }
        // What the packet tracer reads is the level's texels.
        const Texture::Sampling s = texture.sampling();
        Vector3 fromSampling;
        // Texels lie row after row, so index 6 is column 2 of row 1, the point sampled below.
        fromSampling.setFromPacked(s.texels[2 + 4 * 1]);
        Vector3 sampled;
        texture.sample(2.0f, 1.0f, sampled);
        EXPECT_EQ(fromSampling.x, sampled.x);
    }
    // Making the other levels must leave the original image intact.
    texture.setFilterLevel(0);
    expectTexel(texture, 2.0f, 3.0f, 2, 3);
    texture.setFilterLevel(99); // clamped to the last level made
    EXPECT_EQ(texture.filterLevel(), ImageTexture::kFilterLevels - 1);
}

TEST(ImageTextureSample, FilterLevelsFollowTheTexelsAPixelSpans)
{
    // The expected level is the smallest whose power of two covers the span, with 4 as the
    // highest: 2.0 fits 2^1, 2.5 needs 2^2, 5.0 needs 2^3, and 1000 stops at 4.
    const struct
    {
        float texelsPerPixel;
        int32_t level;
    } cases[] = {{0.3f, 0}, {1.0f, 0}, {1.2f, 1}, {2.0f, 1}, {2.5f, 2}, {5.0f, 3}, {9.0f, 4}, {1000.0f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageTexture::levelFor(c.texelsPerPixel), c.level) << c.texelsPerPixel;
}
