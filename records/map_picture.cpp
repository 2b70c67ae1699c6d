/*
 * Draws a map as a grid of flat colours and encodes pixels as a PNG in memory with libpng.
 * MapPicturePng splits the file into words, takes the first hundred as rows, paints each character
 * as a square of 3 by 3 pixels and hands the result to EncodePng.
 */
#include "map_picture.h"

#include <png.h>

#include <cctype>
#include <vector>

static const int Cells = 100, CellPixels = 3;

// The pointer is the string given to png_set_write_fn; libpng calls this many times, each time
// with the next bytes.
static void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    std::string* out = (std::string*)png_get_io_ptr(png);
    out->append((const char*)data, length);
}

static void NoFlush(png_structp) {}

std::string EncodePng(int w, int h, const uint8_t* rgba) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then gives a value other than
    // 0: the structures are freed and the half-written bytes dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie close together, 4 bytes a pixel; the cast makes the offset be worked out in size_t,
    // not int.
    for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(rgba + (size_t)y * w * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A tile's colour: its kind spread over the palette of grass, stone and water.
static void TileColour(char tile, uint8_t* rgba) {
    // 'B' is kind 1 and gives 97, 133, 121. A character below 'A' wraps to a large unsigned
    // number, and the remainders still keep every channel under 256.
    unsigned kind = (unsigned)(tile - 'A');
    rgba[0] = (uint8_t)(60 + (kind * 37) % 140);
    rgba[1] = (uint8_t)(80 + (kind * 53) % 150);
    rgba[2] = (uint8_t)(50 + (kind * 71) % 160);
    rgba[3] = 255;
}

std::string MapPicturePng(const std::string& mapFile) {
    std::vector<std::string> rows;
    std::string word;
    // The index runs one past the last byte so that a final word with no blank after it is still
    // added.
    for (size_t i = 0; i <= mapFile.size() && rows.size() < (size_t)Cells; i++) {
        bool end = i == mapFile.size() || isspace((unsigned char)mapFile[i]);
        if (!end) word += mapFile[i];
        if (end && !word.empty()) rows.push_back(word), word.clear();
    }
    if (rows.size() != (size_t)Cells) return std::string();
    int size = Cells * CellPixels;
    std::vector<uint8_t> rgba((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const std::string& row = rows[y / CellPixels];
            // Cells missing from a short row are drawn as 'A'.
            char tile = (size_t)(x / CellPixels) < row.size() ? row[x / CellPixels] : 'A';
            TileColour(tile, &rgba[((size_t)y * size + x) * 4]);
        }
    return EncodePng(size, size, rgba.data());
}
