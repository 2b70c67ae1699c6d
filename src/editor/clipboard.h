// Copy, cut and paste of a rectangle of cells.
#pragma once

#include "editor/tiling.h"

// A copied block of tiles, [x][y] from its top-left cell.
struct TileClip {
    int w, h;  // 0 when nothing is copied
    uint8_t tile[GridCells][GridCells];
};

// Copies the cells x0..x1, y0..y1 (any order, clamped to the map).
void CopyCells(TileClip& clip, const TileGrid& grid, int x0, int y0, int x1, int y1);
// Copies the cells and leaves grass where they were, with shores and walls closed round it.
void CutCells(TileClip& clip, TileGrid& grid, int x0, int y0, int x1, int y1);
// Lays the clip with its top-left cell at (x, y), cut off at the map's edges, joined to what
// is round it.
void PasteClip(const TileClip& clip, TileGrid& grid, int x, int y);
