// Ground, water and wall rectangles built from the mask pictures, binned per cell.
#pragma once
#include <SDL.h>

enum TerrainLayer { Ground = 0, Water = 1, Wall = 2 };

struct TerrainRect {
    int layer;           // a TerrainLayer
    float x, y, w, h;    // world pixels
};

struct TerrainBinGrid {
    int count[100][100];
    TerrainRect* rects[100][100][50];
};

extern TerrainBinGrid TerrainBins;

// One rectangle of a mask slot, in pixels relative to the slot's top-left corner.
struct SlotRect {
    Uint8 x, y, w, h;
};

// Covers the white pixels of the 50 by 50 slot at (sx, sy) of a mask picture greedily with
// rectangles, in scan order; stores at most room of them and returns how many there are in all.
// Pixels outside the picture count as not white.
int CoverMaskSlot(SDL_Surface* mask, Uint32 white, int sx, int sy, SlotRect* out, int room);

// Turns the three mask pictures into rectangles in the (empty) bins, following TileMap.
void BuildTerrain();

// The file name of each layer's mask picture, by TerrainLayer.
extern const char* const TerrainMaskPaths[3];
// Appends a new rectangle to the bin of cell (cx, cy); false, creating nothing, when the bin
// is full or the allocation fails.
bool AddTerrainRect(int cx, int cy, int layer, float x, float y, float w, float h);
// Releases the rectangle at an index of a cell's bin, keeping the later ones in order.
void RemoveTerrainRect(int cx, int cy, int index);
// Releases every rectangle of every cell within MapWidth by MapHeight and empties those bins.
void ClearTerrain();
