// Writing pictures as PNG files, for the media generator, the tools and the tests.
#pragma once
#include <SDL.h>
#include <cstdint>

// Writes w by h pixels of 8-bit red, green, blue, alpha, row after row; false on failure.
bool WritePngRgba(const char* path, int w, int h, const uint8_t* rgba);
// Writes any SDL surface as an RGBA PNG (alpha from the surface when it has one, else opaque).
bool WritePngSurface(const char* path, SDL_Surface* surface);
