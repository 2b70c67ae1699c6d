// What the editor's tiling asks of a tile beyond the map library's table of tile kinds:
// walls, doorways and bridge decks looked up both ways, and whether it is a building's.
#pragma once

#include "maps/tile_kinds.h"

// The building tile with walls on the given sides: plank floor for none, -1 when no tile has them.
int BuildingTileForSides(int sides);
// The wall sides of tile t (a doorway's wall counts).
int TileWallSides(int t);
// The side whose wall has a doorway in tile t, 0 for none.
int TileDoorSide(int t);
// The way tile t's bridge deck runs.
int TileBridgeRun(int t);
// The bridge tile running `run` over a cell with these water corners, -1 when none fits.
int BridgeTileFor(int run, int corners);
// Whether tile t is part of a building: its floor, its walls and doorways, its pillars.
bool TileInBuilding(int t);
// The tile's name, as the editor shows it.
const char* TileName(int t);
