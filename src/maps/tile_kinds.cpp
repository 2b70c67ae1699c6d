/*
 * Keeps one constant row of properties per tile and answers lookups in both directions. Going from
 * a tile to its letter or water corners is a direct index; going from a set of corners or sides
 * back to a tile is a scan over one family's run of rows, taking the row whose bits are exactly
 * equal. The scans and the letters both rest on the row order, so a tile inserted or moved here
 * has to move in TileIndex too, and shifts the letters of the tiles after it in map files.
 */
#include "maps/tile_kinds.h"

// All four corner bits, 15; clearing one makes a land corner, as 15 & ~1 = 14 for land in the
// north-west.
static const int WaterAll = CornersAll;

// Rows pair with TileIndex by position alone, so two swapped rows still compile. Within the water,
// wall and door runs no two rows share the bits searched for, which makes the first match the only
// one.
const TileKind TileKinds[TileCount] = {
    {"grass", StyleGrass, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"grass with flowers", StyleFlowers, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"grass with tufts", StyleTufts, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"dirt path", StyleDirt, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"plank floor", StyleFloor, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"floor with debris", StyleDebris, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"rubble", StyleRubble, 0, NoBridge, 0, 0, NoFeature, ClassGround},
    {"deep water", StyleGrass, WaterAll, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water south, bank north", StyleGrass, CornerSW | CornerSE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water north, bank south", StyleGrass, CornerNW | CornerNE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water east, bank west", StyleGrass, CornerNE | CornerSE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water west, bank east", StyleGrass, CornerNW | CornerSW, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water in the north-west corner", StyleGrass, CornerNW, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water in the north-east corner", StyleGrass, CornerNE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water in the south-west corner", StyleGrass, CornerSW, NoBridge, 0, 0, NoFeature, ClassWater},
    {"water in the south-east corner", StyleGrass, CornerSE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"land in the north-west corner", StyleGrass, WaterAll & ~CornerNW, NoBridge, 0, 0, NoFeature, ClassWater},
    {"land in the north-east corner", StyleGrass, WaterAll & ~CornerNE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"land in the south-west corner", StyleGrass, WaterAll & ~CornerSW, NoBridge, 0, 0, NoFeature, ClassWater},
    {"land in the south-east corner", StyleGrass, WaterAll & ~CornerSE, NoBridge, 0, 0, NoFeature, ClassWater},
    {"bridge north-south over water", StyleGrass, WaterAll, BridgeNorthSouth, 0, 0, NoFeature, ClassBridge},
    {"bridge north-south, north bank", StyleGrass, CornerSW | CornerSE, BridgeNorthSouth, 0, 0, NoFeature, ClassBridge},
    {"bridge north-south, south bank", StyleGrass, CornerNW | CornerNE, BridgeNorthSouth, 0, 0, NoFeature, ClassBridge},
    {"bridge west-east over water", StyleGrass, WaterAll, BridgeWestEast, 0, 0, NoFeature, ClassBridge},
    {"bridge west-east, west bank", StyleGrass, CornerNE | CornerSE, BridgeWestEast, 0, 0, NoFeature, ClassBridge},
    {"bridge west-east, east bank", StyleGrass, CornerNW | CornerSW, BridgeWestEast, 0, 0, NoFeature, ClassBridge},
    {"wall north", StyleFloor, 0, NoBridge, SideN, 0, NoFeature, ClassWall},
    {"wall south", StyleFloor, 0, NoBridge, SideS, 0, NoFeature, ClassWall},
    {"wall west", StyleFloor, 0, NoBridge, SideW, 0, NoFeature, ClassWall},
    {"wall east", StyleFloor, 0, NoBridge, SideE, 0, NoFeature, ClassWall},
    {"wall corner north-west", StyleFloor, 0, NoBridge, SideN | SideW, 0, NoFeature, ClassWall},
    {"wall corner north-east", StyleFloor, 0, NoBridge, SideN | SideE, 0, NoFeature, ClassWall},
    {"wall corner south-west", StyleFloor, 0, NoBridge, SideS | SideW, 0, NoFeature, ClassWall},
    {"wall corner south-east", StyleFloor, 0, NoBridge, SideS | SideE, 0, NoFeature, ClassWall},
    {"doorway north", StyleFloor, 0, NoBridge, SideN, SideN, NoFeature, ClassDoor},
    {"doorway south", StyleFloor, 0, NoBridge, SideS, SideS, NoFeature, ClassDoor},
    {"doorway west", StyleFloor, 0, NoBridge, SideW, SideW, NoFeature, ClassDoor},
    {"doorway east", StyleFloor, 0, NoBridge, SideE, SideE, NoFeature, ClassDoor},
    {"ruined wall west-east", StyleRubble, 0, NoBridge, 0, 0, FeatureRuinH, ClassRuin},
    {"ruined wall north-south", StyleRubble, 0, NoBridge, 0, 0, FeatureRuinV, ClassRuin},
    {"ruined wall corner", StyleRubble, 0, NoBridge, 0, 0, FeatureRuinCorner, ClassRuin},
    {"fallen blocks", StyleRubble, 0, NoBridge, 0, 0, FeatureRuinBlocks, ClassRuin},
    {"pillar", StyleFloor, 0, NoBridge, 0, 0, FeaturePillar, ClassBlock},
    {"concrete barrier", StyleGrass, 0, NoBridge, 0, 0, FeatureBarrier, ClassBlock},
};

// An index outside the table is written as 'A', the same letter as plain grass, so only valid
// indices survive the trip back through TileForCharacter.
char TileCharacter(int t) { return (char)('A' + (t >= 0 && t < TileCount ? t : 0)); }

// The range is one unbroken run of ASCII codes, 65 to 108, so the punctuation between 'Z' and 'a'
// names tiles too: '[' is 91, giving 26, TileWallN.
int TileForCharacter(int c) { return c >= 'A' && c < 'A' + TileCount ? c - 'A' : -1; }

// South water is 4 | 8 = 12, which finds TileWaterS. The sets 0, 6 and 9 have no row and give -1.
int WaterTileForCorners(int corners) {
    // The bridge rows repeat these corner sets, so the scan stops before them and returns plain
    // water.
    for (int t = TileWater; t <= TileLandSE; t++)
        if (TileKinds[t].water == corners) return t;
    return -1;
}

// Dry tiles give 0 as well. TileBridgeVNorthEnd gives 12, which WaterTileForCorners turns into
// TileWaterS, the water under that deck.
int TileWaterCorners(int t) { return t >= 0 && t < TileCount ? TileKinds[t].water : 0; }

// The whole set must match: 1 | 4 = 5 finds TileWallNW, while opposite sides (3 or 12), three
// sides or no side give -1.
int WallTileForSides(int sides) {
    for (int t = TileWallN; t <= TileWallSE; t++)
        if (TileKinds[t].walls == sides) return t;
    return -1;
}

// Expects a single side bit, as 4 for TileDoorW; combined bits match no row. Starting at TileDoorN
// also keeps 0 from matching the many tiles without a doorway.
int DoorTileForSide(int side) {
    for (int t = TileDoorN; t <= TileDoorE; t++)
        if (TileKinds[t].door == side) return t;
    return -1;
}
