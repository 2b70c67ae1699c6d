// The editor's tiling: paint laid on a map's tiles with the shores, walls and bridge ends
// chosen from what is round each cell, so that what the mapper paints always joins. No SDL.
#pragma once
#include <cstdint>

// Cells across and down; corners are one more each way.
const int GridCells = 100;
const int GridCorners = GridCells + 1;
// A cell of a CellPaint that gets nothing.
const uint8_t NoPaint = 255;

// A map's tiles, [x][y], each 0 to 43.
struct TileGrid {
    uint8_t tile[GridCells][GridCells];
};

// The tiles one action lays, [x][y], NoPaint where the cell is left alone.
struct CellPaint {
    uint8_t tile[GridCells][GridCells];
};

// The cell corners one action paints water on or takes it off, [x][y].
struct CornerPaint {
    bool marked[GridCorners][GridCorners];
};

// Every cell of the paint set to NoPaint.
void ClearCellPaint(CellPaint& paint);
// Every corner of the paint unmarked.
void ClearCornerPaint(CornerPaint& paint);
// Fills the grid with one tile.
void FillGrid(TileGrid& grid, int tile);
// Lays land tiles (ground, ruins, blocks, pillars, barriers, a building's cells): the water
// under them drains, the shores round them follow, and buildings they cut stay walled.
void PaintLand(TileGrid& grid, const CellPaint& paint);
// Puts water on the marked corners (or takes it off) and tiles every cell round them.
void PaintWater(TileGrid& grid, const CornerPaint& paint, bool water);
// Lays the tiles exactly as given, nothing round them changed.
void LayTiles(TileGrid& grid, const CellPaint& paint);
// A building over the cells x0..x1, y0..y1 (any order): walls round a floor, at least 2 by 2.
void PaintBuilding(TileGrid& grid, int x0, int y0, int x1, int y1);
// Puts a doorway in the wall on `side` (a SideBit) of cell (x, y) or takes it away; false
// when that wall has no doorway tile (a corner, no wall there).
bool ToggleDoorway(TileGrid& grid, int x, int y, int side);
// An inner wall from one cell to another along a row (on the cells' north sides) or a column
// (their west sides), on building cells only; `add` false takes it away.
void DrawInnerWall(TileGrid& grid, int x0, int y0, int x1, int y1, bool add);
// A bridge along a row or a column from one cell to the other over the water it crosses.
void LayBridge(TileGrid& grid, int x0, int y0, int x1, int y1);
// Joins a block of cells laid as they were (a paste) to what is round it: the water of its
// edge cells spreads to the shores outside, its land keeps the water off, and buildings cut
// by its edge, inside or out, get walls there.
void JoinRound(TileGrid& grid, int x0, int y0, int x1, int y1);
// Takes the bridges off the cells of a straight run from one cell to the other: the water
// under them stays.
void RemoveBridge(TileGrid& grid, int x0, int y0, int x1, int y1);
// Whether every corner is water for all cells round it or land for all of them.
bool ShoresJoin(const TileGrid& grid);
