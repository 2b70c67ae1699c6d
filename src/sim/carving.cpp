#include "sim/carving.h"

#include "world/terrain.h"
#include "world/tile_map.h"

// Cuts from wall r the strips that lie outside the carved box (left, right, above, below), each
// kept as a new wall of the cell while there is room. What remains of r is the covered part.
static void CutPieces(int cx, int cy, TerrainRect* r, float x, float y, float right, float bottom) {
    if (r->x < x) {
        AddTerrainRect(cx, cy, Wall, r->x, r->y, x - r->x, r->h);
        r->w = r->x + r->w - x;
        r->x = x;
    }
    if (r->x + r->w > right) {
        AddTerrainRect(cx, cy, Wall, right, r->y, r->x + r->w - right, r->h);
        r->w = right - r->x;
    }
    if (r->y < y) {
        AddTerrainRect(cx, cy, Wall, r->x, r->y, r->w, y - r->y);
        r->h = r->y + r->h - y;
        r->y = y;
    }
    if (r->y + r->h > bottom) {
        AddTerrainRect(cx, cy, Wall, r->x, bottom, r->w, r->y + r->h - bottom);
        r->h = bottom - r->y;
    }
}

void CarveCell(int cx, int cy, float x, float y, float width, float height) {
    float right = x + width, bottom = y + height;
    // Pieces appended during the turn lie past the entries it started with and are not examined.
    int remaining = TerrainBins.count[cx][cy];
    for (int i = 0; i < remaining;) {
        TerrainRect* r = TerrainBins.rects[cx][cy][i];
        bool overlaps = r->x + r->w > x && r->x < right && r->y + r->h > y && r->y < bottom;
        if (r->layer != Wall || !overlaps) {
            i++;
            continue;
        }
        CutPieces(cx, cy, r, x, y, right, bottom);
        RemoveTerrainRect(cx, cy, i);
        remaining--;
    }
}

// Every rectangle lies inside its cell, so only the cells under the carved box can hold a wall
// that overlaps it; the cells are independent, so visiting just those changes nothing else.
void CarveWalls(float x, float y, float width, float height) {
    int firstColumn = LimitCell(x / 50, MapWidth), lastColumn = LimitCell((x + width) / 50, MapWidth);
    int firstRow = LimitCell(y / 50, MapHeight), lastRow = LimitCell((y + height) / 50, MapHeight);
    for (int cy = firstRow; cy <= lastRow && cy < MapHeight; cy++) {
        for (int cx = firstColumn; cx <= lastColumn && cx < MapWidth; cx++) CarveCell(cx, cy, x, y, width, height);
    }
}
