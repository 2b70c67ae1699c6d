/*
 * Moves rectangles of cells between the map grid and a TileClip. Copying reads the grid directly,
 * while cutting and pasting mark the wanted tiles in a CellPaint and hand it to the tiling
 * functions. That CellPaint is static, so it is cleared before each use.
 */
#include "editor/clipboard.h"

#include <algorithm>

#include "editor/tile_facts.h"

static int ClampCell(int v) { return v < 0 ? 0 : v >= GridCells ? GridCells - 1 : v; }

void CopyCells(TileClip& clip, const TileGrid& grid, int x0, int y0, int x1, int y1) {
    x0 = ClampCell(x0), x1 = ClampCell(x1), y0 = ClampCell(y0), y1 = ClampCell(y1);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    clip.w = x1 - x0 + 1;
    clip.h = y1 - y0 + 1;
    for (int x = 0; x < clip.w; x++)
        for (int y = 0; y < clip.h; y++) clip.tile[x][y] = grid.tile[x0 + x][y0 + y];
}

void CutCells(TileClip& clip, TileGrid& grid, int x0, int y0, int x1, int y1) {
    CopyCells(clip, grid, x0, y0, x1, y1);
    static CellPaint paint;
    ClearCellPaint(paint);
    // CopyCells clamped and sorted only its own copies of the corners, so the top-left is worked
    // out again.
    int left = std::min(ClampCell(x0), ClampCell(x1)), top = std::min(ClampCell(y0), ClampCell(y1));
    for (int x = 0; x < clip.w; x++)
        for (int y = 0; y < clip.h; y++) paint.tile[left + x][top + y] = TileGrass;
    PaintLand(grid, paint);
}

void PasteClip(const TileClip& clip, TileGrid& grid, int x, int y) {
    if (clip.w <= 0 || clip.h <= 0) return;
    static CellPaint paint;
    ClearCellPaint(paint);
    // A clip 5 wide pasted at x = -2 covers cells 0 to 2, from clip columns 2 to 4.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + clip.w, GridCells) - 1, y1 = std::min(y + clip.h, GridCells) - 1;
    if (x0 > x1 || y0 > y1) return;
    for (int cx = x0; cx <= x1; cx++)
        for (int cy = y0; cy <= y1; cy++) paint.tile[cx][cy] = clip.tile[cx - x][cy - y];
    LayTiles(grid, paint);
    JoinRound(grid, x0, y0, x1, y1);
}
