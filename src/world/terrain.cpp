#include "world/terrain.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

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

// A pixel's whole value as GetPixel reads it, from its row.
static inline Uint32 RowPixel(const Uint8* row, int x, int bytesPerPixel) {
    const Uint8* p = row + x * bytesPerPixel;
    switch (bytesPerPixel) {
    case 1: return *p;
    case 2: return *(const Uint16*)p;
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    case 4: return *(const Uint32*)p;
    default: return 0;
    }
}

static void ReadSlotRows(SDL_Surface* mask, Uint32 white, int sx, int sy, SlotRow* rows) {
    LockPixels(mask);
    int bytesPerPixel = mask->format->BytesPerPixel;
    for (int py = 0; py < SlotSize; py++) {
        rows[py] = 0;
        int y = sy + py;
        if (y < 0 || y >= mask->h) continue;
        const Uint8* row = (const Uint8*)mask->pixels + y * mask->pitch;
        for (int px = 0; px < SlotSize; px++) {
            int x = sx + px;
            if (x >= 0 && x < mask->w && RowPixel(row, x, bytesPerPixel) == white) rows[py] |= (SlotRow)1 << px;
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

// One layer's rectangles by tile, kept with what they were found from: the mask file's bytes and
// the atlas layout. The same bytes always decode to the same picture, so a new game on masks
// whose bytes have not changed takes the rectangles kept instead of decoding the picture again.
struct LayerCover {
    std::vector<Uint8> maskFile;  // empty while nothing is kept
    SDL_Rect atlas[TileCount];
    SlotRect tileRects[TileCount][BinCapacity];
    int tileRectCount[TileCount];
};

static LayerCover LayerCovers[3];

// Masks larger than this are decoded every time rather than kept.
static const long MaxKeptMaskBytes = 1 << 22;

// The whole file; false when it cannot be read or is larger than a kept mask may be.
static bool ReadMaskFile(const char* path, std::vector<Uint8>& bytes) {
    bytes.clear();
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    Uint8 block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0 && (long)bytes.size() <= MaxKeptMaskBytes) {
        bytes.insert(bytes.end(), block, block + got);
    }
    bool whole = !ferror(file) && (long)bytes.size() <= MaxKeptMaskBytes;
    fclose(file);
    return whole;
}

static bool CoverStillFits(const LayerCover& cover, const std::vector<Uint8>& maskFile) {
    return !cover.maskFile.empty() && cover.maskFile == maskFile && !memcmp(cover.atlas, TileAtlasRects, sizeof cover.atlas);
}

// A tile's rectangles depend only on the tile, so each of the 44 slots is covered once.
// A bin never takes more than 50, so no tile needs more than 50 kept.
static void CoverTiles(SDL_Surface* mask, LayerCover& cover) {
    Uint32 white = SDL_MapRGB(mask->format, 255, 255, 255);
    for (int t = 0; t < TileCount; t++) {
        int total = CoverMaskSlot(mask, white, TileAtlasRects[t].x, TileAtlasRects[t].y, cover.tileRects[t], BinCapacity);
        cover.tileRectCount[t] = total < BinCapacity ? total : BinCapacity;
    }
    memcpy(cover.atlas, TileAtlasRects, sizeof cover.atlas);
}

// The tiles' rectangles are copied into every cell showing them, exactly as a cell-by-cell scan
// would create them.
static void FillLayer(int layer, const LayerCover& cover) {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            int tile = TileMap[x][y];
            if (tile < 0 || tile >= TileCount) continue;  // the map reader never leaves one
            for (int k = 0; k < cover.tileRectCount[tile]; k++) {
                const SlotRect& r = cover.tileRects[tile][k];
                AddTerrainRect(x, y, layer, 50 * x + r.x, 50 * y + r.y, r.w, r.h);
            }
        }
    }
}

// Decodes the layer's mask and covers its tiles; false when the picture cannot be loaded. The
// bytes are kept only when the file read the same after the decoding as before it.
static bool CoverLayer(int layer, const std::vector<Uint8>& before, bool readBefore) {
    LayerCover& cover = LayerCovers[layer];
    cover.maskFile.clear();
    SDL_Surface* mask = IMG_Load(TerrainMaskPaths[layer]);
    if (!mask) return false;
    CoverTiles(mask, cover);
    SDL_FreeSurface(mask);
    std::vector<Uint8> after;
    if (readBefore && ReadMaskFile(TerrainMaskPaths[layer], after) && after == before) cover.maskFile = before;
    return true;
}

void BuildTerrain() {
    std::vector<Uint8> maskFile;
    for (int layer = Ground; layer <= Wall; layer++) {
        bool read = ReadMaskFile(TerrainMaskPaths[layer], maskFile);
        bool kept = read && CoverStillFits(LayerCovers[layer], maskFile);
        if (!kept && !CoverLayer(layer, maskFile, read)) continue;  // a missing picture only costs its own layer
        FillLayer(layer, LayerCovers[layer]);
    }
}
