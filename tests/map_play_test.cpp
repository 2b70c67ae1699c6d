// Playing a given map: refused maps change nothing, an accepted one is what every new game
// reads (looked at again when its file changes), and its best time is kept apart from the
// shipped map's. And the game and the bot with --map, from the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "frontend/run_timer.h"
#include "race/ghost_path.h"
#include "race/race.h"
#include "replay/recorder.h"
#include "maps/map_designer.h"
#include "maps/map_identity.h"
#include "maps/map_play.h"
#include "replay/world_facts.h"
#include "shell/files.h"
#include "shell/map_hooks.h"
#include "test_support.h"
#include "world/new_game.h"
#include "world/tile_map.h"

namespace {

class MapPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempDirWithMedia());
        OpenTestScreen();
        WriteTextFile("besttime.dat", "99999\n");
        LoadBestTime();
    }
    void TearDown() override { PlayShippedMap(); }
};

TEST_F(MapPlayTest, RefusedMapsChangeNothing) {
    std::string huge(MapMaxFileBytes + 1, 'A');
    WriteTextFile("huge.map", huge);
    WriteTextFile("empty.map", "");
    WriteTextFile("binary.map", std::string("AAAA\0AAAA", 9));
    WriteTextFile("flooded.map", GrassMapText({{{59, 77}, 'H'}}));  // deep water on the start
    WriteTextFile("short.map", GrassMapText().substr(0, 5050));
    mkdir("folder.map", 0755);
    WriteTextFile("truncated.map", DesignedMapBytes(4).substr(0, 4321));
    std::string garbage(3000, ' ');
    for (size_t i = 0; i < garbage.size(); i++) garbage[i] = (char)(33 + (i * 7919) % 94);  // printable, no map
    WriteTextFile("garbage.map", garbage);
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"missing.map", "cannot be opened"},
        {"empty.map", "empty, not a map"},
        {"binary.map", "binary, not a map"},
        {"huge.map", "65537 bytes, more than a map's 65536"},
        {"folder.map", "not a plain file"},
        {"flooded.map", "refused: 1 defect: row 77, column 59: the player's start"},
        {"short.map", "refused: 1 defect: row 50: missing; the map has 50 rows"},
        {"truncated.map", "refused: "},
        {"garbage.map", "refused: "},
    };
    std::vector<std::string> before = FolderNames();
    for (const Case& c : cases) {
        char why[512] = "";
        EXPECT_FALSE(PlayMapFile(c.path, why, sizeof why)) << c.path;
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << c.path << ": " << why;
        EXPECT_EQ(std::string(why).find('\n'), std::string::npos) << why;
        EXPECT_EQ(PlayedMap(), nullptr);
        EXPECT_EQ(MapHooks.readMap, nullptr);
        EXPECT_STREQ(PlayerMapFolder, "");
        EXPECT_EQ(BestTimeMs, 99999);
    }
    EXPECT_EQ(FolderNames(), before);
    EXPECT_EQ(CourseHash(), ShippedMapIdentity());
}

TEST_F(MapPlayTest, EveryNewGameReadsTheMapChecked) {
    WriteTextFile("mine.map", DesignedMapBytes(4));
    char why[512] = "";
    ASSERT_TRUE(PlayMapFile("mine.map", why, sizeof why)) << why;
    ASSERT_NE(PlayedMap(), nullptr);
    EXPECT_STREQ(PlayedMap()->name, "Designed 4");
    EXPECT_EQ(CourseHash(), MapIdentity(*PlayedMap()));
    EXPECT_NE(CourseHash(), ShippedMapIdentity());
    SetUpNewGame();
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) ASSERT_EQ(TileMap[x][y], PlayedMap()->tiles[x][y]);
    EXPECT_EQ(CountZombies(), 1000);
    // Changed between games: the next game plays the new map once it is checked.
    WriteTextFile("mine.map", GrassMapText({{{10, 10}, 'C'}}) + "name: Walls\n");
    uint64_t before = CourseHash();
    SetUpNewGame();
    EXPECT_EQ(TileMap[10][10], 2);
    EXPECT_STREQ(PlayedMap()->name, "Walls");
    EXPECT_NE(CourseHash(), before);
    // Changed into a map the checker refuses: the map checked before plays on.
    uint64_t walls = CourseHash();
    WriteTextFile("mine.map", GrassMapText({{{59, 77}, 'H'}}));
    SetUpNewGame();
    EXPECT_EQ(CourseHash(), walls);
    EXPECT_EQ(TileMap[59][77], 0);
    EXPECT_EQ(TileMap[10][10], 2);
    // The name alone changed: the same map, the same files.
    WriteTextFile("mine.map", GrassMapText({{{10, 10}, 'C'}}) + "name: Walls again\n");
    SetUpNewGame();
    EXPECT_EQ(CourseHash(), walls);
}

TEST_F(MapPlayTest, BestTimesAreKeptForEachMapApart) {
    WriteTextFile("mine.map", DesignedMapBytes(2));
    char why[512] = "";
    ASSERT_TRUE(PlayMapFile("mine.map", why, sizeof why)) << why;
    char folder[64];
    snprintf(folder, sizeof folder, "maps/%016llx/", (unsigned long long)CourseHash());
    EXPECT_STREQ(PlayerMapFolder, folder);
    EXPECT_EQ(BestTimeMs, 0);  // the shipped map's record does not stand for this one
    SetUpNewGame();
    RunTimeMs = 123456;
    SaveBestTime();
    EXPECT_EQ(ReadFileBytes(std::string(folder) + "besttime.dat"), "123456\n");
    EXPECT_EQ(ReadFileBytes("besttime.dat"), "99999\n");
    PlayShippedMap();
    EXPECT_STREQ(PlayerMapFolder, "");
    EXPECT_EQ(BestTimeMs, 99999);
    ASSERT_TRUE(PlayMapFile("mine.map", why, sizeof why)) << why;
    EXPECT_EQ(BestTimeMs, 123456);
}

// A ghost of a won run on the map played, as the race keeps the best run's.
void WriteGhost(const std::string& path, int runTimeMs) {
    static GhostPath ghost;
    StartGhostPath(&ghost);
    ghost.outcome = ReplayWon;
    ghost.runTimeMs = runTimeMs;
    ghost.count = 1;
    ghost.points[0] = GhostPoint{runTimeMs, 2988, 3852, 0};
    std::vector<uint8_t> bytes;
    EncodeGhostFile(ghost, GameVersion, CourseHash(), &bytes);
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST_F(MapPlayTest, TheGhostRacedIsTheBestRunOfTheMapPlayed) {
    InstallRace();
    WriteTextFile("mine.map", DesignedMapBytes(7));
    char why[512] = "";
    ASSERT_TRUE(PlayMapFile("mine.map", why, sizeof why)) << why;
    WriteTextFile(PlayerFilePath("besttime.dat"), "200000\n");
    WriteGhost(PlayerFilePath("bestrun.qghost"), 200000);
    LoadBestTime();
    EXPECT_EQ(BestTimeMs, 200000);
    SetUpNewGame();
    ASSERT_NE(RacedRun(), nullptr);
    EXPECT_EQ(RacedRun()->runTimeMs, 200000);
    // The shipped map's record has no ghost kept: nothing of the other map's is raced on it.
    PlayShippedMap();
    EXPECT_EQ(BestTimeMs, 99999);
    SetUpNewGame();
    EXPECT_EQ(RacedRun(), nullptr);
}

// The game and the bot from their command lines: a refused map is one line and status 1,
// before a window or a file; an accepted one is played.
TEST_F(MapPlayTest, CommandLinesTellARefusedMapInOneLine) {
    if (BuildDir().empty()) GTEST_SKIP() << "no build folder";
    WriteTextFile("flooded.map", GrassMapText({{{59, 77}, 'H'}}));
    WriteTextFile("mine.map", DesignedMapBytes(5));
    std::vector<std::string> before = FolderNames();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
#ifdef _WIN32
    const char* const programs[] = {"quorb-autoplay"};  // the game is a windowed program there
#else
    const char* const programs[] = {"quorb", "quorb-autoplay"};
#endif
    for (const char* program : programs) {
        for (const char* map : {"flooded.map", "missing.map"}) {
            std::string output;
            int status = RunCommand(std::string("cd '") + here + "' && '" + BuildDir() + "/" + program + "' --map " + map, output);
            EXPECT_EQ(status, 1) << program << " " << map << ": " << output;
            EXPECT_EQ(output.rfind(std::string(program) + ": " + map + ": ", 0), 0u) << output;
            EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        }
    }
    EXPECT_EQ(FolderNames(), before);
    std::string output;
    int status = RunCommand(std::string("cd '") + here + "' && '" + BuildDir() +
                                "/quorb-autoplay' --map mine.map --frames 120 --no-draw --progress 0",
                            output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("start        1001 actors, 1000 zombies"), std::string::npos) << output;
}

}  // namespace
