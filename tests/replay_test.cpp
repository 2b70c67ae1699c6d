// Recorded runs verified again on the generated media: bot games that are won, lost, left
// through the overlay or paused, later games of one session, and recordings changed afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#ifdef _WIN32
#include <filesystem>
#endif
#include <string>
#include <vector>

#include "autoplay.h"
#include "frontend/run_timer.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "test_support.h"

// A fresh folder of its own, with the generated media linked in, so nothing lands beside them.
static bool StartInTempFolder() { return EnterTempDirWithMedia() && StartAutoplay(); }

// Returns the verifier's one-line verdict. The tests compare it with rfind(expected, 0) == 0,
// which is true when the line starts with the expected text, so the details after that may vary.
static std::string Verify(const std::string& path) { return VerifyReplayFile(path); }

// Fills file and returns the raw bytes, so a test can both read the fields and change or copy the
// bytes. The check is EXPECT_TRUE because gtest's fatal assertions work only in functions
// returning void. A failed load is therefore reported and the test goes on with whatever was read.
static std::vector<uint8_t> Load(const std::string& path, ReplayFile* file) {
    std::vector<uint8_t> bytes;
    char why[256];
    EXPECT_TRUE(LoadReplayFile(path.c_str(), &bytes, file, why, sizeof why)) << why;
    return bytes;
}

// A game recorded through the game's own frame step with a scripted hand at the controls.
template <class Hand>
static void RecordScriptedGame(const char* path, long frameLimit, Hand hand) {
    // The first RunGameFrame, called in the NewGame state, sets the game up and is recorded like
    // any other frame. A recording of n played frames therefore has n + 1 frames, with the set-up
    // frame as number 1.
    ScreenState = NewGame;
    BeginRecording();
    // The order within a frame matters: the input is recorded before the step that uses it, and
    // the frame time after that step.
    RecordInput();
    RunGameFrame(16, false);
    RecordFrameTime(16);
    // Stops early when the game leaves Playing by itself. The set-up frame is not counted in
    // frameLimit.
    for (long frame = 0; frame < frameLimit && ScreenState == Playing; frame++) {
        hand(frame);
        RecordInput();
        RunGameFrame(16, false);
        RecordFrameTime(16);
    }
    // The lost game below also passes through here and still has to verify as "lost", so this
    // argument must not replace an ending the game has already reached.
    FinishRecording(ReplayUnfinished);
    // A fatal failure here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(WriteFinishedReplay(path));
}

// Options for an undrawn bot game that stops after the given number of frames at the latest. Tests
// that need a pause, an early exit or a session set those fields on the result.
static AutoplayOptions BotGame(long frames, const char* record) {
    AutoplayOptions options;
    options.draw = false;
    options.frameLimit = frames;
    options.recordPath = record;
    return options;
}

// Plays a game for each outcome and compares the recording with what the bot itself reported,
// first the world hash and then the whole verdict.
TEST(ReplayRoundTripTest, BotGamesVerifyWithTheBotsOwnResult) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    struct Case {
        const char* name;
        AutoplayOptions options;
        const char* outcome;
    } cases[] = {
        {"won", BotGame(200000, "won.qreplay"), "won"},
        {"overlay opened and closed", BotGame(400, "paused.qreplay"), "unfinished"},
        {"left through the overlay", BotGame(1000, "left.qreplay"), "left"},
    };
    // Both frames lie well inside their limits, 150 of 400 and 250 of 1000. The overlay is thus
    // used during the game, and the third run ends by being left, not by reaching its limit.
    cases[1].options.pauseShotFrame = 150;
    cases[2].options.leaveFrame = 250;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSummary game = PlayGame(c.options);
        ASSERT_EQ(game.replayFault, "");
        ReplayFile file;
        std::vector<uint8_t> bytes = Load(c.options.recordPath, &file);
        ASSERT_FALSE(bytes.empty());
        // The last stored hash belongs to the end of the run, so it must equal the hash of the
        // world the bot finished in.
        EXPECT_EQ(ReplayHashAt(file, file.header.hashCount - 1), game.worldHash);
        // The kills are derived from a starting total of 1000: with 970 zombies left the verdict
        // must say "30 killed".
        std::string expected = std::string("valid: ") + c.outcome + " in " + FormatRunTime(game.runTimeMs) + ", " +
                               std::to_string(1000 - game.zombiesLeft) + " killed";
        EXPECT_EQ(Verify(c.options.recordPath).rfind(expected, 0), 0u) << Verify(c.options.recordPath);
    }
}

TEST(ReplayRoundTripTest, APlayerWhoNeverMovesLosesAndTheLossVerifies) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    srand(5);
    // The empty hand changes no input. At 16 ms a frame, 30000 frames give the zombies 480 seconds
    // to end the game.
    RecordScriptedGame("lost.qreplay", 30000, [](long) {});
    // Had the frame limit ended the loop, the state would still be Playing. MainMenu shows that
    // the game ended by itself.
    ASSERT_EQ(ScreenState, MainMenu);
    EXPECT_EQ(Verify("lost.qreplay").rfind("valid: lost in ", 0), 0u) << Verify("lost.qreplay");
}

// Later games start from what earlier ones left: the generator's position, the aim point, the
// input; the second and the fifth verify all the same.
TEST(ReplayRoundTripTest, LaterGamesOfASessionVerify) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    // The empty path is a placeholder; the loop gives each game its own file before playing.
    AutoplayOptions options = BotGame(150, "");
    options.session = true;
    for (int game = 1; game <= 5; game++) {
        options.recordPath = "game-" + std::to_string(game) + ".qreplay";
        ASSERT_EQ(PlayGame(options).replayFault, "");
    }
    for (int game : {2, 5}) {
        std::string path = "game-" + std::to_string(game) + ".qreplay";
        SCOPED_TRACE(path);
        ReplayFile file;
        std::vector<uint8_t> bytes = Load(path, &file);
        EXPECT_NE(file.header.aimX, 0.0f);  // the aim the last game left
        EXPECT_EQ(file.header.seed, 1u);    // the session's one seeding, drawn from since
        // The first game of a session would have no draws behind it; a count above zero shows that
        // the second and fifth continue the earlier games' sequence.
        EXPECT_GT(file.header.randomDraws, 0u);
        EXPECT_EQ(Verify(path).rfind("valid: unfinished", 0), 0u) << Verify(path);
    }
}

// The same recording written as version 1, which had no seeding: it verifies as before, with
// nothing to check its start against but the world itself.
TEST(ReplayRoundTripTest, VersionOneFilesStillVerify) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    ASSERT_EQ(PlayGame(BotGame(130, "bot.qreplay")).replayFault, "");
    ReplayFile file;
    std::vector<uint8_t> bytes = Load("bot.qreplay", &file);
    const std::string verdict = Verify("bot.qreplay");
    ASSERT_EQ(verdict.rfind("valid: unfinished", 0), 0u) << verdict;
    struct Case {
        const char* name;
        // Index into the header's generator words. The lowest bit of that word is flipped.
        int wordChanged;  // -1 for none
        std::string verdict;
    } cases[] = {
        {"as recorded", -1, verdict},
        {"a changed generator word", 5, "invalid: world differs at frame 60 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so a changed word does not carry over into the next one.
        ReplayHeader h = file.header;
        h.formatVersion = 1;
        // In the current format a changed word is refused before play because it does not match
        // the seeding. Version 1 has no seeding to compare, so the change is noticed at the first
        // world hash, frame 60.
        if (c.wordChanged >= 0) h.random.words[c.wordChanged] ^= 1;
        // The buffer has the version 1 size, so formatVersion must already be 1 when the header is
        // written into it.
        std::vector<uint8_t> old(ReplayVersion1HeaderBytes);
        WriteReplayHeader(h, old.data());
        // The frames, hashes and result are taken over byte for byte; only the header in front of
        // them differs.
        old.insert(old.end(), bytes.begin() + ReplayHeaderBytes, bytes.end());
        WriteTextFile("old.qreplay", std::string(old.begin(), old.end()));
        EXPECT_EQ(Verify("old.qreplay").rfind(c.verdict, 0), 0u) << Verify("old.qreplay");
    }
}

// ---- Tampering

static std::vector<ReplayInput> DecodeFrames(const ReplayFile& file) {
    // After each successful step decoder.input holds that frame's input, and the loop stores a
    // copy. It stops at the header's frame count or at the first frame that fails to decode, so a
    // short result means a failure. The caller checks the size for that reason.
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    std::vector<ReplayInput> frames;
    while (frames.size() < file.header.frameCount && DecodeReplayFrame(&decoder)) frames.push_back(decoder.input);
    return frames;
}

// The same file with other frames (and the hashes and result it had).
static void Rewrite(const std::string& path, const ReplayFile& file, const std::vector<ReplayInput>& frames,
                    const char* out) {
    // Encoded frames vary in length, so the buffer is sized for the worst case and used counts
    // what was really written.
    std::vector<uint8_t> body(frames.size() * ReplayMaxFrameBytes);
    ReplayEncoder encoder;
    StartReplayEncoder(&encoder, file.header);
    size_t used = 0;
    for (const ReplayInput& in : frames) used += EncodeReplayFrame(&encoder, in, body.data() + used);
    // Only the length of the frame data is updated. The frame and hash counts stay as they were,
    // so frames must hold as many entries as the original recording.
    ReplayHeader h = file.header;
    h.frameBytes = (uint32_t)used;
    // The file is laid out as header, frames, 8 bytes for each hash, then the result. The hashes
    // and the result lie next to each other, which lets one memcpy starting at file.hashes take
    // both.
    std::vector<uint8_t> bytes(ReplayHeaderBytes + used + 8 * h.hashCount + ReplayResultBytes);
    WriteReplayHeader(h, bytes.data());
    memcpy(bytes.data() + ReplayHeaderBytes, body.data(), used);
    memcpy(bytes.data() + ReplayHeaderBytes + used, file.hashes, 8 * h.hashCount + ReplayResultBytes);
    FILE* f = fopen(out, "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Rounds up to the next multiple of ReplayHashEvery, the first regular hash that can show a change
// made in that frame. With a hash every 60 frames, 151 gives 180 and 120 stays 120. The additional
// hash at the end of a run is not considered.
static uint32_t FirstHashFrameFrom(uint32_t frame) { return (frame + ReplayHashEvery - 1) / ReplayHashEvery * ReplayHashEvery; }

TEST(ReplayTamperTest, ChangedRecordingsAreCaughtWhereTheyGoWrong) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    ASSERT_EQ(PlayGame(BotGame(500, "bot.qreplay")).replayFault, "");
    ReplayFile file;
    std::vector<uint8_t> bytes = Load("bot.qreplay", &file);
    const std::vector<ReplayInput> frames = DecodeFrames(file);
    ASSERT_EQ(frames.size(), file.header.frameCount);

    // A movement key let go: held three frames longer.
    const int moves[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
    // Zero means "not found yet", which works because the search starts at 130.
    size_t release = 0;
    int key = 0;
    for (size_t f = 130; f < frames.size() && !release; f++) {
        for (int k : moves) {
            // The inner loop runs on after a match, so if two keys are let go in the same frame,
            // the later one in moves is used.
            if (frames[f - 1].keys[k] != Up && frames[f].keys[k] == Up) release = f, key = k;
        }
    }
    ASSERT_NE(release, 0u) << "the bot never let a movement key go";
    std::vector<ReplayInput> held = frames;
    // Index release is frame release + 1, since the list counts from 0 and frame numbers from 1.
    // The verdict is expected at the first hash from there on: release 150 is frame 151, caught at
    // 180.
    for (size_t f = release; f < release + 3; f++) held[f].keys[key] = Held;
    Rewrite("bot.qreplay", file, held, "held.qreplay");

    // The pointer moved in a frame in which the bot fires.
    size_t firing = 0;
    for (size_t f = 200; f < frames.size() && !firing; f++) {
        if (frames[f].buttons[SDL_BUTTON_LEFT] != Up) firing = f;
    }
    ASSERT_NE(firing, 0u) << "the bot never fired";
    std::vector<ReplayInput> moved = frames;
    // The effect is expected one frame after the recorded one, hence firing + 2 below. This
    // matters next to a hash: index 239 is frame 240, but the change is looked for from 241 and so
    // caught at 300.
    moved[firing].mouseX += 40;
    Rewrite("bot.qreplay", file, moved, "moved.qreplay");

    // A stretch of play squeezed into half the time.
    std::vector<ReplayInput> hurried = frames;
    // Sixty frames of 8 ms take 480 ms where 16 ms frames would take 960.
    for (size_t f = 300; f < 360; f++) hurried[f].frameTimeMs = 8;
    Rewrite("bot.qreplay", file, hurried, "hurried.qreplay");

    // Frame numbers count from 1, the set-up frame.
    struct Case {
        const char* path;
        std::string verdict;
    } cases[] = {
        {"held.qreplay", "invalid: world differs at frame " + std::to_string(FirstHashFrameFrom(release + 1)) + " "},
        {"moved.qreplay", "invalid: world differs at frame " + std::to_string(FirstHashFrameFrom(firing + 2)) + " "},
        {"hurried.qreplay", "invalid: frames "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Verify(c.path).rfind(c.verdict, 0), 0u) << Verify(c.path);
    }
    // The table checks only how this verdict begins; the reason is checked here.
    EXPECT_NE(Verify("hurried.qreplay").find("ran faster than the game's pacing allows"), std::string::npos);
}

// Ends just before the seed, because the forged seed case reports a different number from the
// others.
static const char Unseeded[] = "invalid: the random generator does not start from the game's own seeding (seed ";

// Header and result fields changed in place.
TEST(ReplayTamperTest, ClaimsThatDoNotMatchTheRunAreRefused) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    ASSERT_EQ(PlayGame(BotGame(130, "bot.qreplay")).replayFault, "");
    ASSERT_EQ(Verify("bot.qreplay").rfind("valid: unfinished", 0), 0u);
    ReplayFile file;
    const std::vector<uint8_t> good = Load("bot.qreplay", &file);
    struct Case {
        const char* name;
        // Offset of the one byte to replace. Those in the result and the last hash count from the
        // end of the file, as the length of the frame data varies. The draws field starts at 216
        // with its lowest byte, so a 2 in its fifth byte, 220, means 2 * 2^32 = 8589934592 draws.
        size_t at;
        uint8_t value;
        // The end hash case names frame 131: 130 played frames plus the set-up frame.
        const char* verdict;
    } cases[] = {
        {"another map", 24, (uint8_t)(good[24] ^ 1), "invalid: recorded on another map (hash "},
        {"another game version", 8, '9', "invalid: recorded with game version 9.0, this is 1.0"},
        {"a longer run time", good.size() - 8, (uint8_t)(good[good.size() - 8] + 1), "invalid: recorded as unfinished in"},
        {"more killed", good.size() - 4, (uint8_t)(good[good.size() - 4] + 1), "invalid: recorded as unfinished in"},
        {"another end hash", good.size() - ReplayResultBytes - 8, (uint8_t)(good[good.size() - ReplayResultBytes - 8] ^ 1),
         "invalid: world differs at frame 131 "},
        {"a hash on the way", ReplayHeaderBytes + file.header.frameBytes, (uint8_t)(good[ReplayHeaderBytes + file.header.frameBytes] ^ 1),
         "invalid: world differs at frame 60 "},
        {"a forged generator word", 40, (uint8_t)(good[40] ^ 1), Unseeded},
        {"a forged seed", 212, (uint8_t)(good[212] ^ 2), Unseeded},  // not ^ 1: seeds 0 and 1 start alike
        {"forged draws", 216, (uint8_t)(good[216] + 1), Unseeded},
        {"draws past what is followed", 220, 2, "invalid: 8589934592 random draws since seeding, more than any run makes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from the good bytes leaves one difference per case, so the verdict can
        // only come from that byte.
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        FILE* f = fopen("changed.qreplay", "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing writes out what is still buffered; the verifier then opens the file by name.
        fclose(f);
        EXPECT_EQ(Verify("changed.qreplay").rfind(c.verdict, 0), 0u) << Verify("changed.qreplay");
    }
}

// The command-line tool: one line, status 0 only for a valid run, 1 for any other verdict,
// 2 for a wrong command line; info shows the header and the result without playing.
TEST(ReplayToolTest, VerdictsAndStatuses) {
    if (!StartInTempFolder()) GTEST_SKIP() << "the media have not been generated";
    if (BuildDir().empty()) GTEST_SKIP() << "no build folder";
    ASSERT_EQ(PlayGame(BotGame(100, "bot.qreplay")).replayFault, "");
    std::string bytes = ReadFileBytes("bot.qreplay");
    WriteTextFile("cut.qreplay", bytes.substr(0, 250));
    std::string other = bytes;
    // Byte 24 belongs to the map hash, as in the table of changed claims above.
    other[24] ^= 1;
    WriteTextFile("other.qreplay", other);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The absolute folder is used both for the cd in the command and for the file arguments.
    std::string folder = here;
    struct Case {
        std::string args;
        int status;
        // The expected run time follows from the frame count: 100 frames of 16 ms are 1600 ms,
        // shown as 00:00:01:600. The set-up frame adds nothing.
        const char* output;  // the start of the output
    } cases[] = {
        {"verify " + folder + "/bot.qreplay", 0, "valid: unfinished in 00:00:01:600, "},
        {"verify " + folder + "/cut.qreplay", 1, "unreadable: truncated at byte 250\n"},
        {"verify " + folder + "/other.qreplay", 1, "invalid: recorded on another map (hash "},
        {"verify " + folder + "/missing.qreplay", 1, "unreadable: cannot open "},
        {"info " + folder + "/bot.qreplay", 0, "format        2\ngame version  1.0\n"},
        {"verify", 2, "usage: quorb-replay verify FILE | info FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string output;
        // The tool reads Media/ from the folder it runs in.
        int status = RunCommand("cd '" + folder + "' && '" + BuildDir() + "/quorb-replay' " + c.args, output);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
    }
    std::string info;
    RunCommand("cd '" + folder + "' && '" + BuildDir() + "/quorb-replay' info bot.qreplay", info);
    EXPECT_NE(info.find("result        unfinished in 00:00:01:600, "), std::string::npos) << info;
    // This is the first game after seeding, so no draws come before it.
    EXPECT_NE(info.find("seed          1, 0 random draws since\n"), std::string::npos) << info;
}
