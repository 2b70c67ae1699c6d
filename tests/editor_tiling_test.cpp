/*
 * Paints water, ground, buildings, bridges and pasted clips onto a grid of 100 by 100 cells and
 * checks the tiles that result. Water is painted on the corners between cells, 101 a side, while
 * ground is painted on the cells themselves, so one stroke of water changes the tiles of all the
 * cells that meet at its corners. The fixture's helpers fill a paint, hand it to the painter and
 * read the grid back as text. Exact tiles are compared near the stroke, and ShoresJoin is asked
 * about the grid as a whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/clipboard.h"
#include "editor/tile_facts.h"
#include "editor/tiling.h"

namespace {

// A field of grass to paint on, with helpers that read like a mapper's actions.
class TilingTest : public ::testing::Test {
protected:
    // Shared by all the strokes of one test, which build on each other. Tests that loop over
    // separate cases fill it with grass again themselves.
    TileGrid grid;
    void SetUp() override { FillGrid(grid, TileGrass); }
    int At(int x, int y) const { return grid.tile[x][y]; }
    // Takes corners, both ends included, from 0 to 100. Corner (cx, cy) is the north-west corner
    // of cell (cx, cy), so marking it also touches the cells to the west, to the north and
    // diagonally between. With water false the same corners are dried.
    void Water(int cx0, int cy0, int cx1, int cy1, bool water = true) {
        // Static, so the marks of the last call are still there and have to be cleared before new
        // ones are set.
        static CornerPaint corners;
        ClearCornerPaint(corners);
        for (int cx = cx0; cx <= cx1; cx++)
            for (int cy = cy0; cy <= cy1; cy++) corners.marked[cx][cy] = true;
        PaintWater(grid, corners, water);
    }
    // Takes cells, both ends included, from 0 to 99, unlike Water, which takes corners.
    void Land(int x0, int y0, int x1, int y1, int tile) {
        static CellPaint paint;
        ClearCellPaint(paint);
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++) paint.tile[x][y] = (uint8_t)tile;
        PaintLand(grid, paint);
    }
    // The tiles of a block of cells, a row a line, as map characters.
    std::string Block(int x0, int y0, int x1, int y1) const {
        // A tile becomes the character that many places after 'A'. Rows uses the same offset, so
        // the two strings match exactly when the tiles do.
        std::string s;
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) s += (char)('A' + At(x, y));
            s += '\n';
        }
        return s;
    }
    std::string Rows(std::initializer_list<std::initializer_list<int>> rows) const {
        std::string s;
        for (auto row : rows) {
            for (int t : row) s += (char)('A' + t);
            s += '\n';
        }
        return s;
    }
};

TEST_F(TilingTest, EverySetOfCornersGetsItsTileOrIsSettled) {
    for (int bits = 0; bits < 16; bits++) {
        SCOPED_TRACE("corners " + std::to_string(bits));
        FillGrid(grid, TileGrass);
        static CornerPaint corners;
        ClearCornerPaint(corners);
        // The four corners of cell (50, 50): its east side lies on corner column 51 and its south
        // side on corner row 51.
        corners.marked[50][50] = bits & CornerNW, corners.marked[51][50] = (bits & CornerNE) != 0;
        corners.marked[50][51] = (bits & CornerSW) != 0, corners.marked[51][51] = (bits & CornerSE) != 0;
        PaintWater(grid, corners, true);
        // Water in just two opposite corners is settled by flooding the cell, so full water is
        // expected there instead of a shore. No corners at all leave the grass alone.
        bool opposite = bits == (CornerNW | CornerSE) || bits == (CornerNE | CornerSW);
        int expected = bits == 0 ? TileGrass : opposite ? TileWater : WaterTileForCorners(bits);
        EXPECT_EQ(At(50, 50), expected);
        EXPECT_TRUE(ShoresJoin(grid));
    }
}

TEST_F(TilingTest, OneCornerMakesAPondOfFourQuarters) {
    // Each of the four cells round the corner has water only in the corner that faces it: (9, 9)
    // lies north-west of it, so it gets the tile with water in the south-east.
    Water(10, 10, 10, 10);
    EXPECT_EQ(Block(9, 9, 10, 10), Rows({{TileWaterSE, TileWaterSW}, {TileWaterNE, TileWaterNW}}));
    EXPECT_EQ(At(8, 9), TileGrass);
}

TEST_F(TilingTest, ALakeHasShoresAllRound) {
    Water(10, 10, 13, 12);
    // Corners 10 to 13 by 10 to 12 touch cells 9 to 13 by 9 to 12. Only cells 10 to 12 by 10 to 11
    // have all four corners in water; the ring round them is shore.
    EXPECT_EQ(Block(9, 9, 13, 12), Rows({{TileWaterSE, TileWaterS, TileWaterS, TileWaterS, TileWaterSW},
                                         {TileWaterE, TileWater, TileWater, TileWater, TileWaterW},
                                         {TileWaterE, TileWater, TileWater, TileWater, TileWaterW},
                                         {TileWaterNE, TileWaterN, TileWaterN, TileWaterN, TileWaterNW}}));
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, WaterAtTheMapsEdgesAndCorners) {
    // The outermost corners belong to a single cell: 0,0 is the north-west of the first cell and
    // 100,100 the south-east of the last.
    Water(0, 0, 0, 0);
    Water(100, 100, 100, 100);
    Water(0, 40, 0, 45);
    EXPECT_EQ(At(0, 0), TileWaterNW);
    EXPECT_EQ(At(99, 99), TileWaterSE);
    EXPECT_EQ(At(0, 42), TileWaterW);
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, DiagonalTouchingPondsFloodIntoOne) {
    Water(10, 10, 10, 10);
    Water(11, 11, 11, 11);  // the cell between has water in two opposite corners
    // Flooding this cell also wets corners (11, 10) and (10, 11), so the cells that share those
    // must get new shores too.
    EXPECT_EQ(At(10, 10), TileWater);
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, GroundInALakeLeavesAnIslandWithShores) {
    Water(10, 10, 20, 20);
    // Ground dries all four corners of its cell. Cell (14, 14) so loses only its south-east
    // corner, while (15, 14), straight above, loses both its south ones and keeps water in the
    // north.
    Land(15, 15, 15, 15, TileGrassFlowers);
    EXPECT_EQ(Block(14, 14, 16, 16), Rows({{TileLandSE, TileWaterN, TileLandSW},
                                           {TileWaterW, TileGrassFlowers, TileWaterE},
                                           {TileLandNE, TileWaterS, TileLandNW}}));
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, GroundOnDiagonalCellsStaysGroundAndDriesWhatCannotBeTiled) {
    Water(10, 10, 20, 20);
    Land(14, 14, 14, 14, TileDirt);
    // This cell meets the first only at corner (15, 15), and settling the shores round it must not
    // disturb the ground laid before.
    Land(15, 15, 15, 15, TileDirt);
    EXPECT_EQ(At(14, 14), TileDirt);
    EXPECT_EQ(At(15, 15), TileDirt);
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, TakingWaterOffACornerShrinksTheShore) {
    Water(10, 10, 12, 10);
    // Cell (11, 9) keeps water in its south-west corner (11, 10) alone; cell (12, 9) had only the
    // dried corner and goes back to grass.
    Water(12, 10, 12, 10, false);
    EXPECT_EQ(At(11, 9), TileWaterSW);
    EXPECT_EQ(At(12, 9), TileGrass);
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, EachGroundKindIsLaidAsItIs) {
    const int kinds[] = {TileGrass, TileGrassFlowers, TileGrassTufts, TileDirt, TileFloor, TileFloorDebris, TileRubble,
                         TileRuinH, TileRuinV, TileRuinCorner, TileRuinBlocks, TilePillar, TileBarrier};
    // The grid is not refilled between kinds, so each one is also laid over the one before it.
    for (int t : kinds) {
        Land(3, 3, 5, 5, t);
        EXPECT_EQ(Block(3, 3, 5, 5), Rows({{t, t, t}, {t, t, t}, {t, t, t}})) << TileName(t);
        EXPECT_EQ(At(2, 2), TileGrass);
    }
}

TEST_F(TilingTest, AnyTileIsLaidDirectlyWithNothingRoundItChanged) {
    for (int t = 0; t < TileCount; t++) {
        static CellPaint paint;
        ClearCellPaint(paint);
        paint.tile[7][7] = (uint8_t)t;
        FillGrid(grid, TileGrass);
        // Unlike PaintLand this settles nothing: even a lone shore, wall or bridge tile stays as
        // given, and so do its neighbours.
        LayTiles(grid, paint);
        EXPECT_EQ(At(7, 7), t);
        EXPECT_EQ(At(6, 7), TileGrass);
        EXPECT_EQ(At(8, 8), TileGrass);
    }
}

// --- Buildings --------------------------------------------------------------------------

TEST_F(TilingTest, BuildingsOfEverySizeAreWalledAllRound) {
    struct Case {
        int x0, y0, x1, y1;   // as drawn
        // A building is at least two cells each way. A single cell or row grows east or south, and
        // at the map's far edge it grows back instead: 99 becomes 98 to 99.
        int bx0, by0, bx1, by1;  // as built
    } cases[] = {
        {10, 10, 10, 10, 10, 10, 11, 11},  // one cell: the smallest the walls can make
        {10, 10, 14, 10, 10, 10, 14, 11},  // one row
        {10, 14, 10, 10, 10, 10, 11, 14},  // one column, drawn upwards
        {12, 12, 10, 10, 10, 10, 12, 12},
        {10, 10, 15, 13, 10, 10, 15, 13},
        {99, 99, 99, 99, 98, 98, 99, 99},  // in the map's corner
        {0, 0, 3, 2, 0, 0, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) + "," + std::to_string(c.y1));
        FillGrid(grid, TileGrass);
        PaintBuilding(grid, c.x0, c.y0, c.x1, c.y1);
        // Looks one cell beyond the walls on each side, to see that the grass there is untouched.
        for (int x = c.bx0 - 1; x <= c.bx1 + 1; x++) {
            for (int y = c.by0 - 1; y <= c.by1 + 1; y++) {
                if (x < 0 || y < 0 || x > 99 || y > 99) continue;
                bool inside = x >= c.bx0 && x <= c.bx1 && y >= c.by0 && y <= c.by1;
                // The sides are those on the building's rim, so a corner cell has two: in a 2 by 2
                // building at 10,10 the first cell has north and west.
                int sides = (y == c.by0 ? SideN : 0) | (y == c.by1 ? SideS : 0) | (x == c.bx0 ? SideW : 0) | (x == c.bx1 ? SideE : 0);
                EXPECT_EQ(At(x, y), inside ? BuildingTileForSides(sides) : TileGrass) << x << "," << y;
            }
        }
    }
}

TEST_F(TilingTest, DoorwaysOnEverySideComeAndGo) {
    PaintBuilding(grid, 10, 10, 14, 14);
    struct Case {
        int x, y, side, door;
    } cases[] = {{12, 10, SideN, TileDoorN}, {12, 14, SideS, TileDoorS}, {10, 12, SideW, TileDoorW}, {14, 12, SideE, TileDoorE}};
    for (const Case& c : cases) {
        int wall = At(c.x, c.y);
        EXPECT_TRUE(ToggleDoorway(grid, c.x, c.y, c.side));
        EXPECT_EQ(At(c.x, c.y), c.door);
        // The second toggle must bring back the very wall tile that the first replaced.
        EXPECT_TRUE(ToggleDoorway(grid, c.x, c.y, c.side));
        EXPECT_EQ(At(c.x, c.y), wall);
    }
    struct Refused {
        int x, y, side;
    } refused[] = {{10, 10, SideN}, {10, 10, SideW}, {12, 12, SideN}, {12, 10, SideS}, {30, 30, SideN}, {-1, 5, SideN}};
    // Corner cells, plain floor, a side without a wall, open grass and a cell off the map are all
    // refused, and a refusal must leave the grid as it was.
    for (const Refused& r : refused) {
        TileGrid before = grid;
        EXPECT_FALSE(ToggleDoorway(grid, r.x, r.y, r.side)) << r.x << "," << r.y;
        EXPECT_EQ(memcmp(&before, &grid, sizeof grid), 0);
    }
}

TEST_F(TilingTest, InnerWallsSplitABuildingAndJoinItsWalls) {
    PaintBuilding(grid, 10, 10, 14, 14);
    DrawInnerWall(grid, 12, 10, 12, 14, true);  // down the middle, on the west sides of column 12
    // The new west side is added to the walls a cell already has: north becomes north-west, floor
    // becomes west, south becomes south-west.
    EXPECT_EQ(At(12, 10), TileWallNW);
    EXPECT_EQ(At(12, 12), TileWallW);
    EXPECT_EQ(At(12, 14), TileWallSW);
    DrawInnerWall(grid, 10, 12, 11, 12, true);  // across the west room, on the north sides of row 12
    EXPECT_EQ(At(10, 12), TileWallNW);
    // Only a north side here. The wall down the middle belongs to column 12 alone, so its west
    // neighbours carry no east side.
    EXPECT_EQ(At(11, 12), TileWallN);
    EXPECT_EQ(At(12, 12), TileWallW);
    // Taking the wall away removes just the west sides of column 12: its outer walls stay, and so
    // does the wall across the west room.
    DrawInnerWall(grid, 12, 10, 12, 14, false);
    EXPECT_EQ(At(12, 11), TileFloor);
    EXPECT_EQ(At(12, 10), TileWallN);
    EXPECT_EQ(At(11, 12), TileWallN);
    DrawInnerWall(grid, 20, 20, 25, 20, true);  // outside any building: nothing
    EXPECT_EQ(At(22, 20), TileGrass);
}

TEST_F(TilingTest, PaintingOverPartOfABuildingKeepsTheRestWalled) {
    PaintBuilding(grid, 10, 10, 15, 13);
    ToggleDoorway(grid, 11, 10, SideN);
    // Both parts get new walls along the street, and the doorway in the west part is kept. The
    // east part is two columns wide, just enough to be walled.
    Land(13, 10, 13, 13, TileGrass);  // a street through it
    EXPECT_EQ(Block(10, 10, 15, 13),
              Rows({{TileWallNW, TileDoorN, TileWallNE, TileGrass, TileWallNW, TileWallNE},
                    {TileWallW, TileFloor, TileWallE, TileGrass, TileWallW, TileWallE},
                    {TileWallW, TileFloor, TileWallE, TileGrass, TileWallW, TileWallE},
                    {TileWallSW, TileWallS, TileWallSE, TileGrass, TileWallSW, TileWallSE}}));
}

TEST_F(TilingTest, AStripOfBuildingTooThinToWallFallsToRubble) {
    PaintBuilding(grid, 10, 10, 12, 13);
    // A column one cell wide would need walls on both its west and east sides, which no building
    // here has, so it falls to rubble.
    Land(11, 10, 11, 13, TileDirt);  // leaves one column on either side
    EXPECT_EQ(Block(10, 10, 12, 11), Rows({{TileRubble, TileDirt, TileRubble}, {TileRubble, TileDirt, TileRubble}}));
    PaintBuilding(grid, 20, 20, 24, 24);
    // The fall spreads. Cell (24, 20) still has building to its west and south right after the
    // cut, and goes only because those neighbours are themselves too thin. The rows from 22 down
    // then need a north wall, also under the fallen cell (24, 21).
    Land(20, 21, 23, 21, TileGrass);  // cuts off one row, and leaves one column beside the cut
    EXPECT_EQ(Block(20, 20, 24, 22), Rows({{TileRubble, TileRubble, TileRubble, TileRubble, TileRubble},
                                           {TileGrass, TileGrass, TileGrass, TileGrass, TileRubble},
                                           {TileWallNW, TileWallN, TileWallN, TileWallN, TileWallNE}}));
}

TEST_F(TilingTest, WaterOverABuildingsCornerLeavesTheRestWalled) {
    PaintBuilding(grid, 10, 10, 14, 14);
    // Corner (13, 13) is the south-east of cell (12, 12), so the water takes cells 12 to 14 each
    // way. What is left is an L two cells thick, which can still be walled.
    Water(13, 13, 16, 16);
    EXPECT_TRUE(ShoresJoin(grid));
    // The corners round cell (12, 12) take it and its neighbours to the south and east.
    EXPECT_EQ(At(12, 12), TileWaterSE);
    EXPECT_EQ(At(12, 11), TileWallS);
    EXPECT_EQ(At(11, 12), TileWallE);
    // Touches the water only diagonally, so no side of it is open and it stays floor.
    EXPECT_EQ(At(11, 11), TileFloor);
    EXPECT_EQ(At(14, 11), TileWallSE);
}

TEST_F(TilingTest, ABuildingDrawnOverWaterDrainsIt) {
    Water(10, 10, 20, 20);
    PaintBuilding(grid, 13, 13, 16, 16);
    EXPECT_EQ(At(13, 13), TileWallNW);
    EXPECT_EQ(At(16, 16), TileWallSE);
    // Its east corners belong to the building and are dry, its west ones are still in the lake.
    EXPECT_EQ(At(12, 14), TileWaterW);
    EXPECT_TRUE(ShoresJoin(grid));
}

// --- Bridges ------------------------------------------------------------------------------

// A river three cells wide across the map, along rows (west-east) or along columns.
struct River {
    // The bridge runs across the river: down column 50 when this is true, along row 50 when it is
    // false.
    bool alongRows;
    int jagged;  // 0: straight banks; 1: a bank with a bend where the bridge crosses
};

TEST_F(TilingTest, BridgesCrossEveryShoreInEitherDirection) {
    const River rivers[] = {{true, 0}, {false, 0}, {true, 1}, {false, 1}};
    for (const River& r : rivers) {
        SCOPED_TRACE(std::string(r.alongRows ? "west-east river" : "north-south river") + (r.jagged ? ", bent bank" : ""));
        FillGrid(grid, TileGrass);
        // Water on corner rows 40 to 42: cells 39 (bank), 40 and 41 (deep), 42 (bank).
        if (r.alongRows) Water(0, 40, 100, 42);
        else Water(40, 0, 42, 100);
        // Corner (51, 39) is the south-east of cell (50, 38), so the shore at the bridge's column
        // starts one row earlier, at 38 instead of 39.
        if (r.jagged && r.alongRows) Water(51, 39, 60, 39);  // the north bank bends at the bridge
        if (r.jagged && !r.alongRows) Water(39, 51, 39, 60);
        // Drawn far past both banks; only cells with water get a deck, which is why 37 and 43 are
        // expected to stay grass.
        if (r.alongRows) LayBridge(grid, 50, 30, 50, 50);
        else LayBridge(grid, 30, 50, 50, 50);
        std::string deck;
        for (int k = 37; k <= 43; k++) deck += (char)('A' + (r.alongRows ? At(50, k) : At(k, 50)));
        std::string expected;
        int first = r.jagged ? 38 : 39;
        for (int k = 37; k <= 43; k++) {
            int t = TileGrass;
            // One end on each bank and plain deck between them. With a straight bank that is 39,
            // then 40 and 41, then 42.
            if (k == first) t = r.alongRows ? TileBridgeVNorthEnd : TileBridgeHWestEnd;
            else if (k > first && k < 42) t = r.alongRows ? TileBridgeV : TileBridgeH;
            else if (k == 42) t = r.alongRows ? TileBridgeVSouthEnd : TileBridgeHEastEnd;
            expected += (char)('A' + t);
        }
        EXPECT_EQ(deck, expected);
        EXPECT_TRUE(ShoresJoin(grid));
    }
}

TEST_F(TilingTest, ABridgeOnOneCellRunsTheWayItsShoreDoes) {
    Water(40, 0, 42, 100);  // a north-south river: its banks run north-south
    // A stroke of one cell has no direction of its own. On this bank the deck is laid across the
    // river, west to east; the cell at (40, 30) is open water with no shore to go by, and there it
    // runs north to south.
    LayBridge(grid, 39, 20, 39, 20);
    EXPECT_EQ(At(39, 20), TileBridgeHWestEnd);
    LayBridge(grid, 40, 30, 40, 30);
    EXPECT_EQ(At(40, 30), TileBridgeV);
}

TEST_F(TilingTest, PaintingOverABridgesMiddleLeavesBankEnds) {
    Water(0, 40, 100, 44);  // cells 39 to 44 in water or on its banks
    LayBridge(grid, 50, 39, 50, 44);
    // Drying this cell's corners dries the south corners of cell 40 and the north corners of cell
    // 42, so the deck on either side turns into a bank end.
    Land(50, 41, 50, 41, TileDirt);
    std::string deck;
    for (int y = 39; y <= 44; y++) deck += (char)('A' + At(50, y));
    EXPECT_EQ(deck + "\n", Rows({{TileBridgeVNorthEnd, TileBridgeVSouthEnd, TileDirt, TileBridgeVNorthEnd, TileBridgeV,
                                  TileBridgeVSouthEnd}}));
    EXPECT_TRUE(ShoresJoin(grid));
}

TEST_F(TilingTest, ABridgeTakenOffLeavesTheRiverAsItWas) {
    Water(0, 40, 100, 42);
    TileGrid river = grid;
    LayBridge(grid, 50, 35, 50, 45);
    LayBridge(grid, 51, 35, 51, 45);
    // The stroke is longer down than across, so it is straightened onto the column it starts in,
    // and the bridge beside it on column 51 is left standing.
    RemoveBridge(grid, 50, 45, 51, 35);  // drawn upwards, leaning east: the run is column 50
    EXPECT_EQ(At(50, 40), river.tile[50][40]);
    EXPECT_EQ(At(50, 39), river.tile[50][39]);
    EXPECT_EQ(At(51, 40), TileBridgeV);
    // Reaches past both ends of the deck. Afterwards the grid must equal the river byte for byte,
    // so the cells that had no bridge may not change either.
    RemoveBridge(grid, 51, 30, 51, 50);
    EXPECT_EQ(memcmp(&river, &grid, sizeof grid), 0);
}

TEST_F(TilingTest, WaterPaintedOnABridgeKeepsItsDeck) {
    Water(0, 40, 100, 42);
    LayBridge(grid, 50, 39, 50, 42);
    Water(50, 39, 51, 39);  // the north bank end's land corners flooded
    // With its north corners flooded too, the cell has water all round, so the bank end becomes
    // plain deck.
    EXPECT_EQ(At(50, 39), TileBridgeV);
    EXPECT_EQ(At(50, 38), TileWaterS);  // plain water: no deck was laid there
    EXPECT_TRUE(ShoresJoin(grid));
}

// --- Paste ------------------------------------------------------------------------------

TEST_F(TilingTest, PastedWaterAndBuildingsJoinWhatIsRoundThem) {
    struct Case {
        const char* what;
        int pasteX, pasteY;
    } cases[] = {
        {"half a lake onto a field", 60, 60},
        {"half a lake beside another lake", 33, 10},
        {"at the map's edge, cut off", 95, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillGrid(grid, TileGrass);
        Water(10, 10, 30, 20);                // a lake
        PaintBuilding(grid, 40, 40, 46, 45);  // and a building
        TileClip clip;
        // Every cell copied here is open water without a shore, so the shores round the pasted
        // block have to be made by the paste.
        CopyCells(clip, grid, 20, 12, 26, 18);  // the lake's east half, cut through its water
        PasteClip(clip, grid, c.pasteX, c.pasteY);
        EXPECT_TRUE(ShoresJoin(grid));
        // Column 43 has no east wall in the building it comes from; the paste must add one.
        CopyCells(clip, grid, 40, 40, 43, 45);  // the building's west part, cut through its floor
        PasteClip(clip, grid, c.pasteX + 10, c.pasteY);
        // The clip is four cells wide, so its last column lies three past pasteX + 10: 73 in the
        // first case. At the map's edge the clip starts beyond column 99, and the check is let
        // through there.
        int x1 = std::min(c.pasteX + 13, 99);
        for (int y = c.pasteY; y <= std::min(c.pasteY + 5, 99); y++)
            EXPECT_TRUE(TileWallSides(At(x1, y)) & SideE || x1 == 99) << "the cut side is walled at row " << y;
    }
}

}  // namespace
