/*
 * Checks the cutting of walls by comparing whole terrains. A table case fills the cells, carves,
 * takes a copy, then fills the same global terrain with the expected rectangles and compares the
 * two. As there is only one terrain, it must be cleared between fillings and the first result
 * copied before that. The random test compares CarveWalls with CarveCell called on every cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/carving.h"
#include "terrain_reference.h"
#include "world/terrain.h"
#include "world/tile_map.h"

namespace {

// The rectangles are in map pixels, not relative to the cell: those of cell (1, 0) start at x =
// 50. FillCells adds them to the cell named here, whatever their position.
struct Cell {
    int cx, cy;
    std::vector<TerrainRect> rects;
};

struct CarveCase {
    const char* name;
    std::vector<Cell> before;
    float x, y, w, h;
    std::vector<Cell> after;
};

const TerrainRect WholeWall = {Wall, 0, 0, 50, 50};

// Pieces come in the order left, right, top, bottom. Left and right keep the wall's full height,
// top and bottom only the width of the cut, so none overlap: the hole at (20, 20) leaves 0 to 20
// and 30 to 50 across, then two pieces 10 wide. A carve from x = -5 reaches only to 5, so the
// right piece is 45 wide.
const CarveCase CarveCases[] = {
    {"a hole in the middle leaves four pieces at the end of the list",
     {{0, 0, {{Water, 1, 1, 5, 5}, WholeWall, {Ground, 2, 2, 5, 5}}}},
     20, 20, 10, 10,
     {{0, 0, {{Water, 1, 1, 5, 5}, {Ground, 2, 2, 5, 5}, {Wall, 0, 0, 20, 50}, {Wall, 30, 0, 20, 50},
              {Wall, 20, 0, 10, 20}, {Wall, 20, 30, 10, 20}}}}},
    {"a covered wall is deleted", {{0, 0, {{Wall, 10, 10, 5, 5}}}}, 0, 0, 20, 20, {{0, 0, {}}}},
    {"touching along an edge changes nothing", {{0, 0, {{Wall, 20, 0, 10, 10}}}}, 10, 0, 10, 10,
     {{0, 0, {{Wall, 20, 0, 10, 10}}}}},
    {"touching at a corner changes nothing", {{0, 0, {{Wall, 20, 20, 10, 10}}}}, 10, 10, 10, 10,
     {{0, 0, {{Wall, 20, 20, 10, 10}}}}},
    {"a carve reaching left of the wall has no left piece", {{0, 0, {WholeWall}}}, -5, 20, 10, 10,
     {{0, 0, {{Wall, 5, 0, 45, 50}, {Wall, 0, 0, 5, 20}, {Wall, 0, 30, 5, 20}}}}},
    {"water and ground are never cut", {{0, 0, {{Water, 0, 0, 50, 50}, {Ground, 0, 0, 50, 50}}}}, 20, 20, 10, 10,
     {{0, 0, {{Water, 0, 0, 50, 50}, {Ground, 0, 0, 50, 50}}}}},
    {"every wall of the cell is cut, in list order",
     {{0, 0, {{Wall, 0, 0, 50, 10}, {Wall, 0, 20, 50, 10}}}},
     20, 0, 10, 30,
     {{0, 0, {{Wall, 0, 0, 20, 10}, {Wall, 30, 0, 20, 10}, {Wall, 0, 20, 20, 10}, {Wall, 30, 20, 20, 10}}}}},
    {"a carve across a cell border cuts both cells",
     {{0, 0, {{Wall, 40, 0, 10, 50}}}, {1, 0, {{Wall, 50, 0, 10, 50}}}},
     45, 20, 10, 10,
     {{0, 0, {{Wall, 40, 0, 5, 50}, {Wall, 45, 0, 5, 20}, {Wall, 45, 30, 5, 20}}},
      {1, 0, {{Wall, 55, 0, 5, 50}, {Wall, 50, 0, 5, 20}, {Wall, 50, 30, 5, 20}}}}},
    {"a carve past the map's corner",
     {{99, 99, {{Wall, 4950, 4950, 50, 50}}}},
     4995, 4995, 10, 10,
     {{99, 99, {{Wall, 4950, 4950, 45, 50}, {Wall, 4995, 4950, 5, 45}}}}},
    {"a carve outside the map", {{0, 0, {WholeWall}}, {99, 99, {{Wall, 4950, 4950, 50, 50}}}}, -20, 5010, 10, 10,
     {{0, 0, {WholeWall}}, {99, 99, {{Wall, 4950, 4950, 50, 50}}}}},
};

void FillCells(const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
        for (const TerrainRect& r : cell.rects) AddTerrainRect(cell.cx, cell.cy, r.layer, r.x, r.y, r.w, r.h);
    }
}

class CarvingTest : public ::testing::Test {
protected:
    // Cells are 50 pixels wide, so the map ends at 5000 and its last cell, (99, 99), starts at
    // 4950.
    void SetUp() override { MapWidth = MapHeight = 100; }
    void TearDown() override { ClearTerrain(); }
};

TEST_F(CarvingTest, CarvesLeaveTheExpectedPieces) {
    for (const CarveCase& c : CarveCases) {
        ClearTerrain();
        FillCells(c.before);
        CarveWalls(c.x, c.y, c.w, c.h);
        TerrainCopy got = CopyTerrain();
        ClearTerrain();
        FillCells(c.after);
        EXPECT_EQ(FirstTerrainDifference(got, CopyTerrain()), "") << c.name;
    }
}

// 48 water rectangles and a wall around the carve: only the left piece finds room, the
// rest of the wall is lost with the carved part.
TEST_F(CarvingTest, PiecesThatFindNoRoomAreLost) {
    // The water lies in columns 0 to 47 and the wall takes the 49th place. Cutting the wall frees
    // that one place, which goes to the left piece as the first in order.
    for (int i = 0; i < 48; i++) AddTerrainRect(0, 0, Water, (float)i, 0, 1, 1);
    AddTerrainRect(0, 0, Wall, 0, 0, 50, 50);
    CarveWalls(20, 20, 10, 10);
    ASSERT_EQ(TerrainBins.count[0][0], 49);
    const TerrainRect& last = *TerrainBins.rects[0][0][48];
    EXPECT_EQ(last.layer, Wall);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 0);
    EXPECT_EQ(last.w, 20);
    EXPECT_EQ(last.h, 50);
    EXPECT_EQ(TerrainBins.rects[0][0][47]->layer, Water);
}

// Random walls (whole and fractional positions) filling every cell.
void FillRandomTerrain(uint32_t seed) {
    FixtureRandom random = {seed};
    for (int cy = 0; cy < 100; cy++) {
        for (int cx = 0; cx < 100; cx++) {
            for (int n = random.Next(6); n > 0; n--) {
                float x = (float)random.Next(50), y = (float)random.Next(50);
                float w = 1 + (float)random.Next(50 - (int)x), h = 1 + (float)random.Next(50 - (int)y);
                // Both edges move inwards, so the wall stays in its cell: 10 to 14 becomes 10.25
                // to 13.75. The smallest width, 1, still leaves 0.5.
                if (random.Next(4) == 0) x += 0.25f, w -= 0.5f;
                int layer = random.Next(5) == 0 ? Water : Wall;
                AddTerrainRect(cx, cy, layer, 50.0f * cx + x, 50.0f * cy + y, w, h);
            }
        }
    }
}

struct Carve {
    float x, y, w, h;
};

// Shot-sized squares all over and just outside the map, a few odd sizes and places, and a
// cluster of carves that fills its cells to capacity.
std::vector<Carve> RandomCarves(uint32_t seed) {
    FixtureRandom random = {seed};
    std::vector<Carve> carves;
    for (int i = 0; i < 400; i++) carves.push_back({(float)random.Next(5060) - 30, (float)random.Next(5060) - 30, 10, 10});
    for (int i = 0; i < 100; i++) {
        // Sizes go up to about 121 pixels, so one carve can reach over four cells in a row. The
        // braces fix the order of the four draws as left to right.
        carves.push_back({random.Next(50000) / 10.0f - 20, random.Next(50000) / 10.0f - 20, 1 + random.Next(1200) / 10.0f,
                          1 + random.Next(1200) / 10.0f});
    }
    for (int i = 0; i < 300; i++) carves.push_back({(float)random.Next(150), (float)random.Next(150), 3, 3});
    return carves;
}

// Only the cells under the carve are visited, with the very result of visiting them all.
TEST_F(CarvingTest, VisitingOnlyTheCellsUnderTheCarveChangesNothing) {
    std::vector<Carve> carves = RandomCarves(5);
    FillRandomTerrain(9);
    for (const Carve& c : carves) CarveWalls(c.x, c.y, c.w, c.h);
    TerrainCopy fast = CopyTerrain();
    ClearTerrain();
    FillRandomTerrain(9);
    // The carves form the outer loop so that each cell meets them in the same order as in the
    // first run. That order decides how a wall is split and, in a full cell, which pieces are
    // lost.
    for (const Carve& c : carves) {
        for (int cy = 0; cy < MapHeight; cy++) {
            for (int cx = 0; cx < MapWidth; cx++) CarveCell(cx, cy, c.x, c.y, c.w, c.h);
        }
    }
    EXPECT_EQ(FirstTerrainDifference(fast, CopyTerrain()), "");
}

}  // namespace
