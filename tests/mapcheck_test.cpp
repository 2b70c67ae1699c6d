#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// Fixture masks: every tile is plain ground but for four. Tile 'B' is all water, 'C' all wall,
// 'D' has 60 lone ground pixels (60 rectangles, more than a cell holds) and 'E' is like 'D'
// but the fixture maps never use it.
void SaveFixtureMasks() {
    const char* names[3] = {"groundtilesground.png", "groundtileswater.png", "groundtileswall.png"};
    for (int layer = 0; layer < 3; layer++) {
        SDL_Surface* mask = MakeRgbaSurface(209, 573);
        FillRgba(mask, 0, 0, 209, 573, 0, 0, 0, 255);
        for (int t = 0; t < 44; t++) {
            int sx = 1 + 52 * (t % 4), sy = 1 + 52 * (t / 4);
            int kind = t == 1 ? 1 : t == 2 ? 2 : 0;
            if (t == 3 || t == 4) {
                if (layer == 0)
                    for (int k = 0; k < 60; k++) SetRgba(mask, sx + 2 * (k % 10), sy + 2 * (k / 10), 255, 255, 255, 255);
            } else if (kind == layer) {
                FillRgba(mask, sx, sy, 50, 50, 255, 255, 255, 255);
            }
        }
        ASSERT_TRUE(SavePng(std::string("Media/Game/tiles/") + names[layer], mask));
        SDL_FreeSurface(mask);
    }
}

class MapCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = EnterTempDir();
        SaveFixtureMasks();
    }
    int Check(const std::string& map) {
        WriteTextFile("Media/Game/map.dat", map);
        return RunBuiltTool("quorb-mapcheck", "'" + folder + "'", output);
    }
    std::string folder, output;
};

}  // namespace

TEST_F(MapCheckTest, PassesASoundMapHoweverItsRowsAreSpread) {
    std::string lines = GrassMapText({{{0, 0}, 'l'}, {{99, 99}, 'C'}, {{30, 30}, 'B'}});
    std::string oneLine = lines;
    for (size_t i = 0; i < oneLine.size(); i++)
        if (oneLine[i] == '\n') oneLine[i] = i % 3 ? ' ' : '\t';
    for (const std::string& map : {lines, oneLine, "\n\n" + lines + "\n\n"}) {
        EXPECT_EQ(Check(map), 0) << output;
        EXPECT_NE(output.find("is sound"), std::string::npos) << output;
        EXPECT_NE(output.find("spawn room"), std::string::npos) << output;
    }
}

TEST_F(MapCheckTest, ReportsEachFaultOfTheMapTextWithRowAndColumn) {
    std::string longRow = GrassMapText();
    longRow.insert(100, "AAAA");  // row 0 gets 104 characters
    std::string shortRow = GrassMapText();
    shortRow.erase(101 * 5, 1);  // row 5 loses one
    std::string missingRow = GrassMapText().substr(101);
    struct Case {
        const char* name;
        std::string map;
        const char* message;
    } cases[] = {
        {"too few rows", missingRow, "row 99: missing; the map has 99 rows and needs 100"},
        {"short row", shortRow, "row 5: 99 characters"},
        {"long row", longRow, "row 0: 104 characters"},
        {"punctuation", GrassMapText({{{12, 7}, '#'}}), "row 7, column 12: '#' is not a tile"},
        {"just below 'A'", GrassMapText({{{3, 1}, '@'}}), "row 1, column 3: '@' is not a tile"},
        {"just past 'l'", GrassMapText({{{99, 99}, 'm'}}), "row 99, column 99: 'm' is not a tile"},
        {"control character", GrassMapText({{{50, 2}, '\x01'}}), "row 2, column 50: character code 1"},
        {"empty file", "", "Media/Game/map.dat: empty, not a map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Check(c.map), 1) << c.name << "\n" << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << "\n" << output;
    }
}

TEST_F(MapCheckTest, ReportsATileWithMoreRectanglesThanACellHolds) {
    EXPECT_EQ(Check(GrassMapText({{{4, 3}, 'D'}, {{80, 90}, 'D'}})), 1) << output;
    EXPECT_NE(output.find("row 3, column 4: tile 'D' (3) makes 60 rectangles"), std::string::npos) << output;
    EXPECT_NE(output.find("row 90, column 80: tile 'D' (3)"), std::string::npos) << output;
    EXPECT_NE(output.find("2 defects in Media/Game/map.dat"), std::string::npos) << output;
}

TEST_F(MapCheckTest, OnlyNotesAnOverfullTileTheMapDoesNotUse) {
    EXPECT_EQ(Check(GrassMapText()), 0) << output;
    EXPECT_NE(output.find("note: tile 'E' (4) makes 60 rectangles"), std::string::npos) << output;
}

TEST_F(MapCheckTest, ReportsABlockedPlayerStart) {
    for (char tile : {'B', 'C'}) {
        EXPECT_EQ(Check(GrassMapText({{{59, 77}, tile}})), 1) << tile << "\n" << output;
        EXPECT_NE(output.find("row 77, column 59: the player's start (2988, 3852) touches water or wall"), std::string::npos)
            << output;
    }
    // The wall of the next cell east begins exactly 12 pixels from the start: a body may stand there.
    EXPECT_EQ(Check(GrassMapText({{{60, 77}, 'C'}})), 0) << output;
}

TEST_F(MapCheckTest, ReportsTooLittleRoomForTheZombies) {
    std::string flooded(100 * 101, '\n');
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) flooded[y * 101 + x] = 'B';
    flooded[77 * 101 + 59] = 'A';
    EXPECT_EQ(Check(flooded), 1) << output;
    EXPECT_NE(output.find("only 1 cells have room for a zombie"), std::string::npos) << output;
}

TEST_F(MapCheckTest, ReportsMissingFiles) {
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "'" + folder + "'", output), 1) << output;
    EXPECT_NE(output.find("Media/Game/map.dat: cannot be opened"), std::string::npos) << output;
    remove("Media/Game/tiles/groundtileswater.png");
    EXPECT_EQ(Check(GrassMapText()), 1) << output;
    EXPECT_NE(output.find("cannot load Media/Game/tiles/groundtileswater.png"), std::string::npos) << output;
}

TEST_F(MapCheckTest, ChecksAMapFileGivenFromWhereItStarted) {
    WriteTextFile("Media/Game/map.dat", GrassMapText({{{59, 77}, 'B'}}));
    WriteTextFile("mine.map", GrassMapText({{{10, 10}, 'C'}}) + "name: Mine\n");
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "--map '" + folder + "/mine.map' '" + folder + "'", output), 0) << output;
    EXPECT_NE(output.find("mine.map is sound (map "), std::string::npos) << output;
    EXPECT_NE(output.find(", Mine)"), std::string::npos) << output;
    WriteTextFile("huge.map", std::string(70000, 'A'));
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "--map '" + folder + "/huge.map' '" + folder + "'", output), 1) << output;
    EXPECT_NE(output.find("huge.map: 70000 bytes, more than a map's 65536"), std::string::npos) << output;
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "--map", output), 2) << output;
}

TEST_F(MapCheckTest, RefusesAFolderItCannotEnter) {
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "'" + folder + "/nowhere'", output), 2) << output;
    EXPECT_NE(output.find("cannot enter"), std::string::npos) << output;
}
