/*
 * Answers questions about tiles from the TileKinds table, forwards by tile number and backwards by
 * searching for a tile that fits. Lookups by tile number accept any number and give a neutral
 * answer outside the table.
 */
#include "editor/tile_facts.h"

static bool Valid(int t) { return t >= 0 && t < TileCount; }

int BuildingTileForSides(int sides) { return sides == 0 ? TileFloor : WallTileForSides(sides); }

int TileWallSides(int t) { return Valid(t) ? TileKinds[t].walls : 0; }

int TileDoorSide(int t) { return Valid(t) ? TileKinds[t].door : 0; }

int TileBridgeRun(int t) { return Valid(t) ? TileKinds[t].bridge : NoBridge; }

int BridgeTileFor(int run, int corners) {
    // The NoBridge test keeps plain tiles from matching; the first fit wins.
    for (int t = 0; t < TileCount; t++)
        if (TileKinds[t].bridge == run && run != NoBridge && TileKinds[t].water == corners) return t;
    return -1;
}

bool TileInBuilding(int t) {
    return Valid(t) && (TileKinds[t].tileClass == ClassWall || TileKinds[t].tileClass == ClassDoor || t == TileFloor ||
                        t == TileFloorDebris || t == TilePillar);
}

const char* TileName(int t) { return Valid(t) ? TileKinds[t].name : "no tile"; }
