#include "editor/tile_pictures.h"

#include <cstring>

#include "shell/media.h"
#include "shell/pixels.h"
#include "world/tile_map.h"

static const int LargestSize = 100;
static SDL_Surface* Strips[LargestSize + 1];
// The whole map at small sizes, and the grid it shows.
static const int WholeMapLargest = 12;
static SDL_Surface* WholeMap;
static int WholeMapSize;
static TileGrid WholeMapShows;

// The atlas's pixel averaged over the box of tile t a strip pixel covers.
static Uint32 AveragedPixel(SDL_Surface* atlas, SDL_PixelFormat* format, int t, int size, int px, int py) {
    const SDL_Rect& slot = TileAtlasRects[t];
    int x0 = px * 50 / size, x1 = (px + 1) * 50 / size, y0 = py * 50 / size, y1 = (py + 1) * 50 / size;
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    unsigned r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++, n++) {
            Uint8 cr, cg, cb;
            SDL_GetRGB(GetPixel(atlas, slot.x + x, slot.y + y), atlas->format, &cr, &cg, &cb);
            r += cr, g += cg, b += cb;
        }
    }
    return SDL_MapRGB(format, (Uint8)(r / n), (Uint8)(g / n), (Uint8)(b / n));
}

static SDL_Surface* MakeStrip(int size, SDL_PixelFormat* format) {
    SDL_Surface* strip = SDL_CreateRGBSurface(SDL_SWSURFACE, 44 * size, size, format->BitsPerPixel, format->Rmask,
                                              format->Gmask, format->Bmask, 0);
    if (!strip) return nullptr;
    SDL_Surface* atlas = GroundTilesSurface;
    if (!atlas) {
        SDL_FillRect(strip, nullptr, SDL_MapRGB(strip->format, 90, 90, 90));
        return strip;
    }
    LockPixels(atlas);
    LockPixels(strip);
    for (int t = 0; t < 44; t++)
        for (int py = 0; py < size; py++)
            for (int px = 0; px < size; px++) PutPixel(strip, t * size + px, py, AveragedPixel(atlas, strip->format, t, size, px, py));
    UnlockPixels(strip);
    UnlockPixels(atlas);
    return strip;
}

SDL_Surface* TileStrip(int size, SDL_PixelFormat* format) {
    if (size < 1 || size > LargestSize) return nullptr;
    if (!Strips[size]) Strips[size] = MakeStrip(size, format);
    return Strips[size];
}

static void BlitCell(SDL_Surface* strip, SDL_Surface* target, int t, int size, int x, int y) {
    SDL_Rect from = {(Sint16)(t * size), 0, (Uint16)size, (Uint16)size};
    SDL_Rect to = {(Sint16)x, (Sint16)y, 0, 0};
    SDL_BlitSurface(strip, &from, target, &to);
}

// Brings the whole-map picture of this size up to the grid, redrawing the cells that changed.
static SDL_Surface* WholeMapPicture(const TileGrid& grid, int size, SDL_PixelFormat* format) {
    SDL_Surface* strip = TileStrip(size, format);
    if (!strip) return nullptr;
    bool fresh = !WholeMap || WholeMapSize != size;
    if (fresh) {
        if (WholeMap) SDL_FreeSurface(WholeMap);
        WholeMap = SDL_CreateRGBSurface(SDL_SWSURFACE, GridCells * size, GridCells * size, format->BitsPerPixel,
                                        format->Rmask, format->Gmask, format->Bmask, 0);
        WholeMapSize = size;
        if (!WholeMap) return nullptr;
    }
    for (int x = 0; x < GridCells; x++) {
        for (int y = 0; y < GridCells; y++) {
            if (!fresh && WholeMapShows.tile[x][y] == grid.tile[x][y]) continue;
            BlitCell(strip, WholeMap, grid.tile[x][y], size, x * size, y * size);
            WholeMapShows.tile[x][y] = grid.tile[x][y];
        }
    }
    return WholeMap;
}

void DrawGridCells(SDL_Surface* target, const TileGrid& grid, int size, int x, int y) {
    if (size <= WholeMapLargest) {
        SDL_Surface* whole = WholeMapPicture(grid, size, target->format);
        SDL_Rect to = {(Sint16)x, (Sint16)y, 0, 0};
        if (whole) SDL_BlitSurface(whole, nullptr, target, &to);
        return;
    }
    SDL_Surface* strip = TileStrip(size, target->format);
    if (!strip) return;
    const SDL_Rect& clip = target->clip_rect;
    int cx0 = (clip.x - x) / size, cy0 = (clip.y - y) / size;
    int cx1 = (clip.x + clip.w - x) / size, cy1 = (clip.y + clip.h - y) / size;
    for (int cy = cy0 < 0 ? 0 : cy0; cy <= cy1 && cy < GridCells; cy++)
        for (int cx = cx0 < 0 ? 0 : cx0; cx <= cx1 && cx < GridCells; cx++) BlitCell(strip, target, grid.tile[cx][cy], size, x + cx * size, y + cy * size);
}

void ForgetTilePictures() {
    for (SDL_Surface*& s : Strips) {
        if (s) SDL_FreeSurface(s);
        s = nullptr;
    }
    if (WholeMap) SDL_FreeSurface(WholeMap);
    WholeMap = nullptr;
}
