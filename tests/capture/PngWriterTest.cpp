/*
 * Writes small synthetic pictures through PngWriter and checks the files two ways: byte for byte
 * against libpng's own simplified writer, and by decoding them back to pixels. The helpers hold
 * pixels as packed RGB or RGBA rows and report a libpng failure as an empty vector, which then
 * fails the comparison in the test. Each test works in its own TempDir, so the directory listing
 * shows what a write, or a refused one, left behind.
 */
#include "capture/PngWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include <png.h>

namespace
{

using testfiles::readBytes;

// The same pixels through libpng's simplified writer, in memory: the encoding the project's
// image files have always had.
std::vector<uint8_t> simplifiedPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool alpha)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Two passes: with a null buffer libpng just reports the size needed, and the second pass
    // fills a buffer of that size. A row stride of 0 means packed rows.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& file, bool alpha, int32_t& width, int32_t& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    // The format has to be set between reading the header and sizing the buffer: libpng converts
    // to it, and PNG_IMAGE_SIZE is computed from it.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    return pixels;
}

std::vector<uint8_t> withoutAlpha(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb;
    // The length must be a multiple of four, or the last step would read past the end.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    return rgb;
}

TEST(PngWriter, FilesMatchTheSimplifiedWriterByteForByteAndDecodeToTheirPixels)
{
    struct Case
    {
        PngWriter::Format input;
        PngWriter::Format file;
    };
    const Case cases[] = {
        {PngWriter::Format::Rgb8, PngWriter::Format::Rgb8},
        {PngWriter::Format::Rgba8, PngWriter::Format::Rgba8},
        {PngWriter::Format::Rgba8, PngWriter::Format::Rgb8},
    };
    const int32_t width = 37;
    const int32_t height = 23;
    std::vector<uint8_t> rgba = testfiles::testFrame(width, height, 4);
    // Alpha runs 39, 91, 143, 195, 247, 43 and so on, wrapping at 256, so a lost or constant alpha
    // shows.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = static_cast<uint8_t>(i * 13); // alpha that varies
    const std::vector<uint8_t> rgb = withoutAlpha(rgba);
    for (const Case& c : cases)
    {
        const bool inputAlpha = c.input == PngWriter::Format::Rgba8;
        const bool fileAlpha = c.file == PngWriter::Format::Rgba8;
        SCOPED_TRACE(std::string(inputAlpha ? "RGBA" : "RGB") + " to " + (fileAlpha ? "RGBA" : "RGB"));
        TempDir dir;
        PngWriter writer;
        ASSERT_TRUE(writer.write(dir / "a.png", inputAlpha ? rgba.data() : rgb.data(), width, height, c.input, c.file))
            << writer.error();
        const std::vector<uint8_t> file = readBytes(dir / "a.png");
        // From RGBA to RGB the alpha is expected to be dropped and the colours left as they were,
        // not blended.
        const std::vector<uint8_t>& expectedPixels = fileAlpha ? rgba : rgb;
        EXPECT_EQ(file, simplifiedPng(expectedPixels, width, height, fileAlpha));
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_EQ(decode(file, fileAlpha, w, h), expectedPixels);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"a.png"});
    }
}

TEST(PngWriter, RowsApartByAStrideGiveTheSameFileAsPackedRows)
{
    const int32_t width = 9;
    const int32_t height = 5;
    const std::vector<uint8_t> packed = testfiles::testFrame(width, height, 1);
    // Nine pixels take 36 bytes, so rows start 48 bytes apart. The 0xEE in the 12 bytes between
    // them would change the file if the writer took them for pixels.
    const size_t stride = width * 4 + 12;
    std::vector<uint8_t> padded(stride * height, 0xEE);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&padded[y * stride], &packed[static_cast<size_t>(y) * width * 4], width * 4);
    TempDir dir;
    PngWriter writer;
    ASSERT_TRUE(writer.write(dir / "packed.png", packed.data(), width, height, PngWriter::Format::Rgba8));
    ASSERT_TRUE(writer.write(dir / "padded.png", padded.data(), width, height, PngWriter::Format::Rgba8,
                             PngWriter::Format::Rgba8, stride));
    EXPECT_EQ(readBytes(dir / "padded.png"), readBytes(dir / "packed.png"));
}

TEST(PngWriter, ImpossibleRequestsAreRefusedWithoutAFile)
{
    TempDir dir;
    // 256 bytes are enough for 8 x 8 RGBA, so it is the arguments that are impossible: a zero
    // width, a negative height, alpha asked of a source without any, and a stride of 8 where a row
    // needs 32.
    const std::vector<uint8_t> pixels(64 * 4, 1);
    PngWriter writer;
    EXPECT_FALSE(writer.write(dir / "a.png", pixels.data(), 0, 8, PngWriter::Format::Rgb8));
    EXPECT_FALSE(writer.write(dir / "b.png", pixels.data(), 8, -1, PngWriter::Format::Rgb8));
    EXPECT_FALSE(writer.write(dir / "c.png", pixels.data(), 8, 8, PngWriter::Format::Rgb8, PngWriter::Format::Rgba8));
    EXPECT_FALSE(
        writer.write(dir / "d.png", pixels.data(), 8, 8, PngWriter::Format::Rgba8, PngWriter::Format::Rgba8, 8));
    EXPECT_FALSE(writer.error().empty());
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
