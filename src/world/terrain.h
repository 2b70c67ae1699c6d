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
