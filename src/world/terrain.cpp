#include "world/terrain.h"

#include <SDL_image.h>

#include <new>

#include "shell/pixels.h"
#include "world/tile_map.h"

TerrainBinGrid TerrainBins;

const char* const TerrainMaskPaths[3] = {
    "Media/Game/tiles/groundtilesground.png",
    "Media/Game/tiles/groundtileswater.png",
    "Media/Game/tiles/groundtileswall.png",
};

enum { SlotSize = 50, BinCapacity = 50, TileCount = 44 };

typedef Uint64 SlotRow;  // bit px set when pixel px of the row is white

static void ReadSlotRows(SDL_Surface* mask, Uint32 white, int sx, int sy, SlotRow* rows) {
    LockPixels(mask);
    for (int py = 0; py < SlotSize; py++) {
        rows[py] = 0;
        int y = sy + py;
        if (y < 0 || y >= mask->h) continue;
        for (int px = 0; px < SlotSize; px++) {
            int x = sx + px;
            if (x >= 0 && x < mask->w && GetPixel(mask, x, y) == white) rows[py] |= (SlotRow)1 << px;
        }
    }
    UnlockPixels(mask);
}

int CoverMaskSlot(SDL_Surface* mask, Uint32 white, int sx, int sy, SlotRect* out, int room) {
    if (!mask) return 0;
    SlotRow rows[SlotSize];
    ReadSlotRows(mask, white, sx, sy, rows);
    int total = 0;
    for (int py = 0; py < SlotSize; py++) {
        // The lowest white pixel left in the row is the next one in scan order; the run and
        // the rows below that take it are cleared, so they start nothing further.
        while (rows[py]) {
            int px = __builtin_ctzll(rows[py]);
            int w = __builtin_ctzll(~(rows[py] >> px));
            SlotRow span = (((SlotRow)1 << w) - 1) << px;
            rows[py] &= ~span;
            int h = 1;
            for (int r = py + 1; r < SlotSize && (rows[r] & span) == span; r++, h++) rows[r] &= ~span;
            if (total < room) out[total] = SlotRect{(Uint8)px, (Uint8)py, (Uint8)w, (Uint8)h};
            total++;
        }
    }
    return total;
}

bool AddTerrainRect(int cx, int cy, int layer, float x, float y, float w, float h) {
    int& count = TerrainBins.count[cx][cy];
    if (count >= BinCapacity) return false;
    TerrainRect* rect = new (std::nothrow) TerrainRect{layer, x, y, w, h};
    if (!rect) return false;
    TerrainBins.rects[cx][cy][count++] = rect;
    return true;
}

void RemoveTerrainRect(int cx, int cy, int index) {
    int& count = TerrainBins.count[cx][cy];
    TerrainRect** rects = TerrainBins.rects[cx][cy];
    delete rects[index];
    for (int k = index; k + 1 < count; k++) rects[k] = rects[k + 1];
    count--;
}

void ClearTerrain() {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < TerrainBins.count[x][y]; k++) delete TerrainBins.rects[x][y][k];
            TerrainBins.count[x][y] = 0;
        }
    }
}

// A tile's rectangles depend only on the tile, so each of the 44 slots is covered once and
// its rectangles are copied into every cell showing it, exactly as a cell-by-cell scan would
// create them. A bin never takes more than 50, so no tile needs more than 50 kept.
static void BuildLayer(int layer, SDL_Surface* mask) {
    SlotRect tileRects[TileCount][BinCapacity];
    int tileRectCount[TileCount];
    Uint32 white = SDL_MapRGB(mask->format, 255, 255, 255);
    for (int t = 0; t < TileCount; t++) {
        int total = CoverMaskSlot(mask, white, TileAtlasRects[t].x, TileAtlasRects[t].y, tileRects[t], BinCapacity);
        tileRectCount[t] = total < BinCapacity ? total : BinCapacity;
    }
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            int tile = TileMap[x][y];
            if (tile < 0 || tile >= TileCount) continue;  // the map reader never leaves one
            for (int k = 0; k < tileRectCount[tile]; k++) {
                const SlotRect& r = tileRects[tile][k];
                AddTerrainRect(x, y, layer, 50 * x + r.x, 50 * y + r.y, r.w, r.h);
            }
        }
    }
}

void BuildTerrain() {
    for (int layer = Ground; layer <= Wall; layer++) {
        SDL_Surface* mask = IMG_Load(TerrainMaskPaths[layer]);
        if (!mask) continue;  // a missing picture only costs its own layer
        BuildLayer(layer, mask);
        SDL_FreeSurface(mask);
    }
}
