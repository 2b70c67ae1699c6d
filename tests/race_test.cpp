// Racing a run: the ghost file's bytes and what a damaged one gives, the bot's run raced against
// its own playback (splits and path), files that cannot be raced, the switches, and the game
// unchanged by a race whether it shows or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "autoplay.h"
#include "frontend/run_timer.h"
#include "overlay/kit.h"
#include "overlay/pause_overlay.h"
#include "race/ghost_path.h"
#include "race/race.h"
#include "race/race_draw.h"
#include "render/ground_canvas.h"
#include "render/rotation_sheets.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/media.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/preferences.h"
#include "shell/race_hooks.h"
#include "test_support.h"
#include "world/new_game.h"

static GhostPath Made, Read;  // too large for the stack

// A path as play makes it: mostly 16 and 17 ms frames and steps of a few pixels, and now and
// then a slow frame, a long pause, a frame of no time and a leap.
static void MakePath(GhostPath* path, uint32_t count) {
    memset(path, 0, offsetof(GhostPath, points));
    int32_t t = 180;
    int x = 2480, y = 2510;
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0) t += i % 503 == 0 ? 40000 : i % 97 == 0 ? 120 : i % 311 == 0 ? 0 : 16 + (int)(i % 3 == 0);
        if (i % 1009 == 0) {
            x -= 300, y += 7;
        } else {
            x += (int)(i % 7) - 3, y += (int)(i / 7 % 7) - 3;
        }
        path->points[i] = {t, (int16_t)x, (int16_t)y, (uint8_t)(i / 5 % 40)};
    }
    path->count = count;
    path->runTimeMs = t;
    path->outcome = ReplayWon;
    path->splitCount = GhostMaxSplits;
    for (int k = 0; k < GhostMaxSplits; k++) path->splitMs[k] = path->points[std::max(count * (k + 1) / 10, 1u) - 1].timeMs;
}

static std::vector<uint8_t> Encoded(const GhostPath& path, uint64_t course = 0x1234) {
    std::vector<uint8_t> bytes;
    EncodeGhostFile(path, "1.0", course, &bytes);
    return bytes;
}

// The same points and splits; a ghost file keeps the facing of every fourth frame only, which
// holds until the next one kept.
static void ExpectSamePath(const GhostPath& read, const GhostPath& made, const std::string& what, bool everyFacing = false) {
    ASSERT_EQ(read.count, made.count) << what;
    EXPECT_EQ(read.runTimeMs, made.runTimeMs) << what;
    EXPECT_EQ(read.outcome, made.outcome) << what;
    EXPECT_EQ(read.splitCount, made.splitCount) << what;
    for (int k = 0; k < GhostMaxSplits; k++) EXPECT_EQ(read.splitMs[k], made.splitMs[k]) << what << ": split " << k;
    uint32_t wrong = 0, first = 0;
    for (uint32_t i = 0; i < made.count; i++) {
        const GhostPoint &a = read.points[i], &b = made.points[i];
        uint8_t facing = made.points[everyFacing ? i : i - i % GhostFacingEvery].facing;
        bool same = a.timeMs == b.timeMs && a.x == b.x && a.y == b.y && a.facing == facing;
        if (!same && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << what << ": first at point " << first << " of " << made.count;
}

TEST(GhostFileTest, FiveMinutesOfPlayReadBackExactlyInUnder30KB) {
    MakePath(&Made, 18750);  // 5 minutes of 16 ms frames, the pacing's most
    std::vector<uint8_t> bytes = Encoded(Made);
    EXPECT_LE(bytes.size(), 30u * 1024);
    char why[160] = "";
    ASSERT_TRUE(DecodeGhostFile(bytes.data(), bytes.size(), "1.0", 0x1234, &Read, why, sizeof why)) << why;
    ExpectSamePath(Read, Made, "five minutes");
    // A run that never reached its later splits keeps them unreached.
    MakePath(&Made, 5);
    Made.splitCount = 1;
    for (int k = 1; k < GhostMaxSplits; k++) Made.splitMs[k] = -1;
    Made.outcome = ReplayLost;
    bytes = Encoded(Made);
    ASSERT_TRUE(DecodeGhostFile(bytes.data(), bytes.size(), "1.0", 0x1234, &Read, why, sizeof why)) << why;
    ExpectSamePath(Read, Made, "a short lost run");
}

TEST(GhostFileTest, PointAtARunTimeIsTheLastNotAfterIt) {
    MakePath(&Made, 1000);
    EXPECT_EQ(GhostPointAt(Made, 0), 0u);  // before the first update: the start
    for (uint32_t i : {0u, 1u, 96u, 97u, 310u, 311u, 503u, 999u}) {
        uint32_t at = GhostPointAt(Made, Made.points[i].timeMs);
        EXPECT_EQ(Made.points[at].timeMs, Made.points[i].timeMs) << i;
        EXPECT_TRUE(at == Made.count - 1 || Made.points[at + 1].timeMs > Made.points[i].timeMs) << i;
    }
    EXPECT_EQ(GhostPointAt(Made, Made.points[503].timeMs - 1), 502u);  // within the long pause
    EXPECT_EQ(GhostPointAt(Made, Made.runTimeMs + 5000), 999u);
}

static void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; i++) bytes[at + i] = (uint8_t)(value >> (8 * i));
}

// The checksum made again after a change, so that the reader has to find the fault further on.
static void Reseal(std::vector<uint8_t>& bytes) {
    uint64_t hash = 1469598103934665603ull;
    HashBytes(hash, bytes.data(), 88);
    HashBytes(hash, bytes.data() + GhostFileHeaderBytes, bytes.size() - GhostFileHeaderBytes);
    PutLittleEndian(bytes, 88, hash, 8);
}

TEST(GhostFileTest, DamagedFilesAreToldWhatIsWrong) {
    MakePath(&Made, 400);
    using Change = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Change change;
        const char* reason;
    } cases[] = {
        {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(60); }, "cut short"},
        {"another magic", [](std::vector<uint8_t>& b) { b[1] = 'X'; }, "not a ghost file"},
        {"another format", [](std::vector<uint8_t>& b) { PutLittleEndian(b, 8, 2, 2); }, "another format"},
        {"another game version", [](std::vector<uint8_t>& b) { b[10] = '0'; }, "game version 0.0"},
        {"another map", [](std::vector<uint8_t>& b) { b[26] ^= 1; }, "another map"},
        {"a path byte changed", [](std::vector<uint8_t>& b) { b[300] ^= 0x40; }, "damaged"},
        {"a byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }, "damaged"},
        {"a frame more than the bytes hold", [](std::vector<uint8_t>& b) { b[80]++, Reseal(b); }, "do not match"},
        {"a frame fewer than the bytes hold", [](std::vector<uint8_t>& b) { b[80]--, Reseal(b); }, "do not match"},
        {"no frames", [](std::vector<uint8_t>& b) { PutLittleEndian(b, 80, 0, 4), Reseal(b); }, "no frames"},
        {"an end other than the last frame's", [](std::vector<uint8_t>& b) { b[34]++, Reseal(b); }, "do not match its run"},
        {"a split after the end",
         [](std::vector<uint8_t>& b) { PutLittleEndian(b, 40 + 36, Made.runTimeMs + 5, 4), Reseal(b); }, "do not match"},
        {"splits out of order",
         [](std::vector<uint8_t>& b) { PutLittleEndian(b, 40 + 12, Made.splitMs[2] - 1, 4), Reseal(b); }, "do not match"},
        {"a facing past the sheet's 40 frames", [](std::vector<uint8_t>& b) { b[GhostFileHeaderBytes + 6] = 40, Reseal(b); },
         "do not match"},
        {"an outcome no game has", [](std::vector<uint8_t>& b) { b[38] = 9, Reseal(b); }, "no outcome"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Encoded(Made);
        c.change(bytes);
        char why[160] = "";
        EXPECT_FALSE(DecodeGhostFile(bytes.data(), bytes.size(), "1.0", 0x1234, &Read, why, sizeof why)) << c.what;
        EXPECT_NE(strstr(why, c.reason), nullptr) << c.what << ": " << why;
    }
}

TEST(SplitTextTest, AheadIsMinusBehindIsPlusInSecondsAndHundredths) {
    struct Case {
        int differenceMs;
        const char* text;
    } cases[] = {{-3250, "-3.25"}, {1100, "+1.10"}, {0, "+0.00"}, {-9, "-0.00"}, {-999, "-0.99"}, {61239, "+61.23"}};
    for (const Case& c : cases) {
        char text[24];
        FormatSplit(c.differenceMs, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.differenceMs;
    }
}

// ---- On the generated media, with the bot at the controls

static bool StartInTempFolder() { return EnterTempDirWithMedia() && StartAutoplay(); }

static AutoplayOptions Bot(unsigned seed, long frames, bool draw, const char* record) {
    AutoplayOptions options;
    options.seed = seed;
    options.frameLimit = frames;
    options.draw = draw;
    options.recordPath = record;
    return options;
}

// A recorded run played back: the run time and the player after every game update, and the run
// time at each 100 kills, counted afresh.
struct PlayedBack {
    std::vector<GhostPoint> points;
    std::vector<int> splits;
};

static PlayedBack PlayBack(const char* path) {
    PlayedBack played;
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char why[256];
    EXPECT_TRUE(LoadReplayFile(path, &bytes, &file, why, sizeof why)) << why;
    StartPlayback(file);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    int zombiesAtStart = 0;
    for (uint32_t frame = 1; frame <= file.header.frameCount; frame++) {
        DecodeReplayFrame(&decoder);
        ApplyReplayInput(decoder.input);
        bool updates = OverlayOpenness == 0 && ScreenState == Playing;
        RunGameFrame(decoder.input.frameTimeMs, false);
        if (frame == 1) zombiesAtStart = CountZombies();
        if (!updates) continue;
        const Actor& player = *PlayerActor;
        played.points.push_back({RunTimeMs, (int16_t)(int)player.x, (int16_t)(int)player.y, (uint8_t)FrameForAngle(player.angle)});
        int killed = zombiesAtStart - CountZombies();
        while ((int)played.splits.size() < GhostMaxSplits && killed >= 100 * ((int)played.splits.size() + 1)) {
            played.splits.push_back(RunTimeMs);
        }
    }
    ReplayPlayingBack = false;
    return played;
}

TEST(RaceBotRunTest, SplitsAndGhostAreThoseOfTheRecordedRunPlayedBack) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    InstallRace();
    GameSummary game = PlayGame(Bot(1, 200000, false, "run.qreplay"));
    ASSERT_TRUE(game.won);
    // The won game was the first record of this folder: its ghost is kept beside it.
    std::string kept = ReadFileBytes("bestrun.qghost");
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 30u * 1024) << "for a run of " << game.runTimeMs << " ms";
    PlayedBack played = PlayBack("run.qreplay");
    ASSERT_EQ(played.splits.size(), (size_t)GhostMaxSplits);
    EXPECT_EQ(played.splits.back(), game.runTimeMs);  // the last zombie ends the game
    // What the playback found, as the path to compare with.
    GhostPath& expected = Made;
    expected.count = (uint32_t)played.points.size();
    std::copy(played.points.begin(), played.points.end(), expected.points);
    expected.runTimeMs = game.runTimeMs, expected.outcome = ReplayWon, expected.splitCount = GhostMaxSplits;
    std::copy(played.splits.begin(), played.splits.end(), expected.splitMs);
    // The ghost the game kept as it was played.
    char why[256] = "";
    ASSERT_TRUE(LoadRace("bestrun.qghost", why, sizeof why)) << why;
    ASSERT_NE(RacedRun(), nullptr);
    ExpectSamePath(*RacedRun(), expected, "bestrun.qghost");
    // The replay played headless for its path (as --race does with a .qreplay): here as a best
    // run kept before its ghost was, played once in a menu frame, and its ghost kept, byte for
    // byte the one the game wrote as it was played.
    ASSERT_EQ(rename("run.qreplay", "bestrun.qreplay"), 0);
    ASSERT_EQ(remove("bestrun.qghost"), 0);
    BestTimeMs = game.runTimeMs;
    StopRace();
    ScreenState = MainMenu;
    RaceHooks.frameInput();
    ASSERT_NE(RacedRun(), nullptr);
    ExpectSamePath(*RacedRun(), expected, "bestrun.qreplay played headless", true);
    EXPECT_TRUE(ReadFileBytes("bestrun.qghost") == kept);
}

TEST(RaceBotRunTest, WatchedAsAskedTheGhostStandsWhereThePlayerStandsAtChosenFrames) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    InstallRace();
    PlayGame(Bot(3, 2500, false, "run.qreplay"));
    char why[256] = "";
    ASSERT_TRUE(LoadRace("run.qreplay", why, sizeof why)) << why;
    std::vector<uint8_t> bytes;
    ReplayFile file;
    ASSERT_TRUE(LoadReplayFile("run.qreplay", &bytes, &file, why, sizeof why)) << why;
    StartPlayback(file);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    std::vector<uint32_t> chosen = {2, 3, 61, 777, 1500, 2400};
    for (uint32_t frame = 1; frame <= file.header.frameCount; frame++) {
        DecodeReplayFrame(&decoder);
        ApplyReplayInput(decoder.input);
        RunGameFrame(decoder.input.frameTimeMs, true);
        if (std::find(chosen.begin(), chosen.end(), frame) == chosen.end()) continue;
        ASSERT_TRUE(RaceOn()) << "a race asked for shows in a watched replay";
        const GhostPoint& ghost = RacedRun()->points[GhostPointAt(*RacedRun(), RunTimeMs)];
        EXPECT_EQ(ghost.x, (int)PlayerActor->x) << "frame " << frame;
        EXPECT_EQ(ghost.y, (int)PlayerActor->y) << "frame " << frame;
        EXPECT_EQ(ghost.timeMs, RunTimeMs) << "frame " << frame;
    }
}

TEST(RaceHashTest, TheGameIsTheSameRacedOrNotAndItsPictureChangesOnlyWithTheGhostOn) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    RaceHooks = RaceHookSet();  // the plain game is played as by a program without the race
    PlayGame(Bot(2, 1500, false, "ghost.qreplay"));  // another seed's start, to race
    // The ground's marks and place and the primed pointer stay for the next game: each of the
    // games compared starts from the same.
    SDL_Surface* ground = SDL_ConvertSurface(GroundCanvas, GroundCanvas->format, 0);
    int groundX = CanvasOriginX, groundY = CanvasOriginY;
    auto asAtFirst = [&] {
        SDL_UpperBlit(ground, nullptr, GroundCanvas, nullptr);
        CanvasOriginX = groundX, CanvasOriginY = groundY;
        PointerPrimed = 1;
    };
    asAtFirst();
    GameSummary plain = PlayGame(Bot(1, 900, true, ""));
    asAtFirst();
    InstallRace();
    char why[256] = "";
    // Playing the raced replay headless leaves the ground as it found it.
    ASSERT_TRUE(LoadRace("ghost.qreplay", why, sizeof why)) << why;
    ToggleRace();
    ASSERT_FALSE(RaceOn());
    GameSummary off = PlayGame(Bot(1, 900, true, ""));
    EXPECT_NE(ReadFileBytes("settings.ini").find("race = off\n"), std::string::npos);
    ToggleRace();
    ASSERT_TRUE(RaceOn());
    asAtFirst();
    GameSummary on = PlayGame(Bot(1, 900, true, "raced.qreplay"));
    SDL_FreeSurface(ground);
    EXPECT_EQ(off.worldHash, plain.worldHash);
    EXPECT_EQ(on.worldHash, plain.worldHash);
    EXPECT_EQ(off.pictureHash, plain.pictureHash);
    EXPECT_NE(on.pictureHash, plain.pictureHash);
    // A raced run is recorded and verifies as any other.
    std::vector<uint8_t> bytes;
    ReplayFile file;
    ASSERT_TRUE(LoadReplayFile("raced.qreplay", &bytes, &file, why, sizeof why)) << why;
    char line[256];
    EXPECT_TRUE(VerifyReplay(file, line, sizeof line)) << line;
}

static int Lines(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

TEST(BadRaceFileTest, EachIsToldInOneLineAndTheGamePlaysOnWithoutAGhost) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    InstallRace();
    GameSummary first = PlayGame(Bot(1, 300, false, "good.qreplay"));
    const std::string good = ReadFileBytes("good.qreplay");
    ASSERT_FALSE(good.empty());
    ReplayFile file;
    char why[256];
    ASSERT_TRUE(ParseReplay((const uint8_t*)good.data(), good.size(), &file, why, sizeof why)) << why;
    size_t hashesAt = (size_t)(file.hashes - (const uint8_t*)good.data());
    MakePath(&Made, 300);
    std::vector<uint8_t> ghost;
    EncodeGhostFile(Made, GameVersion, CourseHash(), &ghost);
    ghost[150] ^= 1;
    auto patched = [&](size_t at, const std::string& with) { return std::string(good).replace(at, with.size(), with); };
    struct Case {
        const char* name;
        std::string bytes;  // "-" for no file at all
        const char* reason;
    } cases[] = {
        {"missing.qreplay", "-", "cannot open"},
        {"empty.qreplay", "", "unreadable"},
        {"notes.txt", "my best run ever\n", "not a replay or a ghost file"},
        {"cut.qreplay", good.substr(0, 150), "unreadable"},
        {"old.qreplay", patched(8, "0.9"), "game version 0.9"},
        {"elsewhere.qreplay", patched(24, "\x01\x02"), "another map"},
        {"tampered.qreplay", patched(hashesAt, "\x55"), "does not match"},
        {"damaged.qghost", std::string(ghost.begin(), ghost.end()), "damaged"},
    };
    for (const Case& c : cases) {
        if (c.bytes != "-") WriteTextFile(c.name, c.bytes);
        testing::internal::CaptureStderr();
        TakeRaceFile(c.name, "quorb");
        std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(told), 1) << c.name << ":\n" << told;
        EXPECT_EQ(told.find(std::string("quorb: ") + c.name + ": "), 0u) << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << c.name << ": " << told;
        EXPECT_EQ(RacedRun(), nullptr) << c.name;
        EXPECT_FALSE(RaceOn()) << c.name;
        // The set-up and the frames go on as without a race.
        EXPECT_EQ(PlayGame(Bot(1, 300, false, "")).worldHash, first.worldHash) << c.name;
    }
}

// ---- The switches, with the player's best run on disk

struct BestRunOnDisk : testing::Test {
    void SetUp() override {
        if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
        InstallRace();
        MakePath(&Made, 600);
        std::vector<uint8_t> bytes;
        EncodeGhostFile(Made, GameVersion, CourseHash(), &bytes);
        WriteTextFile("bestrun.qghost", std::string(bytes.begin(), bytes.end()));
    }
    // A new game as the player's settings and record leave it.
    void SetUpGame(const char* settings, int bestTimeMs, bool watching) {
        WriteTextFile("settings.ini", settings);
        ApplyPlayerSettings();
        BestTimeMs = bestTimeMs;
        StopRace();
        ReplayPlayingBack = watching;
        SetUpNewGame();
    }
    void TearDown() override { ReplayPlayingBack = false; }
};

TEST_F(BestRunOnDisk, RacedWhenItStandsForTheRecordAndTheSwitchAllows) {
    struct Case {
        const char* what;
        const char* settings;
        int bestTimeMs;
        bool watching, raced, shown;
    } cases[] = {
        {"the record's own ghost", "", Made.runTimeMs, false, true, true},
        {"switched on in settings.ini", "race = on\n", Made.runTimeMs, false, true, true},
        {"switched off in settings.ini", "race = off\n", Made.runTimeMs, false, true, false},
        {"a ghost left by a record that was not kept", "", Made.runTimeMs - 1, false, false, false},
        {"no record", "", 0, false, false, false},
        {"in a watched replay", "", Made.runTimeMs, true, true, false},
    };
    for (const Case& c : cases) {
        SetUpGame(c.settings, c.bestTimeMs, c.watching);
        EXPECT_EQ(RacedRun() != nullptr, c.raced) << c.what;
        EXPECT_EQ(RaceOn(), c.shown) << c.what;
    }
}

TEST_F(BestRunOnDisk, GSwitchesAndKeepsTheChoiceAndAnAskedRaceShowsWhateverTheSettings) {
    SetUpGame("", Made.runTimeMs, false);
    ASSERT_TRUE(RaceOn());
    for (bool shown : {false, true}) {
        KeyState[SDLK_g] = Pressed;
        RaceHooks.frameInput();
        KeyState[SDLK_g] = Held;
        RaceHooks.frameInput();  // held, it switches nothing more
        EXPECT_EQ(RaceOn(), shown);
        EXPECT_NE(ReadFileBytes("settings.ini").find(shown ? "race = on\n" : "race = off\n"), std::string::npos);
    }
    SetUpGame("race = off\n", Made.runTimeMs, false);
    ASSERT_FALSE(RaceOn());
    char why[256] = "";
    ASSERT_TRUE(LoadRace("bestrun.qghost", why, sizeof why)) << why;
    EXPECT_TRUE(RaceOn());
    ReplayPlayingBack = true;
    EXPECT_TRUE(RaceOn());
    EXPECT_NE(ReadFileBytes("settings.ini").find("race = off\n"), std::string::npos) << "--race is for its run only";
}
