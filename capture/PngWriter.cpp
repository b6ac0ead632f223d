/*
 * Encodes one image with libpng into an OutputFile. write() checks its arguments, opens the output
 * and passes encode() a WriteContext, through which the callbacks reach the file and a message
 * buffer. An error inside libpng or a callback jumps back into encode(), which frees the libpng
 * structures and returns false; write() commits only after a true result.
 */
#include "capture/PngWriter.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "capture/OutputFile.h"

namespace
{

struct WriteContext
{
    OutputFile* output;
    // A fixed array, so that onError() can fill it right before a jump that runs no destructors;
    // longer messages are cut to 255 characters.
    char message[256];
};

// libpng requires that an error handler does not return, hence the jump to the setjmp() in
// encode().
void onError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    // png_error() ends the encoding at the first failed write. The OutputFile keeps the system's
    // reason, which write() reports in place of this text.
    if (!context->output->write(data, size))
        png_error(png, "write failed");
}

// Nothing to do: OutputFile::commit() flushes the stream.
void onFlush(png_structp) {}

// The libpng part, free of objects with destructors so that its longjmp skips none.
bool encode(WriteContext& context, const uint8_t* pixels, png_uint_32 width, png_uint_32 height, bool inputAlpha,
            bool fileAlpha, size_t stride)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onError, onWarning);
    if (!png)
    {
        std::snprintf(context.message, sizeof context.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(context.message, sizeof context.message, "out of memory");
        return false;
    }
    // Returns 0 when set up and nonzero when onError() jumps here. It must precede the calls
    // below, since each of them may report an error.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, onWrite, onFlush);
    png_set_IHDR(png, info, width, height, 8, fileAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // The input rows have four bytes per pixel but the file three; on writing, the filler setting
    // makes libpng skip the fourth byte. It must be set before the first row.
    if (inputAlpha && !fileAlpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, pixels + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool PngWriter::write(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, Format input,
                      Format file, size_t stride)
{
    m_error.clear();
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000 || !pixels)
    {
        m_error = "cannot write " + path + ": no image of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (input == Format::Rgb8 && file == Format::Rgba8)
    {
        m_error = "cannot write " + path + ": an RGB image has no alpha to write";
        return false;
    }
    const size_t packed = static_cast<size_t>(width) * (input == Format::Rgba8 ? 4 : 3);
    if (stride == 0)
        stride = packed;
    // A larger stride is fine and its extra bytes are skipped: a 1920-pixel RGBA row needs 7680
    // bytes. A shorter one would make rows overlap and the last read run past the image.
    if (stride < packed)
    {
        m_error = "cannot write " + path + ": the row stride is shorter than a row";
        return false;
    }

    OutputFile output;
    if (!output.open(path))
    {
        m_error = output.error();
        return false;
    }
    WriteContext context{&output, {}};
    if (!encode(context, pixels, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                input == Format::Rgba8, file == Format::Rgba8, stride))
    {
        // When the file itself failed, its error carries the system's reason; otherwise libpng's
        // message is the only explanation.
        m_error = output.failed() ? output.error() : "cannot write " + path + ": " + context.message;
        output.discard();
        return false;
    }
    if (!output.commit())
    {
        m_error = output.error();
        return false;
    }
    return true;
}
