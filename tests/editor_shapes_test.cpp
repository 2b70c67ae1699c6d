/*
 * Marks brushes, lines, rectangles and fill regions into a ShapeMask, then runs the edit history
 * past its depth. The brush, line and rectangle tests first clear the mask for a grid of cells or
 * corners, then check which points are on and how many. The fill takes its region from a TileGrid,
 * and that mask in turn gives the corners round its cells. The history test records grids before
 * and after a change, then walks them back and forward.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/history.h"
#include "editor/shapes.h"
#include "maps/tile_kinds.h"

namespace {

// The marked points of a block, a row a line: '#' marked, '.' not.
std::string Picture(const ShapeMask& m, int x0, int y0, int x1, int y1) {
    // The first index is the column, so y runs in the outer loop. Nothing is clipped here: the
    // block must lie inside the mask.
    std::string s;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) s += m.on[x][y] ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(ShapesTest, BrushesOfEverySizeSitOnThePointer) {
    struct Case {
        int brush;
        std::string picture;  // cells 8 to 12 round the pointer at 10, 10
    } cases[] = {
        {1, ".....\n.....\n..#..\n.....\n.....\n"},
        {2, ".....\n.....\n..##.\n..##.\n.....\n"},
        {3, ".....\n.###.\n.###.\n.###.\n.....\n"},
        {4, ".....\n.####\n.####\n.####\n.####\n"},
    };
    for (const Case& c : cases) {
        ShapeMask m;
        ClearMask(m, GridCells);
        MarkBrush(m, 10, 10, c.brush);
        // An even brush has no middle cell and reaches one further east and south: size 2 covers
        // 10 to 11, size 4 covers 9 to 12.
        EXPECT_EQ(Picture(m, 8, 8, 12, 12), c.picture) << "brush " << c.brush;
        EXPECT_EQ(m.count, c.brush * c.brush);
    }
}

TEST(ShapesTest, ShapesStopAtTheGridsEdge) {
    ShapeMask m;
    ClearMask(m, GridCorners);
    // The brush would span 98 to 102, and only 98 to 100 exist, which leaves 3 by 3.
    MarkBrush(m, 100, 100, 5);
    EXPECT_EQ(m.count, 9);  // the corners' grid is 101 a side
    ClearMask(m, GridCells);
    MarkLine(m, -5, 50, 120, 50, 1);
    EXPECT_EQ(m.count, 100);
}

TEST(ShapesTest, LinesRunFromEndToEndInAnyDirection) {
    struct Case {
        int x0, y0, x1, y1, count;
    } cases[] = {{0, 0, 9, 0, 10}, {9, 0, 0, 0, 10}, {0, 0, 0, 9, 10}, {0, 0, 9, 9, 10}, {9, 0, 0, 4, 10}, {3, 3, 3, 3, 1}};
    for (const Case& c : cases) {
        ShapeMask m;
        ClearMask(m, GridCells);
        MarkLine(m, c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_TRUE(m.on[c.x0][c.y0] && m.on[c.x1][c.y1]) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        // One cell for each step along the longer axis: 9,0 to 0,4 differs by 9 and 4, so 10
        // cells.
        EXPECT_EQ(m.count, c.count);
    }
}

TEST(ShapesTest, RectanglesFilledOrOutlinedAsThickAsTheBrush) {
    struct Case {
        bool filled;
        int brush;
        std::string picture;
    } cases[] = {
        {true, 1, "#####\n#####\n#####\n#####\n"},
        {false, 1, "#####\n#...#\n#...#\n#####\n"},
        {false, 2, "#####\n#####\n#####\n#####\n"},
    };
    for (const Case& c : cases) {
        ShapeMask m;
        ClearMask(m, GridCells);
        MarkRect(m, 14, 13, 10, 10, c.filled, c.brush);  // drawn from the far corner back
        EXPECT_EQ(Picture(m, 10, 10, 14, 13), c.picture);
    }
}

TEST(ShapesTest, TheFillsRegionIsTheJoinedCellsOfOneTile) {
    TileGrid grid;
    FillGrid(grid, TileGrass);
    for (int y = 0; y < 100; y++) grid.tile[50][y] = TileDirt;  // a road splits the map
    grid.tile[20][20] = TileGrassFlowers;                     // and flowers make a hole
    ShapeMask m;
    MarkRegion(m, grid, 10, 10);
    // Columns 0 to 49, less the flowers' cell.
    EXPECT_EQ(m.count, 50 * 100 - 1);
    EXPECT_FALSE(m.on[50][10]);
    EXPECT_FALSE(m.on[60][10]);
    EXPECT_FALSE(m.on[20][20]);
    // The mask still holds the last region, so a count of exactly 100 needs MarkRegion to start
    // afresh.
    MarkRegion(m, grid, 50, 99);
    EXPECT_EQ(m.count, 100);
    MarkRegion(m, grid, -1, 5);
    EXPECT_EQ(m.count, 0);
    ShapeMask corners;
    MarkRegion(m, grid, 20, 20);
    MarkCornersOfCells(corners, m);
    EXPECT_EQ(corners.count, 4);
    EXPECT_TRUE(corners.on[21][21]);
}

TEST(HistoryTest, AThousandStepsAreKeptAndTheOldestGoFirst) {
    EditHistory history;
    ClearHistory(history);
    TileGrid grid, before;
    FillGrid(grid, TileGrass);
    TileGrid start = grid;
    // Each step changes a cell of its own, k % 100 across and k / 100 down, so none counts as no
    // change. The five steps over the depth push out steps 0 to 4.
    for (int k = 0; k < (int)HistoryDepth + 5; k++) {
        before = grid;
        grid.tile[k % 100][k / 100] = TileDirt;
        EXPECT_TRUE(RecordStep(history, before, grid));
    }
    EXPECT_FALSE(RecordStep(history, grid, grid));  // no change is no step
    int undone = 0;
    while (UndoStep(history, grid)) undone++;
    EXPECT_EQ(undone, (int)HistoryDepth);
    for (int k = 0; k < 5; k++) EXPECT_EQ(grid.tile[k][0], TileDirt);  // the five oldest stay
    // Step 5 is the oldest one kept, so undoing everything turns its cell back to grass.
    EXPECT_EQ(grid.tile[5][0], start.tile[5][0]);
    EXPECT_TRUE(RedoStep(history, grid));
    before = grid;
    grid.tile[99][99] = TileRubble;
    RecordStep(history, before, grid);  // a new step drops what could have been redone
    EXPECT_FALSE(RedoStep(history, grid));
}

}  // namespace
