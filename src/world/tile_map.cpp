#include "world/tile_map.h"

int MapWidth = 0, MapHeight = 0;
int TileMap[100][100];
SDL_Rect TileAtlasRects[44];

void FillTileAtlasRects() {}
void ReadMap() {}
