/*
 * Encodes 8-bit RGBA rows with libpng; a surface is first unpacked into such a buffer, so both
 * ways in share one encoder.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WritePngRgba(const char* path, int w, int h, const uint8_t* rgba) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure while writing below
    // also ends in this cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(rgba + (size_t)y * w * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // write.
    return fclose(file) == 0;
}

static Uint32 ReadRaw(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes and may include padding after a row's last pixel.
    const Uint8* p = (const Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *(const Uint16*)p;
    // Lowest byte first: 0x11, 0x22, 0x33 gives 0x332211.
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    default: return *(const Uint32*)p;
    }
}

bool WritePngSurface(const char* path, SDL_Surface* surface) {
    if (!surface) return false;
    std::vector<uint8_t> rgba((size_t)surface->w * surface->h * 4);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    bool hasAlpha = surface->format->Amask != 0;
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w; x++) {
            // Packed without row padding: at width 10, pixel (3, 2) starts at byte 92.
            Uint8* out = &rgba[((size_t)y * surface->w + x) * 4];
            SDL_GetRGBA(ReadRaw(surface, x, y), surface->format, &out[0], &out[1], &out[2], &out[3]);
            if (!hasAlpha) out[3] = 255;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return WritePngRgba(path, surface->w, surface->h, rgba.data());
}
