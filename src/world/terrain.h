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

// Turns the three mask pictures into rectangles in the (empty) bins, following TileMap.
void BuildTerrain();
