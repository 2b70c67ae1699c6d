/*
 * Encodes RGBA pixels with libpng, whose output goes through a callback that appends to a string
 * instead of a file.
 */
#include "png_bytes.h"

#include <png.h>

static void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    std::string* out = (std::string*)png_get_io_ptr(png);
    out->append((const char*)data, length);
}

static void NoFlush(png_structp) {}

std::string EncodePng(int w, int h, const uint8_t* rgba) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here, so a failure in any later call ends in the
    // same cleanup and an empty string.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are 4 bytes a pixel without padding: at w = 100, row 2 starts at byte 800.
    for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(rgba + (size_t)y * w * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
