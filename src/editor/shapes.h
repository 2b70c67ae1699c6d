// The shapes paint is laid in: a square brush, lines, filled and outlined rectangles and the
// flood fill's region, marked on a grid of cells (100 a side) or of corners (101 a side).
#pragma once

#include "editor/tiling.h"

// Marked points of a grid `size` a side (GridCells or GridCorners), [x][y].
struct ShapeMask {
    int size;
    bool on[GridCorners][GridCorners];
    int count;  // how many are marked
};

// Unmarks everything, for a grid `size` a side.
void ClearMask(ShapeMask& mask, int size);
// A square brush `brush` points a side with (x, y) at its middle (up and left of it when even).
void MarkBrush(ShapeMask& mask, int x, int y, int brush);
// The brush stamped at every point of the straight line between two points.
void MarkLine(ShapeMask& mask, int x0, int y0, int x1, int y1, int brush);
// The rectangle between two corner points, whole or only its border `brush` points thick.
void MarkRect(ShapeMask& mask, int x0, int y0, int x1, int y1, bool filled, int brush);
// The cells joined to (x, y), side by side, that show the same tile: the flood fill's region.
void MarkRegion(ShapeMask& mask, const TileGrid& grid, int x, int y);
// The corners of every marked cell, for water laid in a cell shape.
void MarkCornersOfCells(ShapeMask& corners, const ShapeMask& cells);
