#include "race/race_draw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frontend/game_fonts.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "world/new_game.h"

static const int GhostAlpha = 160;
// The frame the marker runs along keeps clear of the run timer above and the health bar below.
static const int MarkerInset = 22, MarkerTopInset = 92, MarkerBottomInset = 58;

static SDL_Surface* GhostSheet;            // the player's sheet, paled; built at its first use
static SDL_Surface* AheadFont;             // the normal font in green
static SDL_Surface* BehindFont;            // and in red

static Uint8 Mix(Uint8 from, int to, int part) { return (Uint8)((from * (256 - part) + to * part) >> 8); }

// Every pixel but the key turned towards a tint: by `part` of 256, or for a font by its brightness.
static void Tint(SDL_Surface* surface, Uint8 red, Uint8 green, Uint8 blue, int part, bool keepKey) {
    Uint32 key = surface->format->colorkey;
    LockPixels(surface);
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w; x++) {
            Uint32 pixel = GetPixel(surface, x, y);
            if (keepKey && pixel == key) continue;
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
            if (part < 0) {  // a font: its ink keeps its shading
                int light = (r + g + b) / 3;
                r = (Uint8)(red * light / 255), g = (Uint8)(green * light / 255), b = (Uint8)(blue * light / 255);
            } else {
                r = Mix(r, red, part), g = Mix(g, green, part), b = Mix(b, blue, part);
            }
            PutPixel(surface, x, y, SDL_MapRGBA(surface->format, r, g, b, a));
        }
    }
    UnlockPixels(surface);
}

static SDL_Surface* CopyOf(SDL_Surface* surface) {
    return surface ? SDL_ConvertSurface(surface, surface->format, surface->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) : nullptr;
}

static SDL_Surface* MakeGhostSheet() {
    SDL_Surface* sheet = CopyOf(PersonSheets[1].surface);
    if (!sheet) return nullptr;
    Tint(sheet, 190, 235, 255, 150, true);
    // Run-length encoded, a blit skips the keyed pixels around the figure at once.
    SDL_SetColorKey(sheet, SDL_SRCCOLORKEY | SDL_RLEACCEL, sheet->format->colorkey);
    SDL_SetAlpha(sheet, SDL_SRCALPHA | SDL_RLEACCEL, GhostAlpha);
    return sheet;
}

void DrawGhost(SDL_Surface* view, int x, int y, int facing) {
    if (!GhostSheet) GhostSheet = MakeGhostSheet();
    if (!GhostSheet || facing < 0 || facing >= 40) return;
    SDL_Rect frame = PersonSheets[1].frames[facing];
    // A point far off the view is not drawn: its position would wrap in SDL's 16 bits.
    if (x < -frame.w || y < -frame.h || x > view->w + frame.w || y > view->h + frame.h) return;
    SDL_Rect at = {(Sint16)(x - (frame.w >> 1)), (Sint16)(y - (frame.h >> 1)), 0, 0};
    SDL_UpperBlit(GhostSheet, &frame, view, &at);
}

// The view canvas is shown scaled by the zoom about the screen's centre (PresentView).
void GhostScreenPoint(float worldX, float worldY, float* screenX, float* screenY) {
    float zoom = CameraZoom > 0 ? CameraZoom : 1;
    *screenX = 320 + (worldX - (float)(int)CameraX) / zoom;
    *screenY = 240 + (worldY - (float)(int)CameraY) / zoom;
}

bool GhostOnScreen(float screenX, float screenY) {
    const float half = 14;  // most of the figure lies within this of its centre
    return screenX > -half && screenX < 640 + half && screenY > -half && screenY < 480 + half;
}

// A triangle pointing along (ux, uy) with its tip `length` ahead of the centre, filled row by
// row between the edges each row's middle crosses.
static void FillArrow(int cx, int cy, float ux, float uy, float length, float halfWidth, Uint32 colour) {
    float back = -length * 0.6f;
    float corners[3][2] = {{cx + ux * length, cy + uy * length},
                           {cx + ux * back - uy * halfWidth, cy + uy * back + ux * halfWidth},
                           {cx + ux * back + uy * halfWidth, cy + uy * back - ux * halfWidth}};
    float top = std::fmin(corners[0][1], std::fmin(corners[1][1], corners[2][1]));
    float bottom = std::fmax(corners[0][1], std::fmax(corners[1][1], corners[2][1]));
    for (int y = (int)std::floor(top); y <= (int)bottom; y++) {
        float middle = y + 0.5f, left = 1e9f, right = -1e9f;
        for (int e = 0; e < 3; e++) {
            const float *a = corners[e], *b = corners[(e + 1) % 3];
            if ((a[1] <= middle) == (b[1] <= middle)) continue;
            float x = a[0] + (middle - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            left = std::fmin(left, x), right = std::fmax(right, x);
        }
        int first = (int)std::ceil(left - 0.5f), last = (int)std::floor(right - 0.5f);
        if (first > last) continue;
        SDL_Rect row = {(Sint16)first, (Sint16)y, (Uint16)(last - first + 1), 1};
        SDL_FillRect(ScreenSurface, &row, colour);
    }
}

void DrawGhostMarker(float screenX, float screenY) {
    float dx = screenX - 320, dy = screenY - 240, length = std::sqrt(dx * dx + dy * dy);
    if (length < 1) return;
    float ux = dx / length, uy = dy / length;
    // From the centre towards the ghost, to where that line meets the inset frame of the screen.
    float reachX = ux > 0 ? 640 - MarkerInset - 320 : 320 - MarkerInset;
    float reachY = uy > 0 ? 480 - MarkerBottomInset - 240 : 240 - MarkerTopInset;
    float t = std::fabs(ux) * reachY > std::fabs(uy) * reachX ? reachX / std::fabs(ux) : reachY / std::fabs(uy);
    int cx = (int)(320 + ux * t), cy = (int)(240 + uy * t);
    // Long and narrow, so that its tip tells the way.
    FillArrow(cx, cy, ux, uy, 18, 8, SDL_MapRGB(ScreenSurface->format, 20, 40, 60));
    FillArrow(cx, cy, ux, uy, 14, 5.5f, SDL_MapRGB(ScreenSurface->format, 190, 235, 255));
}

void FormatSplit(int differenceMs, char* text, size_t size) {
    int magnitude = std::abs(differenceMs);
    snprintf(text, size, "%c%d.%02d", differenceMs < 0 ? '-' : '+', magnitude / 1000, magnitude % 1000 / 10);
}

// Made as the font itself was made (the display's format with alpha), so that it blits as fast.
static SDL_Surface* TintedFont(Uint8 red, Uint8 green, Uint8 blue) {
    SDL_Surface* sheet = NormalFont.sheet ? SDL_DisplayFormatAlpha(NormalFont.sheet) : nullptr;
    if (sheet) Tint(sheet, red, green, blue, -1, false);
    return sheet;
}

void DrawSplit(int differenceMs) {
    if (!AheadFont) AheadFont = TintedFont(90, 235, 90);
    if (!BehindFont) BehindFont = TintedFont(245, 80, 70);
    char text[24];
    FormatSplit(differenceMs, text, sizeof text);
    // Beside the current time, which never grows wider than this.
    int x = 205 + NormalTextWidth("00:00:00:000") + 18;
    DrawNormalTextFrom(differenceMs < 0 ? AheadFont : BehindFont, (Sint16)x, 50, text);
}
