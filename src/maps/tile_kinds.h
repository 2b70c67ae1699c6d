// What each of the 44 tiles is: its ground, which corners lie in water, its bridge deck, its
// walls and doorway, its ruin or block. The media generator paints the tiles from this table,
// and the designer, the checker and the editor name and choose tiles by it.
#pragma once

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

// The ground painted on every pixel of a tile that is not water or deck.
enum GroundStyle { StyleGrass, StyleFlowers, StyleTufts, StyleDirt, StyleFloor, StyleDebris, StyleRubble };
// The lone wall shapes of ruins and blocks.
enum TileFeature { NoFeature, FeatureRuinH, FeatureRuinV, FeatureRuinCorner, FeatureRuinBlocks, FeaturePillar, FeatureBarrier };
// Which way a bridge deck runs.
enum BridgeRun { NoBridge, BridgeNorthSouth, BridgeWestEast };
// Corner bits of the water tiles.
enum CornerBit { CornerNW = 1, CornerNE = 2, CornerSW = 4, CornerSE = 8, CornersAll = 15 };
// Side bits of the wall tiles.
enum SideBit { SideN = 1, SideS = 2, SideW = 4, SideE = 8 };

// The families a map maker picks tiles from.
enum TileClass { ClassGround, ClassWater, ClassBridge, ClassWall, ClassDoor, ClassRuin, ClassBlock };

// Everything a tile is made of; its shape and its picture are both worked out from this.
struct TileKind {
    const char* name;  // a few words, as a map maker would call it
    int style;         // GroundStyle
    int water;         // CornerBit set of the corners that lie in water
    int bridge;        // BridgeRun
    int walls;         // SideBit set of the building walls
    int door;          // SideBit of the wall that has a doorway
    int feature;       // TileFeature
    int tileClass;     // TileClass
};

// The table, by TileIndex.
extern const TileKind TileKinds[TileCount];

// The character that writes tile t in a map file ('A' to 'l').
char TileCharacter(int t);
// The tile a map file's character names, -1 for a character that names none.
int TileForCharacter(int c);
// The tile whose water corners are the given bits, -1 for none (no water or a diagonal pair).
int WaterTileForCorners(int corners);
// The water corner bits of a tile (bridges count as the water tile they cross); 0 for no tile.
int TileWaterCorners(int t);
// The wall tile with walls on the given sides, -1 when there is none.
int WallTileForSides(int sides);
// The door tile for a doorway in a wall on one side, -1 when there is none.
int DoorTileForSide(int side);
