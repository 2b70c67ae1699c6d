/*
 * Loads pictures into the display's pixel format and reads, writes and copies their raw pixels.
 * The loaders hand the caller a new surface to free. Direct access goes between LockPixels and
 * UnlockPixels, which CopyPixelRows calls itself but GetPixel and PutPixel leave to their caller.
 */
#include "shell/pixels.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>

SDL_Surface* LoadKeyedPicture(const char* path) {
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (!converted) return nullptr;
    // The key is mapped after the conversion because it is compared as a raw pixel value of the
    // surface's own format.
    SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 0, 255, 255));
    return converted;
}

SDL_Surface* LoadAlphaPicture(const char* path) {
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_DisplayFormatAlpha(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

static Uint8* PixelAddress(SDL_Surface* surface, int x, int y) {
    // The pitch counts bytes and may include padding: with 3-byte pixels and a pitch of 16, pixel
    // (2, 1) starts at byte 16 + 6 = 22.
    return (Uint8*)surface->pixels + y * surface->pitch + x * surface->format->BytesPerPixel;
}

Uint32 GetPixel(SDL_Surface* surface, int x, int y) {
    Uint8* p = PixelAddress(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *(Uint16*)p;
    // Bytes 10, 20, 30 (hex) give 302010; PutPixel splits a value in the same order, so the two
    // agree.
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    case 4: return *(Uint32*)p;
    default: return 0;
    }
}

void PutPixel(SDL_Surface* surface, int x, int y, Uint32 value) {
    Uint8* p = PixelAddress(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1: *p = (Uint8)value; break;
    case 2: *(Uint16*)p = (Uint16)value; break;
    case 3:
        p[0] = (Uint8)value;
        p[1] = (Uint8)(value >> 8);
        p[2] = (Uint8)(value >> 16);
        break;
    case 4: *(Uint32*)p = value; break;
    default: break;
    }
}

void LockPixels(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
}

void UnlockPixels(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void EncodeKeyedRuns(SDL_Surface* surface) {
    if (surface && (surface->flags & SDL_SRCCOLORKEY)) {
        // The key is already a raw value and is passed back unmapped.
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, surface->format->colorkey);
    }
}

bool CopyPixelRows(SDL_Surface* source, SDL_Surface* target, int x, int y) {
    const SDL_PixelFormat *f = source->format, *g = target->format;
    // Palette surfaces are kept out by the depth, since equal masks would say nothing about equal
    // palettes.
    bool sameLayout = f->BytesPerPixel == g->BytesPerPixel && f->Rmask == g->Rmask && f->Gmask == g->Gmask &&
                      f->Bmask == g->Bmask && f->Amask == g->Amask && f->BitsPerPixel >= 16;
    if (!sameLayout || (source->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA))) return false;
    const SDL_Rect& clip = target->clip_rect;
    // With x = -10, a source 50 wide and a clip from 0 to 640, columns 0 to 39 are filled from
    // source column 10 on.
    int left = std::max<int>(x, clip.x), right = std::min<int>(x + source->w, clip.x + clip.w);
    int top = std::max<int>(y, clip.y), bottom = std::min<int>(y + source->h, clip.y + clip.h);
    // Nothing visible is still a finished copy, not a reason to fall back on a blit.
    if (left >= right || top >= bottom) return true;
    int bytes = g->BytesPerPixel;
    LockPixels(source);
    LockPixels(target);
    for (int row = top; row < bottom; row++) {
        memcpy((Uint8*)target->pixels + row * target->pitch + left * bytes,
               (const Uint8*)source->pixels + (row - y) * source->pitch + (left - x) * bytes, (right - left) * bytes);
    }
    UnlockPixels(target);
    UnlockPixels(source);
    return true;
}
