// What the editor's tiling needs to know of each of the 44 tiles: its water corners, its
// walls and doorway, its bridge deck, and whether it belongs to a building.
#pragma once

// Tile indices, in atlas order; the map file writes tile t as the character 'A' + t.
enum TileIndex {
    TileGrass, TileGrassFlowers, TileGrassTufts, TileDirt, TileFloor, TileFloorDebris, TileRubble,
    TileWater, TileWaterS, TileWaterN, TileWaterE, TileWaterW,
    TileWaterNW, TileWaterNE, TileWaterSW, TileWaterSE,
    TileLandNW, TileLandNE, TileLandSW, TileLandSE,
    TileBridgeV, TileBridgeVNorthEnd, TileBridgeVSouthEnd,
    TileBridgeH, TileBridgeHWestEnd, TileBridgeHEastEnd,
    TileWallN, TileWallS, TileWallW, TileWallE,
    TileWallNW, TileWallNE, TileWallSW, TileWallSE,
    TileDoorN, TileDoorS, TileDoorW, TileDoorE,
    TileRuinH, TileRuinV, TileRuinCorner, TileRuinBlocks,
    TilePillar, TileBarrier,
    TileCount
};

// Corner bits of the water tiles.
enum CornerBit { CornerNW = 1, CornerNE = 2, CornerSW = 4, CornerSE = 8 };
// Side bits of the wall tiles.
enum SideBit { SideN = 1, SideS = 2, SideW = 4, SideE = 8 };
// The way a bridge deck runs.
enum BridgeRun { NoBridge, BridgeNorthSouth, BridgeWestEast };

// All four corners.
const int CornersAll = CornerNW | CornerNE | CornerSW | CornerSE;

// The tile whose water corners are the given bits, -1 for none (no water or a diagonal pair).
int WaterTileForCorners(int corners);
// The water corner bits of a tile (bridges count as the water tile they cross).
int TileWaterCorners(int t);
// The wall tile with walls on the given sides, TileFloor for none, -1 when no tile has them.
int WallTileForSides(int sides);
// The door tile for a doorway in a wall on one side, -1 when there is none.
int DoorTileForSide(int side);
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
// The tile's name, as the editor's palette shows it.
const char* TileName(int t);
