/*
 * Turns brush strokes, rectangles and fills into marked points of a ShapeMask. A mask must go
 * through ClearMask before brushes, lines or rectangles are marked, and these add to what is
 * there; MarkRegion and MarkCornersOfCells clear their own.
 */
#include "editor/shapes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

void ClearMask(ShapeMask& mask, int size) {
    memset(mask.on, 0, sizeof mask.on);
    mask.size = size;
    mask.count = 0;
}

static void Mark(ShapeMask& mask, int x, int y) {
    // Points off the grid or already marked are passed over, so shapes may overhang the edge and
    // overlap while count stays exact.
    if (x < 0 || y < 0 || x >= mask.size || y >= mask.size || mask.on[x][y]) return;
    mask.on[x][y] = true;
    mask.count++;
}

void MarkBrush(ShapeMask& mask, int x, int y, int brush) {
    // The division rounds toward zero: brush 3 covers -1 to 1, brush 4 covers -1 to 2.
    int first = -(brush - 1) / 2;
    for (int dx = first; dx < first + brush; dx++)
        for (int dy = first; dy < first + brush; dy++) Mark(mask, x + dx, y + dy);
}

void MarkLine(ShapeMask& mask, int x0, int y0, int x1, int y1, int brush) {
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int error = dx + dy;;) {
        MarkBrush(mask, x0, y0, brush);
        if (x0 == x1 && y0 == y1) return;
        // Taken once for both tests, so a step can be diagonal: (0,0) to (3,1) marks (0,0), (1,0),
        // (2,1), (3,1).
        int twice = 2 * error;
        if (twice >= dy) error += dy, x0 += sx;
        if (twice <= dx) error += dx, y0 += sy;
    }
}

void MarkRect(ShapeMask& mask, int x0, int y0, int x1, int y1, bool filled, int brush) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    int thick = brush < 1 ? 1 : brush;
    for (int x = x0; x <= x1; x++) {
        for (int y = y0; y <= y1; y++) {
            // On a 5 by 5 rectangle a border of 2 leaves only the middle point unmarked.
            bool border = x < x0 + thick || x > x1 - thick || y < y0 + thick || y > y1 - thick;
            if (filled || border) Mark(mask, x, y);
        }
    }
}

void MarkRegion(ShapeMask& mask, const TileGrid& grid, int x, int y) {
    ClearMask(mask, GridCells);
    if (x < 0 || y < 0 || x >= GridCells || y >= GridCells) return;
    static int stack[GridCells * GridCells];
    int top = 0, tile = grid.tile[x][y];
    Mark(mask, x, y);
    stack[top++] = x * GridCells + y;
    static const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    while (top > 0) {
        int cell = stack[--top], cx = cell / GridCells, cy = cell % GridCells;
        for (int k = 0; k < 4; k++) {
            int nx = cx + dx[k], ny = cy + dy[k];
            if (nx < 0 || ny < 0 || nx >= GridCells || ny >= GridCells) continue;
            if (mask.on[nx][ny] || grid.tile[nx][ny] != tile) continue;
            // Marked when pushed, not when popped, so no cell is stacked twice and the stack
            // cannot overflow.
            Mark(mask, nx, ny);
            stack[top++] = nx * GridCells + ny;
        }
    }
}

void MarkCornersOfCells(ShapeMask& corners, const ShapeMask& cells) {
    // The two masks must be different objects, or this would wipe the cells before they are read.
    ClearMask(corners, GridCorners);
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++)
            if (cells.on[x][y]) MarkRect(corners, x, y, x + 1, y + 1, true, 1);
}
