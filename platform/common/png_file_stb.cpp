// The tools' PNG writer in the browser and Windows builds, through stb_image_write (the Linux
// build's uses libpng, which those builds do not have).
#include "png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePngRgba(const char* path, int w, int h, const uint8_t* rgba) {
    return stbi_write_png(path, w, h, 4, rgba, w * 4) != 0;
}

bool WritePngSurface(const char* path, SDL_Surface* surface) {
    if (!surface) return false;
    // SDL converts to red, green, blue, alpha bytes; a surface without alpha comes out opaque.
    SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_Surface* converted = rgba ? SDL_ConvertSurface(surface, rgba->format, SDL_SWSURFACE) : nullptr;
    bool written = converted && WritePngRgba(path, converted->w, converted->h, (const uint8_t*)converted->pixels);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(rgba);
    return written;
}
