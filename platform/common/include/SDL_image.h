/* The part of SDL_image the game uses, for the builds without it (stb_image_load.c implements it). */
#ifndef QUORB_STB_SDL_IMAGE_H
#define QUORB_STB_SDL_IMAGE_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads a PNG file as a 32-bit RGBA (or 24-bit RGB) surface; null, with SDL's error set, on failure. */
SDL_Surface *IMG_Load(const char *file);

#ifdef __cplusplus
}
#endif

#endif
