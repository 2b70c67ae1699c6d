#include "editor/tile_pictures.h"

#include <cstring>

#include "maps/map_picture.h"
#include "shell/pixels.h"

static const int LargestSize = 100;
static SDL_Surface* Strips[LargestSize + 1];
// The whole map at small sizes, and the grid it shows: two of them, for the view and the
// overview, the one used longest ago making way for a third size.
static const int WholeMapLargest = 12;
struct WholeMapCache {
    SDL_Surface* picture;
    int size;
    unsigned lastUse;
    TileGrid shows;
};
static WholeMapCache WholeMaps[2];
static unsigned WholeMapUses;

// Each tile's pixels as the game shows them, walls filled and edged as its renderer draws
// them (the tile laid beside copies of itself), from the map library's picture of a map.
static uint8_t Looks[TileCount][50][50][3];
static int LooksLoaded;  // 1 loaded, -1 could not be

static bool LoadLooks() {
    if (LooksLoaded) return LooksLoaded > 0;
    static TilePixels tiles;
    static MapFile map;
    char why[160];
    LooksLoaded = LoadTilePixels(&tiles, why, sizeof why) ? 1 : -1;
    if (LooksLoaded < 0) return false;
    for (int t = 0; t < TileCount; t++) {
        memset(map.tiles, t, sizeof map.tiles);
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 50; x++) memcpy(Looks[t][y][x], MapWorldPixel(map, tiles, 50 + x, 50 + y), 3);
    }
    return true;
}

// The tile's look averaged over the box of it a strip pixel covers.
static Uint32 AveragedPixel(SDL_PixelFormat* format, int t, int size, int px, int py) {
    int x0 = px * 50 / size, x1 = (px + 1) * 50 / size, y0 = py * 50 / size, y1 = (py + 1) * 50 / size;
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    unsigned sum[3] = {0, 0, 0}, n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++, n++)
            for (int k = 0; k < 3; k++) sum[k] += Looks[t][y][x][k];
    return SDL_MapRGB(format, (Uint8)(sum[0] / n), (Uint8)(sum[1] / n), (Uint8)(sum[2] / n));
}

static SDL_Surface* MakeStrip(int size, SDL_PixelFormat* format) {
    SDL_Surface* strip = SDL_CreateRGBSurface(SDL_SWSURFACE, TileCount * size, size, format->BitsPerPixel, format->Rmask,
                                              format->Gmask, format->Bmask, 0);
    if (!strip) return nullptr;
    if (!LoadLooks()) {
        SDL_FillRect(strip, nullptr, SDL_MapRGB(strip->format, 90, 90, 90));
        return strip;
    }
    LockPixels(strip);
    for (int t = 0; t < TileCount; t++)
        for (int py = 0; py < size; py++)
            for (int px = 0; px < size; px++) PutPixel(strip, t * size + px, py, AveragedPixel(strip->format, t, size, px, py));
    UnlockPixels(strip);
    return strip;
}

SDL_Surface* TileStrip(int size, SDL_PixelFormat* format) {
    if (size < 1 || size > LargestSize) return nullptr;
    if (!Strips[size]) Strips[size] = MakeStrip(size, format);
    return Strips[size];
}

// Copies rows of 32-bit pixels between surfaces of one format, clipped to the target's clip
// box: many small copies, where SDL's own copy of some widths takes a slow path.
static void CopyCell32(SDL_Surface* strip, SDL_Surface* target, int t, int size, int x, int y) {
    const SDL_Rect& clip = target->clip_rect;
    int x0 = x > clip.x ? x : clip.x, y0 = y > clip.y ? y : clip.y;
    int x1 = x + size < clip.x + clip.w ? x + size : clip.x + clip.w, y1 = y + size < clip.y + clip.h ? y + size : clip.y + clip.h;
    if (x0 >= x1 || y0 >= y1) return;
    const Uint8* from = (const Uint8*)strip->pixels + (y0 - y) * strip->pitch + (t * size + x0 - x) * 4;
    Uint8* to = (Uint8*)target->pixels + y0 * target->pitch + x0 * 4;
    for (int row = y0; row < y1; row++, from += strip->pitch, to += target->pitch) memcpy(to, from, (size_t)(x1 - x0) * 4);
}

static bool SameFormat32(SDL_Surface* a, SDL_Surface* b) {
    const SDL_PixelFormat *f = a->format, *g = b->format;
    return f->BytesPerPixel == 4 && g->BytesPerPixel == 4 && f->Rmask == g->Rmask && f->Gmask == g->Gmask && f->Bmask == g->Bmask &&
           !SDL_MUSTLOCK(a) && !SDL_MUSTLOCK(b);
}

static void BlitCell(SDL_Surface* strip, SDL_Surface* target, int t, int size, int x, int y) {
    if (SameFormat32(strip, target)) {
        CopyCell32(strip, target, t, size, x, y);
        return;
    }
    SDL_Rect from = {(Sint16)(t * size), 0, (Uint16)size, (Uint16)size};
    SDL_Rect to = {(Sint16)x, (Sint16)y, 0, 0};
    SDL_BlitSurface(strip, &from, target, &to);
}

// Brings the whole-map picture of this size up to the grid, redrawing the cells that changed.
static WholeMapCache& WholeMapSlot(int size) {
    for (WholeMapCache& c : WholeMaps)
        if (c.picture && c.size == size) return c;
    WholeMapCache& oldest = WholeMaps[0].lastUse <= WholeMaps[1].lastUse ? WholeMaps[0] : WholeMaps[1];
    if (oldest.picture) SDL_FreeSurface(oldest.picture);
    oldest.picture = nullptr;
    oldest.size = size;
    return oldest;
}

static SDL_Surface* WholeMapPicture(const TileGrid& grid, int size, SDL_PixelFormat* format) {
    SDL_Surface* strip = TileStrip(size, format);
    if (!strip) return nullptr;
    WholeMapCache& c = WholeMapSlot(size);
    c.lastUse = ++WholeMapUses;
    bool fresh = !c.picture;
    if (fresh) {
        c.picture = SDL_CreateRGBSurface(SDL_SWSURFACE, GridCells * size, GridCells * size, format->BitsPerPixel,
                                         format->Rmask, format->Gmask, format->Bmask, 0);
        if (!c.picture) return nullptr;
    }
    for (int x = 0; x < GridCells; x++) {
        for (int y = 0; y < GridCells; y++) {
            if (!fresh && c.shows.tile[x][y] == grid.tile[x][y]) continue;
            BlitCell(strip, c.picture, grid.tile[x][y], size, x * size, y * size);
            c.shows.tile[x][y] = grid.tile[x][y];
        }
    }
    return c.picture;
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
    for (WholeMapCache& c : WholeMaps) {
        if (c.picture) SDL_FreeSurface(c.picture);
        c.picture = nullptr;
    }
}
