// IMG_Load for the builds without SDL_image (the browser's and Windows'), through stb_image:
// the surfaces SDL_image gives for the game's PNG files (32-bit RGBA or 24-bit RGB, red first
// in memory), so the conversions that follow produce the same pixels as on the desktop.
#include "SDL_image.h"

#include <string.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

SDL_Surface *IMG_Load(const char *file)
{
    int w, h, channels;
    if (!stbi_info(file, &w, &h, &channels)) {
        SDL_SetError("Couldn't load %s", file);
        return NULL;
    }
    // Grey pictures come out as RGB, with their alpha when they have one.
    int wanted = channels == 2 || channels == 4 ? 4 : 3;
    unsigned char *data = stbi_load(file, &w, &h, &channels, wanted);
    if (!data) {
        SDL_SetError("Couldn't decode %s", file);
        return NULL;
    }
    Uint32 amask = wanted == 4 ? 0xFF000000 : 0;
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, wanted * 8, 0x000000FF, 0x0000FF00,
                                                0x00FF0000, amask);
    if (surface) {
        for (int y = 0; y < h; y++) {
            memcpy((Uint8 *)surface->pixels + y * surface->pitch, data + (size_t)y * w * wanted, (size_t)w * wanted);
        }
    }
    stbi_image_free(data);
    return surface;
}
