// The map file, the 100 by 100 tile grid and the tile atlas layout.
#pragma once
#include <SDL.h>

extern int MapWidth, MapHeight;        // cell columns and rows, 100 after the first map read
extern int TileMap[100][100];          // tile index 0..43 by [column][row]
extern SDL_Rect TileAtlasRects[44];    // source rectangle of each tile in the atlas

// Fills TileAtlasRects with the atlas slot layout.
void FillTileAtlasRects();
// Reads "Media/Game/map.dat" into TileMap.
void ReadMap();
// The grid index (0..cells-1) for a coordinate in cell units; safe for any float, NaN included.
int LimitCell(float cell, int cells);
