/*
 * Decodes a PNG into packed RGB bytes in two stages over one open file: a walk over the raw chunk
 * headers that checks the declared sizes, then libpng's own decoding. The walk must leave the file
 * at its start, because libpng reads the signature again. An error inside libpng comes back to
 * readRgb() by a long jump, with its text kept in a ReadState. Each failure ends as a message that
 * starts with the path and a false return, and the Decoder's destructor does the clean-up.
 */
#include "tools/artcheck/PngFile.h"

#include "options/InputFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <sys/stat.h>

namespace
{

struct ReadState
{
    char message[256] = "";
};

// libpng requires that its error handler does not return, so this one jumps to the setjmp in
// readRgb(). The text is copied first, cut to 255 characters.
void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Given to libpng so that it does not print warnings to stderr itself.
void onWarning(png_structp, png_const_charp) {}

uint32_t big32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           at[3];
}

// Walks the chunk headers before anything is decoded: every chunk must fit in the file (a
// length beyond it would be read, or allocated, for nothing) and the picture's size within
// the limits. "" when the file may be decoded; it is then back at its start.
std::string layoutProblem(std::FILE* file)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0)
        return std::strerror(errno);
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    unsigned char head[16];
    if (std::fread(head, 1, 8, file) != 8 || png_sig_cmp(head, 0, 8) != 0)
        return "not a PNG file";
    for (uint64_t at = 8; at < size;)
    {
        // Sixteen bytes take in the length, the type and, for IHDR, the width and height. Eight
        // are enough to go on, since an empty last chunk has only 12 bytes left in the file.
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(head, 1, 16, file) < 8)
            return "the file is cut inside a chunk header";
        const uint32_t length = big32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        // The 12 bytes are length, type and checksum. The sum is done in 64 bits and cannot wrap;
        // an empty chunk at size - 12 just fits.
        if (length > 0x7FFFFFFFu || at + 12 + length > size)
            return "the " + type + " chunk declares " + std::to_string(length) + " bytes, more than the file holds";
        if (type == "IHDR")
        {
            const uint64_t width = big32(head + 8);
            const uint64_t height = big32(head + 12);
            // 16384x4096 is exactly kMaxPixels and passes; 16384x16384 keeps to the side limit but
            // fails on the product.
            if (width > PngFile::kMaxSide || height > PngFile::kMaxSide || width * height > PngFile::kMaxPixels)
                return std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is more than a frame may have (" + std::to_string(PngFile::kMaxSide) + " a side, " +
                       std::to_string(PngFile::kMaxPixels) + " in all)";
        }
        // IDAT is exempt because libpng decompresses it piece by piece instead of holding it
        // whole.
        if (type != "IDAT" && length > PngFile::kMaxChunkBytes)
            return "the " + type + " chunk has " + std::to_string(length) + " bytes, more than the " +
                   std::to_string(PngFile::kMaxChunkBytes) + " a chunk may have";
        if (type == "IEND")
            break;
        at += 12 + static_cast<uint64_t>(length);
    }
    std::rewind(file);
    return "";
}

// The decoder and its file, released however the read ends.
struct Decoder
{
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Decoder()
    {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};

} // namespace

bool PngFile::readRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error)
{
    Decoder d;
    ReadState state;
    struct stat info;
    std::string why;
    d.file = InputFile::openRegular(path, info, why);
    if (d.file == nullptr)
    {
        error = path + ": " + why;
        return false;
    }
    const std::string problem = layoutProblem(d.file);
    if (!problem.empty())
    {
        error = path + ": " + problem;
        return false;
    }
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    d.info = d.png != nullptr ? png_create_info_struct(d.png) : nullptr;
    if (d.info == nullptr)
    {
        error = path + ": out of memory";
        return false;
    }
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    // Errors raised by the libpng calls below resume here. width and height are still untouched
    // then, but rgb may already be resized and partly filled.
    if (setjmp(png_jmpbuf(d.png)))
    {
        error = path + ": " + state.message;
        return false;
    }
    png_init_io(d.png, d.file);
    png_set_user_limits(d.png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(d.png, kMaxChunkBytes);
    png_read_info(d.png, d.info);
    w = png_get_image_width(d.png, d.info);
    h = png_get_image_height(d.png, d.info);
    // Together these four turn palette, grey, 16-bit and transparent pictures into three bytes a
    // pixel, which the buffer size below relies on. Alpha is dropped, not blended.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_strip_alpha(d.png);
    png_set_gray_to_rgb(d.png);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    rgb.resize(static_cast<size_t>(w) * h * 3);
    // An interlaced picture takes seven passes, others one. Each pass fills in more pixels of the
    // same rows, so the buffer must keep its contents between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(d.png, &rgb[static_cast<size_t>(y) * w * 3], nullptr);
    png_read_end(d.png, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
