/*
 * Checks how painted mask pictures become terrain rectangles, from the bottom up: the cover of a
 * single slot, the bins with their fixed room, then the whole build from files. The whole-build
 * tests write a map and one mask per layer into a temporary folder, call ReadMap and then
 * BuildTerrain, and inspect TerrainBins. The last two build the same terrain a second time with
 * LiteralBuildTerrain and accept no difference. SlotRect counts pixels from the slot's corner,
 * while TerrainRect counts them from the map's corner, with cells 50 pixels wide. The bins and the
 * map's size are globals that outlive a test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "shell/pixels.h"
#include "terrain_reference.h"
#include "test_support.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// Found by the comparisons of gtest and the standard library, so outside the local namespace.
static bool operator==(const SlotRect& a, const SlotRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The casts make each field print as a number, even if its type is a character type.
static std::ostream& operator<<(std::ostream& out, const SlotRect& r) {
    return out << "{" << (int)r.x << "," << (int)r.y << "," << (int)r.w << "," << (int)r.h << "}";
}

namespace {

struct Box {
    int x, y, w, h;
};

std::vector<SlotRect> Cover(SDL_Surface* mask, int sx, int sy) {
    // A slot has 50 x 50 = 2500 pixels and each rectangle covers at least one, so this room always
    // suffices. That matters because CoverMaskSlot returns the number found, not the number
    // stored, and the next line uses it as the end of the data.
    SlotRect out[2500];
    int total = CoverMaskSlot(mask, SDL_MapRGB(mask->format, 255, 255, 255), sx, sy, out, 2500);
    return std::vector<SlotRect>(out, out + total);
}

// The slot of tile 6, away from the picture's edges, so the ring of white drawn around it
// shows that nothing outside the slot is read.
const int SlotX = 105, SlotY = 53;

// White boxes are painted relative to the slot's corner. The expected rectangles are compared in
// order, so a correct cover in another sequence fails as well.
struct ShapeCase {
    const char* name;
    std::vector<Box> white;
    std::vector<SlotRect> expected;
};

// The expected covers follow a greedy rule: take the first uncovered white pixel in row order, run
// right while the pixels are white and uncovered, then grow down while the whole width stays
// white. In "wider row below", the 5 wide bar at x 10 grows through both lower rows to a height of
// 5. The run from x 0 then stops at 10, where that bar has covered the pixels, and the rest starts
// at x 15 with a width of 25.
const ShapeCase ShapeCases[] = {
    {"full slot", {{0, 0, 50, 50}}, {{0, 0, 50, 50}}},
    {"empty slot", {}, {}},
    {"vertical line", {{10, 0, 1, 50}}, {{10, 0, 1, 50}}},
    {"two squares", {{5, 5, 10, 10}, {16, 5, 10, 10}}, {{5, 5, 10, 10}, {16, 5, 10, 10}}},
    {"staircase", {{0, 0, 10, 1}, {1, 1, 10, 1}, {2, 2, 10, 1}, {3, 3, 10, 1}},
     {{0, 0, 10, 1}, {1, 1, 10, 1}, {2, 2, 10, 1}, {3, 3, 10, 1}}},
    {"T", {{0, 0, 30, 5}, {10, 5, 10, 20}}, {{0, 0, 30, 5}, {10, 5, 10, 20}}},
    {"L", {{0, 0, 10, 40}, {0, 40, 30, 10}}, {{0, 0, 10, 50}, {10, 40, 20, 10}}},
    {"growth stops at the first short row", {{0, 0, 10, 2}, {0, 2, 5, 1}, {0, 3, 10, 2}},
     {{0, 0, 10, 2}, {0, 2, 5, 3}, {5, 3, 5, 2}}},
    {"wider row below", {{10, 0, 5, 3}, {0, 3, 40, 2}}, {{10, 0, 5, 5}, {0, 3, 10, 2}, {15, 3, 25, 2}}},
    {"bottom right corner", {{40, 45, 10, 5}}, {{40, 45, 10, 5}}},
};

TEST(CoverMaskSlotTest, GreedyCoverShapes) {
    for (const ShapeCase& c : ShapeCases) {
        // The size of the whole atlas: 4 slots across and 11 down, each 50 pixels plus a gap of 2,
        // so 4 * 52 = 208 and 11 * 52 = 572.
        SDL_Surface* mask = MakeRgbaSurface(208, 572);
        FillRgba(mask, SlotX - 1, SlotY - 1, 52, 52, 255, 255, 255, 255);
        // Painted after the larger white square, so that a ring one pixel wide remains around the
        // black slot.
        FillRgba(mask, SlotX, SlotY, 50, 50, 0, 0, 0, 255);
        for (const Box& b : c.white) FillRgba(mask, SlotX + b.x, SlotY + b.y, b.w, b.h, 255, 255, 255, 255);
        EXPECT_EQ(Cover(mask, SlotX, SlotY), c.expected) << c.name;
        SDL_FreeSurface(mask);
    }
}

// Each pixel size is read as a whole value; a colour close to white is not white.
TEST(CoverMaskSlotTest, EveryPixelSizeComparesWholeValues) {
    struct FormatCase {
        int bits;
        Uint32 r, g, b;
    } cases[] = {
        {8, 0, 0, 0},
        {16, 0xF800, 0x07E0, 0x001F},
        {24, 0xFF0000, 0x00FF00, 0x0000FF},
        {32, 0xFF0000, 0x00FF00, 0x0000FF},
    };
    for (const FormatCase& c : cases) {
        SDL_Surface* mask = SDL_CreateRGBSurface(SDL_SWSURFACE, 60, 60, c.bits, c.r, c.g, c.b, 0);
        ASSERT_NE(mask, nullptr);
        // An 8-bit surface maps colours to palette entries, so black, white and the near-white
        // each need an entry of their own; otherwise SDL_MapRGB would give the nearest one.
        if (c.bits == 8) {
            SDL_Color colours[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 255, 200, 0}};
            SDL_SetColors(mask, colours, 0, 3);
        }
        // The slot starts at (1, 1), so surface column 11 is slot column 10, as expected below.
        SDL_Rect line = {11, 1, 1, 50};
        SDL_FillRect(mask, &line, SDL_MapRGB(mask->format, 255, 255, 255));
        // This colour differs from white in blue alone: at 16 bits it is 0xFFF9 against 0xFFFF. A
        // comparison that missed the low byte would report one more rectangle at (19, 19).
        PutPixel(mask, 20, 20, SDL_MapRGB(mask->format, 255, 255, 200));
        std::vector<SlotRect> expected = {{10, 0, 1, 50}};
        EXPECT_EQ(Cover(mask, 1, 1), expected) << c.bits << " bits";
        SDL_FreeSurface(mask);
    }
}

// The slot reaches past a small picture: only the pixels inside it can be white.
TEST(CoverMaskSlotTest, PixelsOutsideThePictureAreNotWhite) {
    SDL_Surface* mask = MakeRgbaSurface(30, 40);
    FillRgba(mask, 0, 0, 30, 40, 255, 255, 255, 255);
    // From (1, 1), a picture of 30 x 40 leaves 29 columns and 39 rows inside the slot.
    std::vector<SlotRect> inside = {{0, 0, 29, 39}};
    EXPECT_EQ(Cover(mask, 1, 1), inside);
    std::vector<SlotRect> corner = {{0, 0, 5, 8}};
    EXPECT_EQ(Cover(mask, 25, 32), corner);
    // With the slot's corner at (-10, -20), the picture begins at slot position (10, 20), and the
    // slot's own edge at 50 ends the rectangle after 30 pixels each way.
    std::vector<SlotRect> leftAbove = {{10, 20, 30, 30}};
    EXPECT_EQ(Cover(mask, -10, -20), leftAbove);
    EXPECT_TRUE(Cover(mask, 157, 521).empty());
    SDL_FreeSurface(mask);
}

TEST(CoverMaskSlotTest, StoresAtMostRoomButCountsAll) {
    SDL_Surface* mask = MakeRgbaSurface(52, 52);
    for (int y = 0; y < 50; y++) {
        // A chequerboard: no two white pixels share a side, so each is a rectangle of its own,
        // giving 50 rows of 25, or 1250.
        for (int x = y % 2; x < 50; x += 2) SetRgba(mask, 1 + x, 1 + y, 255, 255, 255, 255);
    }
    SlotRect out[20];
    // No rectangle within a 50-pixel slot can hold 99, so an entry that still has it was not
    // written.
    for (SlotRect& r : out) r = {99, 99, 99, 99};
    EXPECT_EQ(CoverMaskSlot(mask, SDL_MapRGB(mask->format, 255, 255, 255), 1, 1, out, 10), 1250);
    EXPECT_EQ(out[0], (SlotRect{0, 0, 1, 1}));
    // The tenth white pixel of row 0 is at x = 9 * 2 = 18. Entry 10, just past the given room,
    // must stay untouched.
    EXPECT_EQ(out[9], (SlotRect{18, 0, 1, 1}));
    EXPECT_EQ(out[10], (SlotRect{99, 99, 99, 99}));
    // With no room the output may be null, and the count still comes out in full.
    EXPECT_EQ(CoverMaskSlot(mask, SDL_MapRGB(mask->format, 255, 255, 255), 1, 1, nullptr, 0), 1250);
    EXPECT_EQ(CoverMaskSlot(nullptr, 0, 1, 1, out, 10), 0);
    SDL_FreeSurface(mask);
}

TEST(TerrainBinTest, AddingStopsAtFiftyAndRemovingKeepsOrder) {
    // Each rectangle carries its index in x, which lets the order be read back after the removal.
    for (int i = 0; i < 50; i++) EXPECT_TRUE(AddTerrainRect(4, 7, Wall, (float)i, 0, 1, 1));
    EXPECT_FALSE(AddTerrainRect(4, 7, Wall, 50, 0, 1, 1));
    EXPECT_EQ(TerrainBins.count[4][7], 50);
    RemoveTerrainRect(4, 7, 20);
    ASSERT_EQ(TerrainBins.count[4][7], 49);
    // Entry 20 is gone and the later ones have moved down by one, so position 20 now holds 21.
    for (int k = 0; k < 49; k++) EXPECT_EQ(TerrainBins.rects[4][7][k]->x, k < 20 ? k : k + 1);
}

TEST(TerrainBinTest, ClearTerrainEmptiesOnlyTheMapsCells) {
    // The first and the last cell of the grid are used, so that clearing has to reach both ends.
    AddTerrainRect(0, 0, Wall, 0, 0, 1, 1);
    AddTerrainRect(99, 99, Water, 4950, 4950, 1, 1);
    ClearTerrain();  // no map read yet: the grid has no cells
    // This relies on a map size still at zero, so no ReadMap may have run earlier in the same
    // process.
    EXPECT_EQ(TerrainBins.count[0][0], 1);
    MapWidth = MapHeight = 100;
    ClearTerrain();
    EXPECT_EQ(TerrainBins.count[0][0], 0);
    EXPECT_EQ(TerrainBins.count[99][99], 0);
}

// One painted box of a mask slot: layer, tile, box within the slot and its alpha.
struct MaskPaint {
    int layer, tile;
    Box box;
    Uint8 alpha;
};

class BuildTerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterTempDir();
        // WriteMasks places its paint by TileAtlasRects, so the table must be filled before a test
        // calls it.
        FillTileAtlasRects();
    }
    // A map of tile 0 everywhere except the given cells.
    void WriteMap(const std::vector<std::pair<int, char>>& cells) {
        std::string rows[100];
        for (std::string& row : rows) row.assign(100, 'A');
        // A cell is given as row * 100 + column: 203 is row 2, column 3, which ExpectCell then
        // addresses as (3, 2).
        for (const auto& cell : cells) rows[cell.first / 100][cell.first % 100] = cell.second;
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        WriteTextFile("Media/Game/map.dat", text);
    }
    void WriteMasks(const std::vector<MaskPaint>& paints, int w = 208, int h = 572) {
        // Every layer gets a file, even one without paint, so that a missing mask occurs only
        // where a test deletes it. The loop relies on the layers being consecutive numbers that
        // also index TerrainMaskPaths.
        for (int layer = Ground; layer <= Wall; layer++) {
            SDL_Surface* mask = MakeRgbaSurface(w, h);
            // The new surface is fully transparent; filling it first makes the unpainted part
            // opaque black.
            FillRgba(mask, 0, 0, w, h, 0, 0, 0, 255);
            for (const MaskPaint& p : paints) {
                if (p.layer != layer) continue;
                const SDL_Rect& slot = TileAtlasRects[p.tile];
                FillRgba(mask, slot.x + p.box.x, slot.y + p.box.y, p.box.w, p.box.h, 255, 255, 255, p.alpha);
            }
            ASSERT_TRUE(SavePng(TerrainMaskPaths[layer], mask));
            SDL_FreeSurface(mask);
        }
    }
    void ExpectCell(int cx, int cy, const std::vector<TerrainRect>& expected) {
        // Stops here when the counts differ, because the loop below would otherwise follow entries
        // the bin does not hold. It leaves only this helper, and the calling test goes on.
        ASSERT_EQ(TerrainBins.count[cx][cy], (int)expected.size()) << "cell " << cx << "," << cy;
        for (size_t k = 0; k < expected.size(); k++) {
            const TerrainRect& got = *TerrainBins.rects[cx][cy][k];
            const TerrainRect& want = expected[k];
            // Exact comparison of floats works here because all the expected positions and sizes
            // are small whole numbers.
            EXPECT_TRUE(got.layer == want.layer && got.x == want.x && got.y == want.y && got.w == want.w &&
                        got.h == want.h)
                << "cell " << cx << "," << cy << " entry " << k << ": " << got.layer << " " << got.x << " "
                << got.y << " " << got.w << " " << got.h;
        }
    }
};

TEST_F(BuildTerrainTest, CellsGetTheirTilesRectanglesGroundThenWaterThenWall) {
    WriteMap({{2 * 100 + 3, 'B'}, {99 * 100 + 99, 'l'}});
    WriteMasks({
        {Wall, 1, {0, 0, 50, 50}, 255},
        {Water, 1, {10, 0, 1, 50}, 255},
        {Water, 1, {20, 0, 1, 50}, 128},  // half-transparent white is not white
        {Ground, 1, {5, 5, 10, 10}, 255},
        {Ground, 1, {16, 5, 10, 10}, 255},
        {Wall, 43, {0, 49, 50, 1}, 255},
    });
    ReadMap();
    BuildTerrain();
    // Cell (3, 2) starts at (150, 100), so the ground box at slot position (5, 5) comes out at
    // (155, 105). The paints were listed wall first, which shows that the layer decides the order.
    ExpectCell(3, 2, {{Ground, 155, 105, 10, 10}, {Ground, 166, 105, 10, 10}, {Water, 160, 100, 1, 50},
                      {Wall, 150, 100, 50, 50}});
    ExpectCell(99, 99, {{Wall, 4950, 4999, 50, 1}});
    int total = 0;
    for (int cy = 0; cy < 100; cy++) {
        for (int cx = 0; cx < 100; cx++) total += TerrainBins.count[cx][cy];
    }
    // Four rectangles in one cell and one in the other; the remaining cells have tile 0, whose
    // slot is unpainted.
    EXPECT_EQ(total, 5);
}

// 625 ground dots fill the bin with their first 50; the full water and wall slots get no room.
TEST_F(BuildTerrainTest, AFullGroundBinLeavesNoWaterOrWall) {
    std::vector<MaskPaint> paints = {{Water, 0, {0, 0, 50, 50}, 255}, {Wall, 0, {0, 0, 50, 50}, 255}};
    // Every second pixel of every second row gives 25 x 25 separate dots.
    for (int y = 0; y < 50; y += 2) {
        for (int x = 0; x < 50; x += 2) paints.push_back({Ground, 0, {x, y, 1, 1}, 255});
    }
    WriteMap({});
    WriteMasks(paints);
    ReadMap();
    BuildTerrain();
    std::vector<TerrainRect> expected;
    // The first 50 dots are the two topmost dot rows. Cell (1, 1) starts at (50, 50), so k = 26 is
    // the second dot of the second row, at (52, 52).
    for (int k = 0; k < 50; k++) expected.push_back({Ground, 50.0f + (k % 25) * 2, 50.0f + (k / 25) * 2, 1, 1});
    ExpectCell(1, 1, expected);
}

TEST_F(BuildTerrainTest, AMissingMaskCostsOnlyItsLayer) {
    WriteMap({});
    WriteMasks({{Ground, 0, {0, 0, 50, 50}, 255}, {Water, 0, {0, 0, 5, 5}, 255}, {Wall, 0, {40, 0, 10, 50}, 255}});
    unlink(TerrainMaskPaths[Water]);
    ReadMap();
    BuildTerrain();
    ExpectCell(0, 0, {{Ground, 0, 0, 50, 50}, {Wall, 40, 0, 10, 50}});
}

// A mask narrower than the atlas layout: tile 1's slot is cut at the picture's edge, tile 43's
// slot lies wholly outside it.
TEST_F(BuildTerrainTest, ASmallMaskIsReadOnlyWithinItsPixels) {
    WriteMap({{0, 'B'}, {1, 'l'}});
    WriteMasks({{Wall, 0, {0, 0, 60, 60}, 255}}, 60, 60);
    ReadMap();
    BuildTerrain();
    // Tile 1's slot begins at column 53 and the picture ends at 60, which leaves 7 columns, while
    // all 50 rows fit.
    ExpectCell(0, 0, {{Wall, 0, 0, 7, 50}});
    ExpectCell(1, 0, {});
    ExpectCell(2, 0, {{Wall, 100, 0, 50, 50}});
}

TEST_F(BuildTerrainTest, MatchesThePixelByPixelBuildOnFixtures) {
    for (uint32_t seed : {1u, 77u}) {
        ASSERT_TRUE(WriteTerrainFixture(seed));
        ReadMap();
        BuildTerrain();
        // The copy keeps the first result, since the reference build fills the same global bins.
        // They are cleared in between so that nothing of the first build can pass for the
        // second's.
        TerrainCopy fast = CopyTerrain();
        ClearTerrain();
        LiteralBuildTerrain();
        EXPECT_EQ(FirstTerrainDifference(fast, CopyTerrain()), "") << "seed " << seed;
        ClearTerrain();
    }
}

TEST_F(BuildTerrainTest, MatchesThePixelByPixelBuildOnTheGeneratedMedia) {
    // Leaves the temporary folder from SetUp for the real media; without them the test is skipped
    // and does not fail.
    if (!EnterGeneratedMediaRoot()) GTEST_SKIP() << "no generated media";
    ReadMap();
    BuildTerrain();
    TerrainCopy fast = CopyTerrain();
    ClearTerrain();
    LiteralBuildTerrain();
    EXPECT_EQ(FirstTerrainDifference(fast, CopyTerrain()), "");
    ClearTerrain();
}

}  // namespace
