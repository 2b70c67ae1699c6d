// A run's figures: made-up games with known counts and splits, their bytes read back and
// damaged, the seed-1 bot game against a count made afresh from the world frame by frame, and
// `quorb-replay stats` as a player runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "autoplay.h"
#include "frontend/run_timer.h"
#include "overlay/pause_overlay.h"
#include "replay/playback.h"
#include "replay/run_stats.h"
#include "replay/run_stats_text.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "sim/weapon.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"

static RunStatsBuilder Builder, Other;  // too large for the stack
static RunStats Read;

// A made-up game: `frames` updates of `frameMs`, a kill every `killEvery` frames (up to frame
// `killsUntil`, 0 for all), a shot every
// `shotEvery` (every `hitEvery`-th of them a hit, every `wallEvery`-th of the others a wall), the
// player walking 1 px right a frame and losing 0.5 health a frame from `hurtFrom` on.
struct MadeUpGame {
    const char* name;
    int frames, frameMs, killEvery, shotEvery, hitEvery, wallEvery, hurtFrom, killsUntil;
};

static void Play(const MadeUpGame& g, RunStatsBuilder* builder, int zombies = 1000) {
    StartRunStats(builder, zombies, 100, 0, 0);
    float health = 100;
    int shots = 0;
    for (int f = 1; f <= g.frames; f++) {
        RunFrameFacts facts = {f * g.frameMs, 0, 0, 0, 0, health, (float)f, 0};
        if (g.killEvery && f % g.killEvery == 0 && (!g.killsUntil || f <= g.killsUntil)) facts.kills = 1;
        if (g.shotEvery && f % g.shotEvery == 0) {
            shots++;
            facts.shots = 1;
            bool hit = g.hitEvery && shots % g.hitEvery == 0;
            facts.hits = hit;
            facts.walls = !hit && g.wallEvery && shots % g.wallEvery == 0;
        }
        if (g.hurtFrom && f >= g.hurtFrom && health > 0) health = facts.health = health - 0.5f;
        AddRunFrame(builder, facts);
    }
    FinishRunStats(builder, ReplayWon, (uint32_t)g.frames + 1);
}

struct ExpectedFigures {
    int kills, shots, hits, walls, accuracyPermille, health, damageTenths, distance, seconds;
    std::vector<int> splits;
    int quietFrom, quietTo;
};

TEST(RunStatsTest, MadeUpGamesGiveTheirKnownCounts) {
    struct Case {
        MadeUpGame game;
        ExpectedFigures expected;
    };
    const Case cases[] = {
        // 250 kills, one each 20 ms frame (4 updates): splits at the 100th and 200th kill.
        {{"steady", 1000, 20, 4, 2, 4, 2, 0, 0}, {250, 500, 125, 125, 250, 100, 0, 1000, 20, {8000, 16000}, 0, 80}},
        // No kill at all: the whole run is the longest stretch without one.
        {{"no kills", 300, 16, 0, 5, 0, 0, 0, 0}, {0, 60, 0, 0, 0, 100, 0, 300, 4, {}, 0, 4800}},
        // Ten kills in the first 100 frames, then none until the player's health runs out: the
        // stretch to the end is the longest.
        {{"hurt to death", 400, 16, 10, 0, 0, 0, 201, 100}, {10, 0, 0, 0, 0, 0, 1000, 400, 6, {}, 1600, 6400}},
        // Every shot hits: a hundred percent.
        {{"all hits", 120, 16, 0, 1, 1, 0, 0, 0}, {0, 120, 120, 0, 1000, 100, 0, 120, 1, {}, 0, 1920}},
    };
    for (const Case& c : cases) {
        Play(c.game, &Builder);
        const RunStats& s = Builder.stats;
        const ExpectedFigures& e = c.expected;
        SCOPED_TRACE(c.game.name);
        EXPECT_EQ(s.end.kills, e.kills);
        EXPECT_EQ(s.end.shots, e.shots);
        EXPECT_EQ(s.end.hits, e.hits);
        EXPECT_EQ(s.end.walls, e.walls);
        EXPECT_EQ(AccuracyPermille(s.end), e.accuracyPermille);
        EXPECT_EQ(s.end.health, e.health);
        EXPECT_EQ(s.end.damageTenths, e.damageTenths);
        EXPECT_EQ(s.end.distance, e.distance);
        EXPECT_EQ(s.secondCount, e.seconds);
        EXPECT_EQ(std::vector<int>(s.splitMs, s.splitMs + s.splitCount), e.splits);
        EXPECT_EQ(s.quietFromMs, e.quietFrom);
        EXPECT_EQ(s.quietToMs, e.quietTo);
        EXPECT_EQ(StandingAt(s, s.end), 1000 - e.kills);
    }
}

TEST(RunStatsTest, EachSecondHoldsTheRunAsItStoodThenAndTheHurtIsPlacedWhereItHappened) {
    // 50 ms frames: 20 updates a second, a kill and a shot every update.
    Play({"fast", 100, 50, 1, 1, 2, 0, 41, 0}, &Builder);
    const RunStats& s = Builder.stats;
    ASSERT_EQ(s.secondCount, 5);
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s.seconds[k].kills, 20 * (k + 1));
        EXPECT_EQ(s.seconds[k].shots, 20 * (k + 1));
        EXPECT_EQ(s.seconds[k].hits, 10 * (k + 1));
        EXPECT_EQ(s.seconds[k].distance, 20 * (k + 1));
    }
    EXPECT_EQ(s.seconds[1].health, 100);  // hurt from update 41 on, in the third second
    EXPECT_EQ(s.seconds[2].health, 90);
    EXPECT_EQ(s.splitMs[0], 5000);
    // Walking 1 px a frame from 0 to 100, every hurt lies in the first square.
    ASSERT_EQ(s.hurtCount, 1);
    EXPECT_EQ(s.hurt[0].x, RunStatsAreaPixels / 2);
    EXPECT_EQ(s.hurt[0].damageTenths, 300);
}

TEST(RunStatsTest, FiveMinutesOfFiguresReadBackExactlyInAFewKilobytes) {
    Play({"five minutes", 18750, 16, 19, 4, 3, 5, 9000, 0}, &Builder);
    std::vector<uint8_t> bytes;
    EncodeRunStats(Builder.stats, &bytes);
    EXPECT_LE(bytes.size(), 4096u);
    char why[128] = "";
    ASSERT_TRUE(DecodeRunStats(bytes.data(), bytes.size(), &Read, why, sizeof why)) << why;
    EXPECT_EQ(memcmp(&Read, &Builder.stats, sizeof Read), 0);
    EXPECT_EQ(RunStatsJson(Read), RunStatsJson(Builder.stats));
}

TEST(RunStatsTest, DamagedBytesAreRefusedWithTheirReason) {
    Play({"short", 500, 16, 3, 2, 2, 3, 100, 0}, &Builder);
    std::vector<uint8_t> good;
    EncodeRunStats(Builder.stats, &good);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> cut(good.begin(), good.end() - 1), longer = good, magic = good, huge = good;
    longer.push_back(0);
    magic[0] = 'X';
    huge.insert(huge.begin() + 4, {0xff, 0xff, 0xff, 0xff, 0x7f});
    const Case cases[] = {
        {"empty", {}, "not a run's figures"},
        {"another magic", magic, "not a run's figures"},
        {"cut short", cut, "it ends too soon"},
        {"a byte more", longer, "bytes left over"},
        {"a number past int", huge, "out of range"},
        {"too large", std::vector<uint8_t>(RunStatsMaxBytes + 1, 0), "larger than any"},
    };
    for (const Case& c : cases) {
        char why[128] = "";
        EXPECT_FALSE(DecodeRunStats(c.bytes.data(), c.bytes.size(), &Read, why, sizeof why)) << c.name;
        EXPECT_NE(strstr(why, c.reason), nullptr) << c.name << ": " << why;
    }
    // A run time that does not match its seconds is caught by the check between sections.
    RunStats wrong = Builder.stats;
    wrong.runTimeMs += 5000;
    std::vector<uint8_t> bytes;
    EncodeRunStats(wrong, &bytes);
    char why[128] = "";
    EXPECT_FALSE(DecodeRunStats(bytes.data(), bytes.size(), &Read, why, sizeof why));
    EXPECT_NE(strstr(why, "seconds"), nullptr) << why;
}

// The words after a line's name, single-spaced: "time  00:00:20:000   +4.0" -> "00:00:20:000 +4.0".
static std::string LineOf(const std::string& text, const std::string& name) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.compare(0, name.size(), name) != 0 || line.size() <= name.size() || line[name.size()] != ' ') continue;
        std::string words;
        for (size_t i = name.size(); i < line.size(); i++)
            if (line[i] != ' ' || (!words.empty() && words.back() != ' ')) words += line[i];
        while (!words.empty() && words.back() == ' ') words.pop_back();
        return words;
    }
    return "(no line " + name + ")";
}

TEST(RunStatsTest, TheTextToldBesideAnotherRunGivesEachDifference) {
    Play({"this", 1000, 20, 4, 2, 4, 2, 0, 0}, &Builder);
    Play({"best", 1000, 16, 4, 2, 2, 2, 900, 0}, &Other);
    std::string text = RunStatsText(Builder.stats, &Other.stats, 40, 5);
    EXPECT_EQ(LineOf(text, "time"), "00:00:20:000 +4.0");
    EXPECT_EQ(LineOf(text, "hits"), "125 -125");
    EXPECT_EQ(LineOf(text, "accuracy %"), "25.0 -25.0");
    EXPECT_EQ(LineOf(text, "split 100 kills"), "00:00:08:000 +1.6");
    EXPECT_NE(text.find("kills against time"), std::string::npos) << text;
    EXPECT_EQ(SignedFigure(-34, true), "-3.4");
    EXPECT_EQ(SignedFigure(0, false), "0");
}

// ---- The seed-1 bot game on the generated media

// The figures counted afresh from the world after every update: kills by the zombies left,
// health and the way walked by the player, each second as it passes.
struct Counted {
    std::vector<int> killsEachSecond, healthEachSecond;
    double damage = 0, distance = 0;
    int kills = 0, shots = 0;
};

static Counted CountAfresh(const ReplayFile& file) {
    Counted c;
    StartPlayback(file);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    int zombiesAtStart = 0;
    float health = 0, x = 0, y = 0;
    for (uint32_t frame = 1; frame <= file.header.frameCount; frame++) {
        DecodeReplayFrame(&decoder);
        ApplyReplayInput(decoder.input);
        bool updates = OverlayOpenness == 0 && ScreenState == Playing;
        RunGameFrame(decoder.input.frameTimeMs, false);
        const Actor& p = *PlayerActor;
        if (frame == 1) zombiesAtStart = CountZombies(), health = p.health, x = p.x, y = p.y;
        if (!updates) continue;
        c.kills = zombiesAtStart - CountZombies();
        c.shots += ShotTraces.count;
        if (p.health < health) c.damage += health - p.health;
        c.distance += std::hypot((double)(p.x - x), (double)(p.y - y));
        health = p.health, x = p.x, y = p.y;
        while ((int)c.killsEachSecond.size() * 1000 + 1000 <= RunTimeMs) {
            c.killsEachSecond.push_back(c.kills);
            c.healthEachSecond.push_back((int)std::lround(health));
        }
    }
    ReplayPlayingBack = false;
    return c;
}

TEST(RunStatsBotTest, TheSeedOneGameAgreesWithTheBotsOwnCountAndOneMadeAfresh) {
    if (!EnterTempDirWithMedia() || !StartAutoplay()) GTEST_SKIP() << "the media have not been generated";
    AutoplayOptions options;
    options.seed = 1, options.draw = false, options.recordPath = "run.qreplay";
    GameSummary game = PlayGame(options);
    ASSERT_TRUE(game.won);
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    ASSERT_TRUE(LoadReplayFile("run.qreplay", &bytes, &file, line, sizeof line)) << line;
    ASSERT_TRUE(VerifyReplay(file, line, sizeof line, &Builder)) << line;
    const RunStats& s = Builder.stats;
    // The bot counts shots by their traces, hits by the zombies' health and walls by their area.
    EXPECT_EQ(s.end.shots, game.shots);
    EXPECT_EQ(s.end.hits, game.hits);
    EXPECT_EQ(s.end.walls, game.carves);
    EXPECT_EQ(s.end.kills, game.startZombies);
    EXPECT_EQ(s.zombiesAtStart, game.startZombies);
    EXPECT_EQ(s.runTimeMs, game.runTimeMs);
    EXPECT_EQ(s.outcome, ReplayWon);
    EXPECT_EQ(s.splitCount, game.startZombies / 100);
    EXPECT_EQ(s.splitMs[s.splitCount - 1], game.runTimeMs);
    Counted c = CountAfresh(file);
    EXPECT_EQ(c.shots, s.end.shots);
    ASSERT_EQ((int)c.killsEachSecond.size(), s.secondCount);
    for (int k = 0; k < s.secondCount; k++) {
        ASSERT_EQ(s.seconds[k].kills, c.killsEachSecond[k]) << "second " << k + 1;
        ASSERT_EQ(s.seconds[k].health, c.healthEachSecond[k]) << "second " << k + 1;
    }
    EXPECT_NEAR(s.end.damageTenths / 10.0, c.damage, 0.1);
    EXPECT_NEAR(s.end.distance, c.distance, 1.0);
    EXPECT_GT(s.end.distance, 0);
    // Gathering the figures changes nothing of the game: the verdict is the one without them.
    char plain[256];
    ASSERT_TRUE(VerifyReplay(file, plain, sizeof plain));
    EXPECT_STREQ(plain, line);
    std::vector<uint8_t> stored;
    EncodeRunStats(s, &stored);
    EXPECT_LE(stored.size(), 4096u) << "for " << s.runTimeMs << " ms";
    std::string output;
    ASSERT_EQ(RunBuiltTool("quorb-replay", "stats run.qreplay --json", output), 0) << output;
    EXPECT_EQ(output, RunStatsJson(s) + "\n");
    ASSERT_EQ(RunBuiltTool("quorb-replay", "stats run.qreplay --vs run.qreplay", output), 0) << output;
    EXPECT_EQ(LineOf(output, "kills"), "1000 0") << output;
    EXPECT_NE(output.find("+---"), std::string::npos) << output;
}

TEST(RunStatsBotTest, AFileThatCannotBePlayedIsToldInOneLineWithAStatusNotZero) {
    if (!EnterTempDirWithMedia()) GTEST_SKIP() << "the media have not been generated";
    WriteTextFile("junk.qreplay", "not a replay at all");
    struct Case {
        const char* args;
        const char* says;
        int status;
    };
    const Case cases[] = {
        {"stats missing.qreplay", "cannot open", 1},
        {"stats junk.qreplay", "unreadable", 1},
        {"stats junk.qreplay --json", "unreadable", 1},
        {"stats", "which file", 2},
        {"stats a.qreplay --colour", "unknown option", 2},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunBuiltTool("quorb-replay", c.args, output), c.status) << c.args;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.args << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.args << ": " << output;
    }
}
