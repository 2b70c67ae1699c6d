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
// Copies the whole source onto the target with its top-left corner at (x, y), clipped to the
// target's clipping rectangle, as an SDL blit of a picture without key or alpha would, row by
// row; false, copying nothing, when the two surfaces lay their pixels out differently.
bool CopyPixelRows(SDL_Surface* source, SDL_Surface* target, int x, int y);
// Lets SDL keep a keyed picture as runs of opaque pixels, for pictures that are only blitted
// from: the same pixels land, several times faster; reading its pixels then needs LockPixels.
void EncodeKeyedRuns(SDL_Surface* surface);
