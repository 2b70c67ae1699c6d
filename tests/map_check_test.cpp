// The checker: every kind of defect at its row and column, at the map's edges and at the
// start, the spawn room just enough and just too little, and its judgement of where a body
// touches terrain against the game's own test on the generated media.
#include <gtest/gtest.h>

#include <string>

#include "maps/map_check.h"
#include "maps/map_designer.h"
#include "sim/collision.h"
#include "test_support.h"
#include "world/terrain.h"
#include "world/tile_map.h"

namespace {

// Fixture masks: every tile is plain ground but 'B' (all water), 'C' (all wall), and 'D' and
// 'E' (60 lone ground pixels each: more rectangles than a cell holds).
const MapMasks& FixtureMasks() {
    static MapMasks masks;
    static bool built = false;
    if (built) return masks;
    SDL_Surface* pictures[3];
    FillTileAtlasRects();
    for (int layer = 0; layer < 3; layer++) {
        pictures[layer] = MakeRgbaSurface(209, 573);
        FillRgba(pictures[layer], 0, 0, 209, 573, 0, 0, 0, 255);
        for (int t = 0; t < 44; t++) {
            int sx = TileAtlasRects[t].x, sy = TileAtlasRects[t].y;
            int kind = t == 1 ? Water : t == 2 ? Wall : Ground;
            if (t == 3 || t == 4) {
                for (int k = 0; layer == Ground && k < 60; k++) SetRgba(pictures[layer], sx + 2 * (k % 10), sy + 2 * (k / 10), 255, 255, 255, 255);
            } else if (kind == layer) {
                FillRgba(pictures[layer], sx, sy, 50, 50, 255, 255, 255, 255);
            }
        }
    }
    BuildMapMasks(pictures, &masks);
    for (SDL_Surface* p : pictures) SDL_FreeSurface(p);
    built = true;
    return masks;
}

MapReport Check(const std::string& text, bool* sound = nullptr) {
    static MapFile map;
    static MapReport report;
    char why[160];
    EXPECT_TRUE(ReadMapBytes((const uint8_t*)text.data(), text.size(), &map, why, sizeof why)) << why;
    bool ok = CheckMap(map, FixtureMasks(), &report);
    if (sound) *sound = ok;
    return report;
}

// A map of water with grass on the given cells.
std::string Island(int x0, int y0, int x1, int y1) {
    std::string text = GrassMapText();
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (x < x0 || x > x1 || y < y0 || y > y1) text[y * 101 + x] = 'B';
    return text;
}

std::string Without(const std::string& text, size_t at, size_t count) { return std::string(text).erase(at, count); }

TEST(MapCheckerTest, NamesEachDefectByRowAndColumn) {
    std::string rows = GrassMapText();
    struct Case {
        const char* name;
        std::string text;
        int kind, row, column;
        const char* says;
    } cases[] = {
        {"a row missing", rows.substr(101), DefectRowCount, 99, -1, "row 99: missing; the map has 99 rows"},
        {"a short row", Without(rows, 101 * 5, 1), DefectRowLength, 5, 99, "row 5: 99 characters; a row needs 100"},
        {"a long row", std::string(rows).insert(100, "AAAA"), DefectRowLength, 0, 100, "row 0: 104 characters"},
        {"the last row short", Without(rows, 101 * 99 + 50, 50), DefectRowLength, 99, 50, "row 99: 50 characters"},
        {"the first cell", GrassMapText({{{0, 0}, '#'}}), DefectCharacter, 0, 0, "row 0, column 0: '#' is not a tile"},
        {"the last cell", GrassMapText({{{99, 99}, 'm'}}), DefectCharacter, 99, 99, "row 99, column 99: 'm' is not a tile"},
        {"just below 'A'", GrassMapText({{{99, 0}, '@'}}), DefectCharacter, 0, 99, "'@' is not a tile"},
        {"a control character", GrassMapText({{{50, 2}, '\x01'}}), DefectCharacter, 2, 50, "character code 1 is not a tile"},
        {"a cell over full", GrassMapText({{{0, 99}, 'D'}}), DefectTileRects, 99, 0, "tile 'D' (3) makes 60 rectangles, more than the 50"},
        {"water on the start", GrassMapText({{{59, 77}, 'B'}}), DefectStart, 77, 59, "the player's start (2988, 3852) touches water or wall"},
        {"wall on the start", GrassMapText({{{59, 77}, 'C'}}), DefectStart, 77, 59, "touches water or wall"},
        {"wall 2 pixels above the start", GrassMapText({{{59, 76}, 'C'}}), DefectStart, 77, 59, "touches"},
        {"too few cells", Island(58, 76, 65, 77), DefectSpawnRoom, -1, -1, "only 16 cells have room for a zombie"},
    };
    for (const Case& c : cases) {
        MapReport report = Check(c.text);
        ASSERT_GE(report.kept, 1) << c.name;
        const MapDefect& d = report.defects[0];
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.row, c.row) << c.name;
        EXPECT_EQ(d.column, c.column) << c.name;
        EXPECT_NE(std::string(d.text).find(c.says), std::string::npos) << c.name << ": " << d.text;
    }
}

TEST(MapCheckerTest, PassesSoundMapsAtTheLimits) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain grass", GrassMapText()},
        {"wall 12 pixels east of the start", GrassMapText({{{60, 77}, 'C'}})},
        {"a tile over full that the map does not use", GrassMapText({{{3, 3}, 'A'}})},
        {"words after the rows", GrassMapText() + "name: Plain\nAAA BBB\n"},
    };
    for (const Case& c : cases) {
        bool sound = false;
        MapReport report = Check(c.text, &sound);
        EXPECT_TRUE(sound) << c.name << ": " << (report.kept ? report.defects[0].text : "");
    }
}

// Grass on columns 1 to w, rows 76 and 77, among water: (50 w - 23) by 77 free positions.
TEST(MapCheckerTest, SpawnRoomJustEnoughAndJustTooLittle) {
    bool sound = false;
    MapReport enough = Check(Island(1, 76, 66, 77), &sound);
    EXPECT_TRUE(sound);
    EXPECT_EQ(enough.freePositions, (50 * 66 - 23) * 77);
    EXPECT_EQ(enough.roomyCells, 132);
    MapReport tooLittle = Check(Island(1, 76, 65, 77), &sound);
    EXPECT_FALSE(sound);
    EXPECT_EQ(tooLittle.freePositions, (50 * 65 - 23) * 77);
    ASSERT_EQ(tooLittle.defectCount, 1);
    EXPECT_EQ(tooLittle.defects[0].kind, DefectSpawnRoom);
    EXPECT_NE(std::string(tooLittle.defects[0].text).find("only 248479 positions are free"), std::string::npos);
}

TEST(MapCheckerTest, CountsEveryDefectButKeepsTheFirst) {
    std::string text = GrassMapText();
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == 'A' && i % 3 == 0) text[i] = '#';
    MapReport report = Check(text);
    EXPECT_GT(report.defectCount, MapReportRoom);
    EXPECT_EQ(report.kept, MapReportRoom);
    char line[400];
    DescribeMapDefects(report, 2, line, sizeof line);
    EXPECT_EQ(std::string(line).find(std::to_string(report.defectCount) + " defects: row 0, column 0: '#'"), 0u) << line;
    EXPECT_NE(std::string(line).find("; ..."), std::string::npos) << line;
}

// Where a body touches terrain, judged from the masks, is where the game's own test finds it:
// every whole pixel of a band across the river, bridges and lakes of the shipped map.
TEST(MapCheckerTest, BlockedPixelsMatchTheGamesOwnTest) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    static MapMasks masks;
    char why[160];
    ASSERT_TRUE(LoadMapMasks(&masks, why, sizeof why)) << why;
    ReadMap();
    BuildTerrain();
    static MapFile map;
    ASSERT_TRUE(ReadMapFile("Media/Game/map.dat", &map, why, sizeof why)) << why;
    int blocked = 0;
    for (int y = 26; y < 36; y++) {
        for (int x = 0; x < 100; x++) {
            uint64_t rows[50];
            MapCellBlockedRows(map, masks, x, y, rows);
            for (int py = 0; py < 50; py++)
                for (int px = 0; px < 50; px++) {
                    bool game = IsTerrainBlocked((float)(50 * x + px), (float)(50 * y + py), 12.0f);
                    ASSERT_EQ((rows[py] >> px & 1) != 0, game) << "cell " << x << "," << y << " pixel " << px << "," << py;
                    blocked += game;
                }
        }
    }
    EXPECT_GT(blocked, 100000);  // the band does cross water and walls
}

}  // namespace
