/*
 * Tests PngFile::readRgb from both sides: libpng writes the picture that must be read back, while
 * the refused files are assembled byte by byte, since a regular encoder would not emit such false
 * lengths. The builders stack: header uses chunk, chunk uses put32 and crc, and write puts the
 * result in a temporary folder for the reader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "tests/support/TempDir.h"
#include "tools/artcheck/PngFile.h"

// The frames the art check reads: a good file comes back pixel for pixel, and a file that
// declares more than a frame can be is refused before memory is taken for it.

namespace
{

// Bitwise CRC-32 as PNG uses it, over the bytes from `from` to the end, so it must run before
// anything else is appended.
uint32_t crc(const std::vector<uint8_t>& bytes, size_t from)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        c ^= bytes[i];
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit was set.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores integers: 13 becomes 0, 0, 0, 13.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk with its CRC; `declared` is the length its header states (the data may be shorter).
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data, uint32_t declared)
{
    put32(out, declared);
    // Taken after the length, because a chunk's CRC covers its type and data but not its length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc(out, start));
}

// A PNG's signature and IHDR for an 8-bit RGB picture of width x height.
std::vector<uint8_t> header(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr, 13);
    return out;
}

std::string write(const TempDir& dir, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = dir / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(PngFile, AFrameComesBackPixelForPixel)
{
    TempDir dir;
    std::vector<uint8_t> rgb(7 * 5 * 3);
    // 37 is odd, so the 105 values are all distinct modulo 256 and a swapped channel or shifted
    // row shows up.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 37 + 11);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 7;
    image.height = 5;
    image.format = PNG_FORMAT_RGB;
    const std::string path = dir / "frame.png";
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << image.message;
    int width = 0, height = 0;
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(PngFile::readRgb(path, width, height, back, error)) << error;
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(back, rgb);
}

TEST(PngFile, SizesBeyondAFrameAreRefusedBeforeTheyAreAllocated)
{
    TempDir dir;
    std::vector<uint8_t> hugeChunk = header(64, 64);
    // The picture itself is small, so the refusal has to come from the declared length, with three
    // bytes of data behind it.
    chunk(hugeChunk, "iCCP", {'x', 0, 0}, 0x7ffffff0u);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // At three bytes a pixel the first needs 3,888,000,000 bytes, beyond a signed 32-bit int; the
    // second needs 768,000,000, which fits.
    const Case cases[] = {
        {header(36000, 36000), "36000x36000 pixels is more than a frame may have"},
        {header(16000, 16000), "16000x16000 pixels is more than a frame may have"},
        {hugeChunk, "the iCCP chunk declares 2147483632 bytes, more than the file holds"},
        {std::vector<uint8_t>{'n', 'o', 't'}, "frame.png: not a PNG file"},
    };
    for (const Case& c : cases)
    {
        const std::string path = write(dir, "frame.png", c.bytes);
        int width = -1, height = -1;
        std::vector<uint8_t> rgb;
        std::string error;
        EXPECT_FALSE(PngFile::readRgb(path, width, height, rgb, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Capacity, unlike size, would still reveal a large buffer that was allocated and then
        // cleared.
        EXPECT_LT(rgb.capacity(), 1u << 20) << error;
        EXPECT_EQ(width, -1);
    }
}

} // namespace
