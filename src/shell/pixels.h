// Picture loading and raw pixel access shared by the whole game.
#pragma once
#include <SDL.h>

// Loads a picture in the display format with cyan as its colour key; null when it cannot.
SDL_Surface* LoadKeyedPicture(const char* path);
// Loads a picture in the display format keeping its per-pixel alpha; null when it cannot.
SDL_Surface* LoadAlphaPicture(const char* path);
// The raw pixel value at (x, y); the caller keeps the point inside the surface.
Uint32 GetPixel(SDL_Surface* surface, int x, int y);
// Writes a raw pixel value at (x, y); the caller keeps the point inside the surface.
void PutPixel(SDL_Surface* surface, int x, int y, Uint32 value);
// Locks the surface for direct pixel access when SDL needs it.
void LockPixels(SDL_Surface* surface);
// Undoes LockPixels.
void UnlockPixels(SDL_Surface* surface);
// Lets SDL keep a keyed picture as runs of opaque pixels, for pictures that are only blitted
// from: the same pixels land, several times faster; reading its pixels then needs LockPixels.
void EncodeKeyedRuns(SDL_Surface* surface);
