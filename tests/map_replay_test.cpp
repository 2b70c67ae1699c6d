// Replays on a given map: they carry it, so the file alone is enough to verify, inspect, watch
// and race them; a damaged map part, or a map that is not the one the course hash names, is
// refused in one line. Replays on the shipped map stay exactly as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "autoplay.h"
#include "maps/map_designer.h"
#include "maps/map_identity.h"
#include "maps/map_play.h"
#include "race/race.h"
#include "replay/playback.h"
#include "replay/watch.h"
#include "shell/files.h"
#include "test_support.h"

namespace {

AutoplayOptions BotGame(long frames, const char* record) {
    AutoplayOptions options;
    options.frameLimit = frames;
    options.draw = false;
    options.recordPath = record;
    return options;
}

// A short bot game recorded on the designer's map of seed 6, and the same on the shipped map.
class MapReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempDirWithMedia());
        ASSERT_TRUE(StartAutoplay());
        ASSERT_EQ(PlayGame(BotGame(150, "shipped.qreplay")).replayFault, "");
        WriteTextFile("six.map", DesignedMapBytes(6));
        char why[512];
        ASSERT_TRUE(PlayMapFile("six.map", why, sizeof why)) << why;
        ASSERT_EQ(PlayGame(BotGame(150, "six.qreplay")).replayFault, "");
        PlayShippedMap();
        good = ReadFileBytes("six.qreplay");
        ParseOrFail(good, &file);
    }
    void ParseOrFail(const std::string& bytes, ReplayFile* parsed) {
        char why[256];
        ASSERT_TRUE(ParseReplay((const uint8_t*)bytes.data(), bytes.size(), parsed, why, sizeof why)) << why;
    }
    // Where the map part starts.
    size_t MapPartAt() const { return good.size() - ReplayMapPartBytes - file.mapBytes; }
    std::string good;
    ReplayFile file;
};

TEST_F(MapReplayTest, CarriesItsMapAndVerifiesFromTheFileAlone) {
    EXPECT_TRUE(file.header.flags & ReplayFlagMap);
    EXPECT_EQ(std::string((const char*)file.map, file.mapBytes), DesignedMapBytes(6));
    EXPECT_EQ(good.substr(MapPartAt(), 4), "QMAP");
    // Played with no map given, and with another map given: the replay brings its own.
    EXPECT_EQ(VerifyReplayAt("six.qreplay").rfind("valid: unfinished in", 0), 0u) << VerifyReplayAt("six.qreplay");
    WriteTextFile("two.map", DesignedMapBytes(2));
    char why[512];
    ASSERT_TRUE(PlayMapFile("two.map", why, sizeof why)) << why;
    uint64_t two = CourseHash();
    EXPECT_EQ(VerifyReplayAt("six.qreplay").rfind("valid: unfinished in", 0), 0u) << VerifyReplayAt("six.qreplay");
    EXPECT_EQ(VerifyReplayAt("shipped.qreplay").rfind("valid: unfinished in", 0), 0u) << VerifyReplayAt("shipped.qreplay");
    EXPECT_EQ(CourseHash(), two);  // what was played is played again after
    EXPECT_NE(PlayedMap(), nullptr);
}

TEST_F(MapReplayTest, ShippedMapReplaysAreAsTheyWere) {
    std::string shipped = ReadFileBytes("shipped.qreplay");
    ReplayFile parsed;
    ParseOrFail(shipped, &parsed);
    EXPECT_EQ(parsed.header.flags, ReplayFlagBot);
    EXPECT_EQ(parsed.map, nullptr);
    EXPECT_EQ(shipped.size(), ReplayHeaderBytes + parsed.header.frameBytes + 8 * parsed.header.hashCount + ReplayResultBytes);
    EXPECT_EQ(parsed.header.courseHash, ShippedMapIdentity());
}

TEST_F(MapReplayTest, DamagedMapPartsAreRefusedInOneLine) {
    size_t part = MapPartAt(), map = part + ReplayMapPartBytes;
    auto changed = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::string bigger = good;
    uint32_t oneMore = file.mapBytes + 1;  // one byte more than there are
    for (int k = 0; k < 4; k++) bigger[part + 4 + k] = (char)(oneMore >> (8 * k));
    std::string tooBig = good;
    memcpy(&tooBig[part + 4], "\x01\x00\x01\x00", 4);  // 65537
    std::string unflagged = good;
    unflagged[6] &= ~ReplayFlagMap;
    std::string flaggedShipped = ReadFileBytes("shipped.qreplay");
    flaggedShipped[6] |= ReplayFlagMap;
    std::string row = good;
    row[map + 101 * 5 + 100] = 'A';  // row 5 runs into row 6
    std::string start = good;
    start[map + 101 * 77 + 59] = 'H';  // deep water on the player's start
    struct Case {
        const char* name;
        std::string bytes;
        const char* verdict;
    } cases[] = {
        {"a tile changed", changed(map + 101 * 30 + 30, good[map + 101 * 30 + 30] == 'A' ? 'B' : 'A'),
         "invalid: its map ("},
        {"the map refused", start, "invalid: its map is refused: 1 defect: row 77, column 59: the player's start"},
        {"a row broken", row, "invalid: its map is refused: "},
        {"a zero byte in it", changed(map + 40, '\0'), "unreadable: its map is binary, not a map"},
        {"the magic", changed(part, 'X'), "unreadable: its map part is missing (wrong magic)"},
        {"a size past the end", bigger, "unreadable: truncated at byte"},
        {"a size too large", tooBig, "unreadable: its map claims 65537 bytes; a map holds 1 to 65536"},
        {"cut in the map", good.substr(0, map + 10), "unreadable: truncated at byte"},
        {"cut before the map", good.substr(0, part + 3), "unreadable: truncated at byte"},
        {"not flagged", unflagged, "unreadable: "},
        {"flagged but carrying none", flaggedShipped, "unreadable: truncated at byte"},
    };
    for (const Case& c : cases) {
        WriteTextFile("changed.qreplay", c.bytes);
        std::string verdict = VerifyReplayAt("changed.qreplay");
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << c.name << ": " << verdict;
        EXPECT_EQ(verdict.find('\n'), std::string::npos) << verdict;
    }
    EXPECT_EQ(PlayedMap(), nullptr);
    EXPECT_STREQ(PlayerMapFolder, "");
}

TEST_F(MapReplayTest, TheToolVerifiesInspectsAndListsFromTheFileAlone) {
    if (BuildDir().empty()) GTEST_SKIP() << "no build folder";
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    std::string damaged = good;
    damaged[MapPartAt() + ReplayMapPartBytes + 20] = '\0';
    WriteTextFile("damaged.qreplay", damaged);
    struct Case {
        std::string args;
        int status;
        const char* output;
    } cases[] = {
        {"verify six.qreplay", 0, "valid: unfinished in "},
        {"info six.qreplay", 0, "format        2\ngame version  1.0\ncourse        "},
        {"keys six.qreplay", 0, "frame "},
        {"verify damaged.qreplay", 1, "unreadable: its map is binary, not a map"},
        {"info damaged.qreplay", 1, "unreadable: its map is binary, not a map"},
        {"keys damaged.qreplay", 1, "unreadable: its map is binary, not a map"},
    };
    for (const Case& c : cases) {
        std::string output;
        int status = RunCommand(std::string("cd '") + here + "' && '" + BuildDir() + "/quorb-replay' " + c.args, output);
        EXPECT_EQ(status, c.status) << c.args << ": " << output;
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << c.args << ": " << output;
    }
    std::string info;
    RunCommand(std::string("cd '") + here + "' && '" + BuildDir() + "/quorb-replay' info six.qreplay", info);
    char named[160];
    snprintf(named, sizeof named, "(its own map)\nmap           Designed 6 (%016llx, carried in the file), by the map designer\n",
             (unsigned long long)file.header.courseHash);
    EXPECT_NE(info.find(named), std::string::npos) << info;
}

TEST_F(MapReplayTest, WatchedAndRacedOnItsOwnMap) {
    char why[512] = "";
    ASSERT_TRUE(StartWatching("six.qreplay", why, sizeof why)) << why;
    EXPECT_EQ(CourseHash(), file.header.courseHash);
    for (int frame = 0; frame < 200 && !WatchedRunEnded(); frame++) ASSERT_TRUE(WatchFrame());
    EXPECT_TRUE(WatchedRunEnded());
    StopWatching();
    EXPECT_EQ(PlayedMap(), nullptr);
    // Raced with no map given, the run brings its map and the games are played on it.
    InstallRace();
    ASSERT_TRUE(LoadRace("six.qreplay", why, sizeof why)) << why;
    EXPECT_EQ(CourseHash(), file.header.courseHash);
    ASSERT_NE(RacedRun(), nullptr);
    // A run on another map than the one played is not raced.
    WriteTextFile("two.map", DesignedMapBytes(2));
    ASSERT_TRUE(PlayMapFile("two.map", why, sizeof why)) << why;
    EXPECT_FALSE(LoadRace("six.qreplay", why, sizeof why));
    EXPECT_NE(std::string(why).find("recorded on another map"), std::string::npos) << why;
}

}  // namespace
