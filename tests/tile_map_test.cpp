/*
 * Checks the slot layout of the tile atlas, the reading of map.dat into TileMap and the limiting
 * of a coordinate to the grid. The reader tests write the map file into a temporary folder, call
 * ReadMap and compare TileMap, indexed by column and then row, with a grid that GridRow can
 * compute for each row. TileMap is global and keeps its values between tests, so those looking for
 * default tiles overwrite it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "world/tile_map.h"

namespace {

TEST(TileAtlasTest, SlotsFollowTheAtlasLayout) {
    struct Case {
        int tile, x, y;
    } cases[] = {{0, 1, 1}, {3, 157, 1}, {4, 1, 53}, {6, 105, 53}, {43, 157, 521}};
    // Slots lie 52 pixels apart, four to a row, from (1, 1). Tile 43 is in column 3 of row 10, so
    // x = 1 + 3 * 52 = 157 and y = 1 + 10 * 52 = 521.
    FillTileAtlasRects();
    for (const Case& c : cases) {
        const SDL_Rect& r = TileAtlasRects[c.tile];
        EXPECT_EQ(r.x, c.x) << "tile " << c.tile;
        EXPECT_EQ(r.y, c.y) << "tile " << c.tile;
        EXPECT_EQ(r.w, 50);
        EXPECT_EQ(r.h, 50);
    }
}

// Row y of the reference grid: every tile character, shifted per row.
std::string GridRow(int y) {
    std::string row;
    // The 44 characters run from 'A' to 'l'. The shift of 3 makes row 1 begin with 'D', so a
    // swapped pair of neighbouring rows or exchanged axes would show.
    for (int x = 0; x < 100; x++) row += (char)('A' + (x + 3 * y) % 44);
    return row;
}

class ReadMapTest : public ::testing::Test {
protected:
    void SetUp() override { EnterTempDir(); }
    void WriteMap(const std::string& text) { WriteTextFile("Media/Game/map.dat", text); }
    void ExpectReferenceRow(int y) {
        for (int x = 0; x < 100; x++) ASSERT_EQ(TileMap[x][y], (x + 3 * y) % 44) << "cell " << x << "," << y;
    }
    // Fills the grid with a value no map read gives, to see that every cell is written.
    void SpoilGrid() {
        for (auto& column : TileMap) {
            for (int& tile : column) tile = -7;
        }
    }
};

TEST_F(ReadMapTest, WordsBecomeRowsHoweverTheyAreSpread) {
    struct Case {
        const char* name;
        const char* before;  // before every word
        const char* after;   // after every word
    } cases[] = {
        {"one word a line", "", "\n"},
        {"all on one line", " ", ""},
        {"blank lines and tabs", "\n\n\t ", "\t\r\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        // In the second case a single space is all that parts the words, and the file ends without
        // a line break.
        for (int y = 0; y < 100; y++) text += c.before + GridRow(y) + c.after;
        WriteMap(text);
        SpoilGrid();
        ReadMap();
        EXPECT_EQ(MapWidth, 100);
        EXPECT_EQ(MapHeight, 100);
        for (int y = 0; y < 100; y++) ExpectReferenceRow(y);
    }
}

TEST_F(ReadMapTest, CharactersMapToTilesAndOthersToTileZero) {
    // Tiles follow the character codes without a gap, so the signs between 'Z' and 'a' count too:
    // '[' is 91 - 65 = 26. '@' and 'm' lie just outside the two ends, and '\xe9' is negative where
    // char is signed.
    struct Case {
        char c;
        int tile;
    } cases[] = {{'A', 0}, {'Z', 25}, {'[', 26}, {'`', 31}, {'a', 32}, {'l', 43},
                 {'@', 0}, {'m', 0},  {'0', 0},  {'~', 0},  {'\x7f', 0}, {'\xe9', 0}};
    std::string row;
    for (const Case& c : cases) row += c.c;
    // Pads the word to a full row with tile 1, so a tile 0 in the tested columns cannot come from
    // a short word.
    row += std::string(100 - row.size(), 'B');
    std::string text;
    for (int y = 0; y < 100; y++) text += row + "\n";
    WriteMap(text);
    ReadMap();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        EXPECT_EQ(TileMap[i][0], cases[i].tile) << "character code " << (int)(unsigned char)cases[i].c;
        EXPECT_EQ(TileMap[i][99], cases[i].tile);
    }
}

// A long word gives its first 100 characters, the rest of it is dropped and the next word is
// the next row; a word of any length cannot overflow the reader.
TEST_F(ReadMapTest, LongWordsAreCutAndNeverSpillIntoTheNextRow) {
    // If the 50 extra characters spilled over, row 1 would begin with tile 43 in place of tile 3.
    std::string text = GridRow(0) + std::string(50, 'l') + "\n";
    text += GridRow(1) + std::string(100000, 'k') + "\n";
    for (int y = 2; y < 100; y++) text += GridRow(y) + "\n";
    text += std::string(100, 'l') + "\n";  // a 101st word is never read
    WriteMap(text);
    ReadMap();
    for (int y = 0; y < 100; y++) ExpectReferenceRow(y);
}

TEST_F(ReadMapTest, MissingRowsAndShortWordsGiveTileZero) {
    std::string text = "BBB\n";
    // With the short word this makes 50 words, so rows 50 to 99 have none.
    for (int y = 1; y < 50; y++) text += GridRow(y) + "\n";
    WriteMap(text);
    SpoilGrid();
    ReadMap();
    for (int x = 0; x < 100; x++) EXPECT_EQ(TileMap[x][0], x < 3 ? 1 : 0);
    for (int y = 1; y < 50; y++) ExpectReferenceRow(y);
    for (int y = 50; y < 100; y++) {
        for (int x = 0; x < 100; x++) ASSERT_EQ(TileMap[x][y], 0);
    }
}

TEST_F(ReadMapTest, AMissingFileGivesTileZeroEverywhere) {
    // No file is written, so the zeros below must come from ReadMap itself and not from an earlier
    // test.
    SpoilGrid();
    ReadMap();
    EXPECT_EQ(MapWidth, 100);
    EXPECT_EQ(MapHeight, 100);
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) ASSERT_EQ(TileMap[x][y], 0);
    }
}

TEST_F(ReadMapTest, EveryReadTakesTheFileAsItIsNow) {
    WriteMap(std::string(100, 'C') + "\n");
    ReadMap();
    EXPECT_EQ(TileMap[42][0], 2);
    WriteMap(std::string(100, 'D') + "\n");
    ReadMap();
    EXPECT_EQ(TileMap[42][0], 3);
}

// The fraction is cut off and the result kept from 0 to cells - 1, and never above 99, the grid's
// last index: 500 of 1000 cells gives 99. A count of 0 still gives cell 0. Infinite, huge and NaN
// values need handling before the conversion, because C++ leaves turning them into an int
// undefined.
TEST(LimitCellTest, LimitsAnyValueToTheGrid) {
    struct Case {
        float cell;
        int cells, expected;
    } cases[] = {
        {0.0f, 100, 0},       {0.9999f, 100, 0},    {1.0f, 100, 1},        {57.8f, 100, 57},
        {99.0f, 100, 99},     {100.3f, 100, 99},    {-0.5f, 100, 0},       {-3.0f, 100, 0},
        {1e30f, 100, 99},     {-1e30f, 100, 0},     {INFINITY, 100, 99},   {NAN, 100, 0},
        {5.0f, 0, 0},         {5.0f, 1, 0},         {500.0f, 1000, 99},
    };
    for (const Case& c : cases) EXPECT_EQ(LimitCell(c.cell, c.cells), c.expected) << c.cell << " of " << c.cells;
}

}  // namespace
