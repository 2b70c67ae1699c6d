// The 44 ground tiles: one shape per tile says which pixels are ground, water or wall, and
// both the tile's picture and its three masks are made from that shape.
#pragma once
#include <cstdint>
#include <string>

#include "picture.h"

// Tile indices, in atlas order; the map file writes tile t as the character 'A' + t.
enum TileIndex {
    TileGrass, TileGrassFlowers, TileGrassTufts, TileDirt, TileFloor, TileFloorDebris, TileRubble,
    // Water, by which of the four corners lie in water (the name says where the water is).
    TileWater, TileWaterS, TileWaterN, TileWaterE, TileWaterW,
    TileWaterNW, TileWaterNE, TileWaterSW, TileWaterSE,
    TileLandNW, TileLandNE, TileLandSW, TileLandSE,
    // Bridges: a deck running north-south (V) or west-east (H), and the decks' ends on the banks.
    TileBridgeV, TileBridgeVNorthEnd, TileBridgeVSouthEnd,
    TileBridgeH, TileBridgeHWestEnd, TileBridgeHEastEnd,
    // Building walls along the cell's sides, on plank floor.
    TileWallN, TileWallS, TileWallW, TileWallE,
    TileWallNW, TileWallNE, TileWallSW, TileWallSE,
    TileDoorN, TileDoorS, TileDoorW, TileDoorE,
    // Ruins on rubble, and lone blocks.
    TileRuinH, TileRuinV, TileRuinCorner, TileRuinBlocks,
    TilePillar, TileBarrier,
    TileCount
};

enum PixelKind { KindGround = 0, KindWater = 1, KindWall = 2 };

// Corner bits of the water tiles.
enum CornerBit { CornerNW = 1, CornerNE = 2, CornerSW = 4, CornerSE = 8 };
// Side bits of the wall tiles.
enum SideBit { SideN = 1, SideS = 2, SideW = 4, SideE = 8 };

struct TileShape {
    uint8_t kind[50][50];  // [y][x], a PixelKind
    uint8_t deck[50][50];  // [y][x], 1 where a bridge deck is painted
};

// The tile whose water corners are the given bits, -1 for none (no water or a diagonal pair).
int WaterTileForCorners(int corners);
// The water corner bits of a tile (bridges count as the water tile they cross).
int TileWaterCorners(int t);
// The wall tile with walls on the given sides, -1 when there is none.
int WallTileForSides(int sides);
// The door tile for a doorway in a wall on one side, -1 when there is none.
int DoorTileForSide(int side);
// Works out the shape of tile t.
void BuildTileShape(int t, TileShape& shape);
// Paints tile t, whose shape is given, into the picture at (ox, oy).
void PaintTile(int t, const TileShape& shape, Picture& p, int ox, int oy);
// Writes the atlas and its ground, water and wall masks under mediaDir/Game/tiles.
bool WriteTileAtlas(const std::string& mediaDir);
