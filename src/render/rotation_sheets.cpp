#include "render/rotation_sheets.h"

#include <cmath>
#include <cstdio>

#include "render/rotated_blit.h"
#include "shell/pixels.h"

RotationSheet PersonSheets[5];
float RotationStep = 0.15707964f;

static const int FrameCount = 40;
// The top of the last frame must still fit a rectangle's signed 16-bit y.
static const int MaxSide = 32767 / (FrameCount - 1);

static SDL_Surface* CreateSheetSurface(SDL_Surface* picture, int side) {
    SDL_PixelFormat* f = picture->format;
    SDL_Surface* surface = SDL_CreateRGBSurface(picture->flags, side, FrameCount * side, f->BitsPerPixel, f->Rmask,
                                                f->Gmask, f->Bmask, f->Amask);
    if (!surface) return nullptr;
    Uint32 key = SDL_MapRGB(surface->format, 0, 255, 255);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
    SDL_FillRect(surface, nullptr, key);
    return surface;
}

void BuildRotationSheet(const char* path, RotationSheet& sheet) {
    SDL_Surface* picture = LoadKeyedPicture(path);
    if (!picture) return;
    int side = picture->w > picture->h ? picture->w : picture->h;
    SDL_Surface* surface = side > 0 && side <= MaxSide ? CreateSheetSurface(picture, side) : nullptr;
    if (surface) {
        for (int k = 0; k < FrameCount; k++) {
            DrawRotated(picture, surface, (float)k * RotationStep, 1.0f, k * side, side, side);
            sheet.frames[k] = {0, (Sint16)(k * side), (Uint16)side, (Uint16)side};
        }
        if (sheet.surface) SDL_FreeSurface(sheet.surface);
        sheet.surface = surface;
    }
    SDL_FreeSurface(picture);
}

void LoadPersonSheets() {
    for (int i = 0; i < 5; i++) {
        char path[260];
        snprintf(path, sizeof path, "%s%i%s", "Media/Game/persons/", i, ".png");
        BuildRotationSheet(path, PersonSheets[i]);
    }
}

int FrameForAngle(float angle) {
    // Reducing the quotient first keeps the truncation defined for any angle; a whole number of
    // turns more or less picks the same frame.
    double turns = fmod((double)angle / (double)RotationStep, (double)FrameCount);
    if (std::isnan(turns)) return 0;
    int k = -(int)turns % FrameCount;
    return k < 0 ? k + FrameCount : k;
}
