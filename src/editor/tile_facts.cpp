#include "editor/tile_facts.h"

// One tile's facts.
struct TileFact {
    const char* name;
    int water;   // CornerBit set of the corners in water
    int bridge;  // BridgeRun
    int walls;   // SideBit set of the walls
    int door;    // SideBit of the wall with a doorway
};

static const int W = CornersAll;

static const TileFact TileFacts[TileCount] = {
    {"grass", 0, NoBridge, 0, 0},
    {"grass with flowers", 0, NoBridge, 0, 0},
    {"grass with tufts", 0, NoBridge, 0, 0},
    {"dirt path", 0, NoBridge, 0, 0},
    {"plank floor", 0, NoBridge, 0, 0},
    {"floor with debris", 0, NoBridge, 0, 0},
    {"rubble", 0, NoBridge, 0, 0},
    {"deep water", W, NoBridge, 0, 0},
    {"water south, bank north", CornerSW | CornerSE, NoBridge, 0, 0},
    {"water north, bank south", CornerNW | CornerNE, NoBridge, 0, 0},
    {"water east, bank west", CornerNE | CornerSE, NoBridge, 0, 0},
    {"water west, bank east", CornerNW | CornerSW, NoBridge, 0, 0},
    {"water in the north-west corner", CornerNW, NoBridge, 0, 0},
    {"water in the north-east corner", CornerNE, NoBridge, 0, 0},
    {"water in the south-west corner", CornerSW, NoBridge, 0, 0},
    {"water in the south-east corner", CornerSE, NoBridge, 0, 0},
    {"land in the north-west corner", W & ~CornerNW, NoBridge, 0, 0},
    {"land in the north-east corner", W & ~CornerNE, NoBridge, 0, 0},
    {"land in the south-west corner", W & ~CornerSW, NoBridge, 0, 0},
    {"land in the south-east corner", W & ~CornerSE, NoBridge, 0, 0},
    {"bridge north-south over water", W, BridgeNorthSouth, 0, 0},
    {"bridge north-south, north bank", CornerSW | CornerSE, BridgeNorthSouth, 0, 0},
    {"bridge north-south, south bank", CornerNW | CornerNE, BridgeNorthSouth, 0, 0},
    {"bridge west-east over water", W, BridgeWestEast, 0, 0},
    {"bridge west-east, west bank", CornerNE | CornerSE, BridgeWestEast, 0, 0},
    {"bridge west-east, east bank", CornerNW | CornerSW, BridgeWestEast, 0, 0},
    {"wall north", 0, NoBridge, SideN, 0},
    {"wall south", 0, NoBridge, SideS, 0},
    {"wall west", 0, NoBridge, SideW, 0},
    {"wall east", 0, NoBridge, SideE, 0},
    {"wall corner north-west", 0, NoBridge, SideN | SideW, 0},
    {"wall corner north-east", 0, NoBridge, SideN | SideE, 0},
    {"wall corner south-west", 0, NoBridge, SideS | SideW, 0},
    {"wall corner south-east", 0, NoBridge, SideS | SideE, 0},
    {"doorway north", 0, NoBridge, SideN, SideN},
    {"doorway south", 0, NoBridge, SideS, SideS},
    {"doorway west", 0, NoBridge, SideW, SideW},
    {"doorway east", 0, NoBridge, SideE, SideE},
    {"ruined wall west-east", 0, NoBridge, 0, 0},
    {"ruined wall north-south", 0, NoBridge, 0, 0},
    {"ruined wall corner", 0, NoBridge, 0, 0},
    {"fallen blocks", 0, NoBridge, 0, 0},
    {"pillar", 0, NoBridge, 0, 0},
    {"concrete barrier", 0, NoBridge, 0, 0},
};

static bool Valid(int t) { return t >= 0 && t < TileCount; }

int WaterTileForCorners(int corners) {
    for (int t = TileWater; t <= TileLandSE; t++)
        if (TileFacts[t].water == corners) return t;
    return -1;
}

int TileWaterCorners(int t) { return Valid(t) ? TileFacts[t].water : 0; }

int WallTileForSides(int sides) {
    if (sides == 0) return TileFloor;
    for (int t = TileWallN; t <= TileWallSE; t++)
        if (TileFacts[t].walls == sides) return t;
    return -1;
}

int DoorTileForSide(int side) {
    for (int t = TileDoorN; t <= TileDoorE; t++)
        if (TileFacts[t].door == side) return t;
    return -1;
}

int TileWallSides(int t) { return Valid(t) ? TileFacts[t].walls : 0; }

int TileDoorSide(int t) { return Valid(t) ? TileFacts[t].door : 0; }

int TileBridgeRun(int t) { return Valid(t) ? TileFacts[t].bridge : NoBridge; }

int BridgeTileFor(int run, int corners) {
    for (int t = TileBridgeV; t <= TileBridgeHEastEnd; t++)
        if (TileFacts[t].bridge == run && TileFacts[t].water == corners) return t;
    return -1;
}

bool TileInBuilding(int t) {
    return t == TileFloor || t == TileFloorDebris || t == TilePillar || (t >= TileWallN && t <= TileDoorE);
}

const char* TileName(int t) { return Valid(t) ? TileFacts[t].name : "no tile"; }
