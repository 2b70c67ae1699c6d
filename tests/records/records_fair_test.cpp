// The fair board's pieces without a server: the input measures against the bot's runs, input
// shaped like a person's and the edges of their limits; every moderator's action on both
// databases, with its audit row and the boards it changes; two moderators at once; bans; the
// measuring of an older database's runs; and `quorb-records admin` as a moderator types it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "admin.h"
#include "measures.h"
#include "players.h"
#include "records_test_support.h"
#include "storage.h"

// ---- Input, made frame by frame

// A deterministic generator for the synthetic player's hands.
struct Lcg {
    // The whole state of the generator: the same seed gives the same play, so a failure can be
    // repeated.
    unsigned state;
    // Gives a number from 0 up to but not including 1. The multiplication wraps, as unsigned
    // arithmetic may, and the shift drops the lowest 8 bits, which are the least random in such a
    // generator. The 24 bits left are divided by 2^24: state 0 becomes 12345, then 48, then about
    // 0.000003.
    double Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 8) / 16777216.0;
    }
};

// Clearing the struct leaves every key and button up; callers then change what they need from
// frame to frame.
static ReplayInput Idle(int x, int y) {
    ReplayInput in;
    memset(&in, 0, sizeof in);
    in.mouseX = x, in.mouseY = y, in.frameTimeMs = 16;
    return in;
}

// The frames as a whole replay file's bytes (its hashes and result are not read here).
static std::string FileOf(const std::vector<ReplayInput>& frames) {
    // Builds the file in the order its parts become known: starting values, encoded frames, then
    // the counts in the header. The header therefore comes first in the file but is written last.
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.formatVersion = ReplayFormatVersion;
    strcpy(h.gameVersion, "test");
    h.random.front = 3;
    // The header starts the pointer where the first frame has it, so that frame holds no movement
    // from the start. An empty list starts at 0.
    h.mouseX = frames.empty() ? 0 : frames[0].mouseX;
    h.mouseY = frames.empty() ? 0 : frames[0].mouseY;
    h.frameTimeMs = 16;
    ReplayEncoder encoder;
    // The encoder is started from the header, so the pointer and frame time must be set before
    // this call.
    StartReplayEncoder(&encoder, h);
    std::string body;
    uint8_t frame[ReplayMaxFrameBytes];
    // A frame's encoded length varies, so just the bytes the encoder reports are appended from the
    // buffer.
    for (const ReplayInput& in : frames) body.append((const char*)frame, EncodeReplayFrame(&encoder, in, frame));
    h.frameCount = (uint32_t)frames.size();
    h.frameBytes = (uint32_t)body.size();
    h.hashCount = ReplayHashCountFor(h.frameCount);
    std::string bytes(ReplayHeaderBytes, '\0');
    WriteReplayHeader(h, (uint8_t*)&bytes[0]);
    // The hashes, 8 bytes each, and the result are filled with zeros. They have to be there for
    // the file to have the length its header promises.
    return bytes + body + std::string(8 * h.hashCount + ReplayResultBytes, '\0');
}

// Takes a file's bytes and not frames, so recorded fixtures and synthetic input go through the
// same parser before they are measured.
static InputMeasures Measured(const std::string& bytes) {
    ReplayFile file;
    char why[160];
    InputMeasures m = {};
    EXPECT_TRUE(ParseReplay((const uint8_t*)bytes.data(), bytes.size(), &file, why, sizeof why)) << why;
    EXPECT_TRUE(MeasureReplayInput(file, &m));
    return m;
}

// Five minutes of a person's play: movement keys held for a fifth of a second to two seconds,
// the fire button in bursts, and the pointer carried from place to place on a smooth speed
// curve (slow, fast, slow) over 6 to 25 frames, with a pixel of tremor, and resting between.
static std::vector<ReplayInput> PersonLike(unsigned seed, int frames = 18750) {
    // Three countdowns run side by side, for the movement keys, the fire button and the pointer,
    // so their changes fall independently. The default of 18750 frames at 16 or 17 ms comes to
    // about 309 seconds.
    Lcg r = {seed};
    std::vector<ReplayInput> out;
    ReplayInput in = Idle(320, 240);
    double x = 320, y = 240;
    int keyLeft = 0, fireLeft = 0, moveFrame = 0, moveFrames = 0, restLeft = 0;
    double fromX = x, fromY = y, toX = x, toY = y;
    const int keys[4] = {'w', 'a', 's', 'd'};
    while ((int)out.size() < frames) {
        // The countdown starts at 0, so the first frame already picks keys. A choice lasts 12 to
        // 121 frames, which at 16.5 ms is 0.2 to 2 seconds.
        if (--keyLeft <= 0) {
            for (int k : keys) in.keys[k] = 0;
            in.keys[keys[(int)(r.Next() * 4)]] = 1;
            // The second key may turn out to be the first again, and then a single key is held.
            if (r.Next() < 0.3) in.keys[keys[(int)(r.Next() * 4)]] = 1;
            keyLeft = 12 + (int)(r.Next() * 110);
        }
        // The button changes over every 18 to 117 frames, about 0.3 to 1.9 seconds.
        if (--fireLeft <= 0) {
            in.buttons[1] = in.buttons[1] ? 0 : 1;
            fireLeft = 18 + (int)(r.Next() * 100);
        }
        // The order of the two conditions matters: the rest is counted down only once the movement
        // has ended. With both at 0 the first movement starts in the first frame.
        if (moveFrame >= moveFrames && --restLeft <= 0) {
            fromX = x, fromY = y;
            // Any direction, over 30 to 300 pixels. The target is then kept at least 10 pixels
            // inside a 640 by 480 picture, so a movement near the edge can be shorter than the
            // distance drawn.
            double angle = r.Next() * 6.283, distance = 30 + r.Next() * 270;
            toX = std::fmin(630, std::fmax(10, x + std::cos(angle) * distance));
            toY = std::fmin(470, std::fmax(10, y + std::sin(angle) * distance));
            moveFrames = 6 + (int)(r.Next() * 20), moveFrame = 0;
            restLeft = 4 + (int)(r.Next() * 40);
        }
        if (moveFrame < moveFrames) {
            // The share of the way done: 0 at the start, 0.5 half way through and 1 on the last
            // frame. A tenth of the way in time is under 1% of the way in distance, which gives
            // the slow start, and the end mirrors it.
            double t = (double)++moveFrame / moveFrames, s = t * t * t * (10 - 15 * t + 6 * t * t);  // minimum jerk
            // The tremor is added to the place on the curve, not to the last position, so it stays
            // within a pixel and never adds up.
            x = fromX + (toX - fromX) * s + (r.Next() - 0.5) * 2;
            y = fromY + (toY - fromY) * s + (r.Next() - 0.5) * 2;
        }
        // The position is kept with its fraction and rounded for the frame alone, so slow
        // movements are not lost to rounding.
        in.mouseX = (int)std::lround(x), in.mouseY = (int)std::lround(y);
        // An even mix of 16 and 17 ms averages 16.5, close to 60 frames a second.
        in.frameTimeMs = r.Next() < 0.5 ? 16 : 17;
        out.push_back(in);
    }
    return out;
}

// A key tapped `perSecond` times a second (down and up counted apart) for `seconds`.
static std::vector<ReplayInput> Tapping(double changesPerSecond, double seconds) {
    std::vector<ReplayInput> out;
    ReplayInput in = Idle(100, 100);
    // Carries the fraction of a change over to the next frame: 36 changes a second are 0.576 a
    // frame, so some frames get one and others none, and the rate still comes out right.
    double due = 0;
    // Frames are 16 ms, so 10 seconds are 625 frames.
    for (int frame = 0; frame * 16 < seconds * 1000; frame++) {
        due += changesPerSecond * 0.016;
        int k = 0;
        // At 100 changes a second a frame is due 1.6, so some frames hold two. They go to
        // different keys, because changing one key twice in a frame would leave it as it was and
        // count for nothing.
        for (; due >= 1; due -= 1, k++) in.keys['a' + k % 4] = in.keys['a' + k % 4] ? 0 : 1;
        out.push_back(in);
    }
    return out;
}

// A pointer resting, then jumping 100 px in one frame, `perMinute` times a minute; or, with
// `overFrames` above 1, carried the same way over that many frames.
static std::vector<ReplayInput> Jumping(double perMinute, double seconds, int overFrames = 1) {
    std::vector<ReplayInput> out;
    ReplayInput in = Idle(200, 200);
    // 50 jumps a minute are one every 75 frames. For 80 the division gives 46.875, cut to 46, so
    // the true rate is slightly higher, about 81.5.
    int every = (int)(60000 / perMinute / 16), direction = 1;
    for (int frame = 0; frame * 16 < seconds * 1000; frame++) {
        int into = frame % every;
        // Over six frames each step is 100 / 6 = 16 pixels in whole numbers, 96 in all: nearly the
        // same travel without the sudden jump.
        if (into < overFrames) in.mouseX += direction * 100 / overFrames;
        // Turning round after each jump keeps the pointer between two places instead of letting it
        // run off.
        if (into == overFrames - 1) direction = -direction;
        out.push_back(in);
    }
    return out;
}

TEST(FairMeasuresTest, TheBotsUnmarkedRunsAreHeldAndAPersonsPlayIsNot) {
    for (int seed = 1; seed <= 5; seed++) {
        std::string bytes = Fixture("unmarked-" + std::to_string(seed));
        // A missing fixture fails the test but the remaining seeds are still measured.
        if (bytes.empty()) {
            ADD_FAILURE() << "no fixture unmarked-" << seed << " (run the suite with tests/records/run)";
            continue;
        }
        InputMeasures m = Measured(bytes);
        std::string reason;
        // HeldByMeasure gives the number of the measure that holds the run, or -1 when it passes.
        EXPECT_GE(HeldByMeasure(m, &reason), 0) << "seed " << seed << ": " << m.value[0] << ", " << m.value[1];
        // Each measure alone would hold the bot: neither limit is a near thing.
        for (int i = 0; i < FairMeasureCount; i++) EXPECT_GT(m.value[i], 2 * FairLimits[i].limit) << "seed " << seed << " " << FairLimits[i].name;
    }
    for (unsigned seed : {1u, 7u, 1234u}) {
        InputMeasures m = Measured(FileOf(PersonLike(seed)));
        std::string reason;
        EXPECT_EQ(HeldByMeasure(m, &reason), -1) << reason;
        // Input with no key changes would pass too, so this shows that the player was measured at
        // work.
        EXPECT_GT(m.value[MeasureInputChanges], 1) << "the synthetic player did press keys";
        // 18750 frames of at least 16 ms are 300000 ms or more; a much smaller figure would mean
        // that frames were lost on the way.
        EXPECT_GT(m.playedMs, 290000);
    }
}

TEST(FairMeasuresTest, TheLimitsAndWhatTheyDoNotCount) {
    // The cases stand on both sides of each limit, and on both sides of the shortest run or window
    // that counts. Heavy input for 4.5 seconds passes while less than half that rate is held over
    // 10, and 80 jumps a minute pass in 50 seconds but not in 120.
    struct Case {
        const char* name;
        std::vector<ReplayInput> frames;
        // The number of the measure expected to hold the run, so a run held for the wrong reason
        // fails as well.
        int heldBy;  // -1: passes
    } cases[] = {
        {"a fast burst of 36 changes a second for 10 s passes", Tapping(36, 10), -1},
        {"46 changes a second for 10 s is held", Tapping(46, 10), MeasureInputChanges},
        {"100 a second for 4.5 s: shorter than the window, not counted", Tapping(100, 4.5), -1},
        {"50 one-frame jumps a minute pass", Jumping(50, 120), -1},
        {"80 one-frame jumps a minute are held", Jumping(80, 120), MeasurePointerSnaps},
        {"80 a minute in a run under a minute are not counted", Jumping(80, 50), -1},
        {"the same jumps carried over six frames are a hand's", Jumping(80, 120, 6), -1},
        {"one frame", std::vector<ReplayInput>(1, Idle(0, 0)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputMeasures m = Measured(FileOf(c.frames));
        std::string reason;
        int held = HeldByMeasure(m, &reason);
        EXPECT_EQ(held, c.heldBy) << m.value[0] << ", " << m.value[1];
        // The reason is filled in exactly when the run is held.
        EXPECT_EQ(reason.empty(), held < 0);
        if (held >= 0) {
            EXPECT_EQ(reason.compare(0, 17, "Held for review: "), 0) << reason;
        }
    }
}

// ---- Moderation on the database

class ModerationTest : public StorageTestBase {
protected:
    // Also called in the middle of a test that wants an empty database for each case, so the file
    // counter starts again with it.
    void TearDown() override {
        StorageTestBase::TearDown();
        files = 0;
    }

    // A verified run of a name with the standing asked for ("ranked", "held", "bot", or "" for a
    // lost run), accepted on the given day; its number.
    long long Run(const std::string& name, int timeMs, const std::string& standing, const std::string& day = "2026-12-13") {
        // The record starts with id 0, which is what the new run carries for a name not seen
        // before; a known name's run goes to its existing player.
        PlayerRecord player = {0, "", "", false, ""};
        FindPlayer(storage, PlayerNameKey(name), &player);
        // The counter makes each file's bytes, and so its SHA-256, different; otherwise a player's
        // second run would be taken for the first. It also makes each run later than the one
        // before.
        std::string file = name + std::to_string(++files);
        NewRun run = {player.id, name, PlayerNameKey(name), "hash", Sha256Hex(file.data(), file.size()), file, 100,
                      1797120000000LL + files, day, day.substr(0, 7), ""};
        long long runId = 0;
        std::string why;
        EXPECT_EQ(AddRun(storage, run, &runId, &why), AddStored) << why;
        RunClaim claim;
        // Claims whatever run is waiting. Since a run is finished before this function returns,
        // the one just added is the only one in the queue.
        EXPECT_EQ(ClaimRun(storage, 1000, 60000, "t", &claim), 1);
        // The standing is not set directly but follows from the verdict: outcome 2 is a loss and
        // gets none, the bot's mark gives "bot", a reason gives "held", and a win with neither is
        // "ranked".
        RunVerdict verdict = {"valid", "valid: test", standing.empty() ? 2 : 1, timeMs, 100, 5, standing == "bot",
                              standing == "held" ? "Held for review: a test." : ""};
        EXPECT_EQ(FinishRun(storage, claim, verdict, &why), 1) << why;
        return claim.runId;
    }

    // With an expected standing the action applies only if the run still has it; left empty, the
    // run's present standing decides alone.
    ModerationOutcome Act(const std::string& verb, long long runId, const std::string& reason = "",
                          const std::string& expected = "") {
        ModerationOutcome outcome;
        Moderate(storage, ModerationAction{verb, runId, "", "mod", reason, expected, 1797200000000LL}, &outcome);
        return outcome;
    }

    // For actions on a player: the run number is 0 and the name is the target.
    ModerationOutcome ActOnName(const std::string& verb, const std::string& name, const std::string& reason = "") {
        ModerationOutcome outcome;
        Moderate(storage, ModerationAction{verb, 0, name, "mod", reason, "", 1797200000000LL}, &outcome);
        return outcome;
    }

    // A board as "name time" words, best first, with the ranks checked to count 1, 2, 3...
    std::string Board(const std::string& board = "all", const std::string& period = "all") {
        // Turning the rows into one string lets a test compare names, times and order at once, as
        // in "bob:280000 cy:290000". An empty board is "".
        std::vector<BoardRow> rows;
        EXPECT_TRUE(ReadBoard(storage, board, period, 0, 100, &rows));
        std::string text;
        for (size_t i = 0; i < rows.size(); i++) {
            EXPECT_EQ(rows[i].rank, (long long)i + 1) << board << "/" << period;
            text += (text.empty() ? "" : " ") + rows[i].name + ":" + std::to_string(rows[i].timeMs);
        }
        return text;
    }

    // Gives "ranked" alone, or the standing with its reason, as in "hidden (spam)"; a lost run
    // gives an empty string.
    std::string StandingOfRun(long long runId) {
        RunRecord run;
        EXPECT_EQ(FindRun(storage, runId, &run), 1);
        return run.standing + (run.reason.empty() ? "" : " (" + run.reason + ")");
    }

    // The newest action comes first, so log[0] is the latest and log.back() the oldest.
    std::vector<AuditRow> Log() {
        std::vector<AuditRow> rows;
        EXPECT_TRUE(ReadAudit(storage, 100, &rows));
        return rows;
    }

    // The number of runs made so far on this database.
    int files = 0;
};

// A case makes one run, brings it to its starting standing, tries one action, and then checks the
// run, both boards and the trail together, so a change to one without the others is caught.
TEST_P(ModerationTest, EachActionTakesARunOnlyFromTheStandingsItMayAndLeavesOneAuditRow) {
    struct Case {
        const char* name;
        const char* standing;  // the run's after verifying
        const char* first;     // an action before the one under test, or null
        const char* verb;
        const char* reason;
        ModerationStatus status;
        const char* after;       // the run's standing and reason then
        const char* allBoard;    // the all-time board then
        const char* botsBoard;
    } cases[] = {
        {"approve a held run", "held", nullptr, "approve", "", ModerationDone, "ranked", "p:1000", ""},
        {"approve a ranked run", "ranked", nullptr, "approve", "", ModerationRefused, "ranked", "p:1000", ""},
        {"approve a bot's run", "bot", nullptr, "approve", "", ModerationRefused, "bot", "", "p:1000"},
        {"reject a held run", "held", nullptr, "reject", "watched: a bot", ModerationDone, "rejected (watched: a bot)", "", ""},
        {"reject a ranked run", "ranked", nullptr, "reject", "<b>bad</b>", ModerationDone, "rejected (<b>bad</b>)", "", ""},
        {"hide a bot's run", "bot", nullptr, "hide", "spam name", ModerationDone, "hidden (spam name)", "", ""},
        {"hide a held run", "held", nullptr, "hide", "spam", ModerationDone, "hidden (spam)", "", ""},
        {"restore a hidden ranked run", "ranked", "hide", "restore", "", ModerationDone, "ranked", "p:1000", ""},
        {"restore a rejected held run: held again, with its measure", "held", "reject", "restore", "",
         ModerationDone, "held (Held for review: a test.)", "", ""},
        {"approve a rejected run", "held", "reject", "approve", "", ModerationDone, "ranked", "p:1000", ""},
        {"restore a ranked run", "ranked", nullptr, "restore", "", ModerationRefused, "ranked", "p:1000", ""},
        {"a lost run has no standing", "", nullptr, "approve", "", ModerationRefused, "", "", ""},
    };
    EXPECT_EQ(Act("approve", 999999).status, ModerationUnknown);
    // The database is still empty here, so run 1 does not exist either: an unknown verb is refused
    // before the run is looked for.
    EXPECT_EQ(Act("frobnicate", 1).status, ModerationRefused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case an empty database. The framework's own TearDown then closes the one
        // opened for the last case.
        TearDown();
        SetUp();
        long long runId = Run("p", 1000, c.standing);
        if (c.first) {
            ASSERT_EQ(Act(c.first, runId, "first").status, ModerationDone);
        }
        // Taken after the preparing action, which leaves a row of its own, so the count below
        // covers only the action under test.
        size_t logged = Log().size();
        std::string before = StandingOfRun(runId);
        ModerationOutcome outcome = Act(c.verb, runId, c.reason);
        EXPECT_EQ(outcome.status, c.status) << outcome.message;
        EXPECT_EQ(StandingOfRun(runId), c.after);
        EXPECT_EQ(Board(), c.allBoard);
        EXPECT_EQ(Board("bots"), c.botsBoard);
        std::vector<AuditRow> log = Log();
        // A refused action must leave no row: the trail holds what was done, not what was tried.
        ASSERT_EQ(log.size(), logged + (c.status == ModerationDone ? 1 : 0));
        if (c.status == ModerationDone) {
            EXPECT_EQ(log[0].action, c.verb);
            EXPECT_EQ(log[0].actor, "mod");
            EXPECT_EQ(log[0].target, "run " + std::to_string(runId));
            EXPECT_EQ(log[0].reason, c.reason);
            // The trail keeps the bare standing, while StandingOfRun adds the reason after a
            // space. Cutting at the first space turns "held (Held for review: a test.)" into
            // "held"; without a space the whole word stays.
            EXPECT_EQ(log[0].before, before.substr(0, before.find(' ')));
            EXPECT_EQ(log[0].after, std::string(c.after).substr(0, std::string(c.after).find(' ')));
            EXPECT_EQ(log[0].atMs, 1797200000000LL);
        }
    }
}

// A player's row is their best ranked run on every period: a faster run held or rejected never
// hides a slower ranked one, and the rows below close up or make room.
TEST_P(ModerationTest, APlayersRowIsTheirBestRankedRun) {
    long long slow = Run("ada", 300000, "ranked", "2026-12-13");
    Run("bob", 280000, "ranked", "2026-12-13");
    long long fast = Run("ada", 250000, "held", "2026-12-14");
    Run("cy", 290000, "ranked", "2026-12-14");
    // Ada's held 250000 is faster than every run here, yet her row shows the slower ranked one.
    EXPECT_EQ(Board(), "bob:280000 cy:290000 ada:300000");
    ASSERT_EQ(Act("approve", fast).status, ModerationDone);
    EXPECT_EQ(Board(), "ada:250000 bob:280000 cy:290000");
    EXPECT_EQ(Board("month", "2026-12"), "ada:250000 bob:280000 cy:290000");
    // The approved run belongs to the following day, so this day's board still shows ada's 300000.
    EXPECT_EQ(Board("day", "2026-12-13"), "bob:280000 ada:300000");
    EXPECT_EQ(Board("day", "2026-12-14"), "ada:250000 cy:290000");
    ASSERT_EQ(Act("reject", fast, "not a person's play").status, ModerationDone);
    // Rejecting the fast run must bring the slower one back, so the row is worked out anew from
    // the runs left and not simply removed.
    EXPECT_EQ(Board(), "bob:280000 cy:290000 ada:300000");
    EXPECT_EQ(Board("day", "2026-12-14"), "cy:290000");
    ASSERT_EQ(Act("hide", slow, "rude name").status, ModerationDone);
    EXPECT_EQ(Board(), "bob:280000 cy:290000");
    EXPECT_EQ(Board("month", "2026-12"), "bob:280000 cy:290000");
    long long rank = 0;
    RunRecord run;
    ASSERT_EQ(FindRun(storage, slow, &run), 1);
    // A hidden run has no rank; 0 means none was found.
    EXPECT_EQ(RunRank(storage, run, &rank), 0);
}

// Two moderators deciding one held run at once: exactly one decision lands, the other is told,
// and the trail holds the one that landed.
TEST_P(ModerationTest, OfTwoModeratorsOnOneRunOneWins) {
    long long runId = Run("ada", 300000, "held");
    // The run is held, not ranked as this moderator believed, so the action reports a change and
    // does nothing. The single audit row expected in the first round below confirms it.
    ModerationOutcome stale = Act("reject", runId, "too late", "ranked");
    EXPECT_EQ(stale.status, ModerationChanged) << stale.message;
    for (int round = 0; round < 4; round++) {
        Storage* other = nullptr;
        std::string why;
        // A second storage on the same database stands for the other moderator, so the two
        // decisions meet in the database and not in one shared object.
        ASSERT_TRUE(OpenStorage(url, 2, true, &other, &why)) << why;
        ModerationOutcome a, b;
        // Both threads expect "held". Whichever lands first changes the standing, so the other's
        // expectation no longer fits.
        std::thread first([&] { Moderate(storage, ModerationAction{"approve", runId, "", "ann", "", "held", 1}, &a); });
        std::thread second([&] { Moderate(other, ModerationAction{"reject", runId, "", "ben", "bot", "held", 2}, &b); });
        first.join(), second.join();
        CloseStorage(other);
        // Adds the two comparisons: 0 would mean that both lost, 2 that one decision overwrote the
        // other.
        ASSERT_EQ((a.status == ModerationDone) + (b.status == ModerationDone), 1) << a.message << " / " << b.message;
        ModerationOutcome& lost = a.status == ModerationDone ? b : a;
        EXPECT_EQ(lost.status, ModerationChanged) << lost.message;
        std::vector<AuditRow> log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].actor, a.status == ModerationDone ? "ann" : "ben");
        // The first six characters tell the two apart: "ranked", or "reject" from "rejected
        // (bot)".
        EXPECT_EQ(StandingOfRun(runId).substr(0, 6), a.status == ModerationDone ? "ranked" : "reject");
        // Back to held for the next round, outside the trail's count.
        ASSERT_TRUE(ExecSql(url, "UPDATE runs SET standing = 'held' WHERE id = " + std::to_string(runId)));
        ASSERT_TRUE(RecomputePlayerBoards(storage, 1, &why)) << why;
        ASSERT_TRUE(ExecSql(url, "DELETE FROM audit"));
    }
}

TEST_P(ModerationTest, ABanTakesEveryRunOfTheNameOffTheBoardsUntilUnbanned) {
    Run("ada", 300000, "ranked");
    Run("ada", 200000, "bot");
    Run("bob", 280000, "ranked");
    // The ban is asked for as "ADA" and must find the player stored as "ada".
    ModerationOutcome banned = ActOnName("ban", "ADA", "botting");
    ASSERT_EQ(banned.status, ModerationDone) << banned.message;
    EXPECT_EQ(banned.before + ">" + banned.after, "allowed>banned");
    EXPECT_EQ(Board(), "bob:280000");
    EXPECT_EQ(Board("bots"), "");
    PlayerRecord ada;
    ASSERT_EQ(FindPlayer(storage, "ada", &ada), 1);
    EXPECT_TRUE(ada.banned);
    EXPECT_EQ(ada.banReason, "botting");
    // A run verified while the name is banned stays off the boards too.
    Run("ada", 250000, "ranked");
    EXPECT_EQ(Board(), "bob:280000");
    EXPECT_EQ(ActOnName("ban", "ada", "again").status, ModerationRefused);
    EXPECT_EQ(ActOnName("ban", "nobody", "x").status, ModerationUnknown);
    std::vector<BanRecord> bans;
    ASSERT_TRUE(ListBans(storage, &bans));
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].name, "ada");
    ASSERT_EQ(ActOnName("unban", "ada").status, ModerationDone);
    // Ada returns with 250000, the run verified during the ban, which beats her earlier 300000. A
    // ban therefore hides runs without changing their standings.
    EXPECT_EQ(Board(), "ada:250000 bob:280000");
    EXPECT_EQ(Board("bots"), "ada:200000");
    EXPECT_EQ(ActOnName("unban", "ada").status, ModerationRefused);
    std::vector<AuditRow> log = Log();
    // Four actions on ada's name and one on nobody's, but two rows: the refused and the unknown
    // ones left none.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].target, "name ada");
    EXPECT_EQ(log[1].reason, "botting");
    EXPECT_EQ(log[0].action, "unban");
}

TEST_P(ModerationTest, ListsFilterByStandingAndName) {
    Run("ada", 300000, "ranked");
    long long held = Run("ada", 200000, "held");
    Run("bob", 280000, "held");
    Run("bob", 290000, "");
    std::vector<RunRecord> runs;
    // The filter is standing, name and greatest number of rows; an empty string leaves that part
    // out.
    ASSERT_TRUE(ListRuns(storage, RunFilter{"held", "", 50}, &runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].name, "bob");  // newest first
    ASSERT_TRUE(ListRuns(storage, RunFilter{"held", "ADA", 50}, &runs));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, held);
    EXPECT_EQ(runs[0].reason, "Held for review: a test.");
    // Three runs would match, so two shows that the limit was applied.
    ASSERT_TRUE(ListRuns(storage, RunFilter{"", "", 2}, &runs));
    EXPECT_EQ(runs.size(), 2u);
    ASSERT_TRUE(ListRuns(storage, RunFilter{"", "", 50}, &runs));
    EXPECT_EQ(runs.size(), 3u) << "the lost run has no standing";
}

// A database from before the standings: its valid won runs stay ranked until measured once, and
// a measure that holds one takes it off the boards, unless a moderator decided first.
TEST_P(ModerationTest, AnOlderDatabasesRunsAreMeasuredOnce) {
    long long a = Run("ada", 300000, "ranked"), b = Run("bob", 280000, "ranked"), c = Run("cy", 290000, "ranked");
    // A due time of 0 makes the runs wait for measuring, as they do after the upgrade tested
    // below.
    ASSERT_TRUE(ExecSql(url, "UPDATE runs SET measure_due_ms = 0"));
    // Hidden before it is measured, to show that a later measure does not undo a moderator's
    // decision.
    ASSERT_EQ(Act("hide", c, "rude").status, ModerationDone);
    RunVerdict person = {"valid", "valid: test", 1, 300000, 100, 5, false, ""};
    RunVerdict machine = {"valid", "valid: test", 1, 280000, 100, 5, false, "Held for review: a test."};
    std::vector<long long> claimed;
    for (int i = 0; i < 3; i++) {
        long long runId = 0, lease = 0;
        int frames = 0;
        std::string bytes, why;
        ASSERT_EQ(ClaimMeasure(storage, 5000, 60000, &runId, &lease, &frames, &bytes), 1);
        EXPECT_EQ(frames, 100);
        EXPECT_FALSE(bytes.empty());
        claimed.push_back(runId);
        // The verdict that would hold a run goes to b and c alike. It moves b from ranked to held,
        // but c stays hidden with the moderator's reason.
        EXPECT_EQ(FinishMeasure(storage, runId, lease, runId == b || runId == c ? machine : person, &why), 1) << why;
        // A finished measure gives up its claim, so reporting the same one again changes nothing
        // and returns 0.
        EXPECT_EQ(FinishMeasure(storage, runId, lease, person, &why), 0) << "measured twice";
    }
    // Runs are handed out in the order they were accepted.
    EXPECT_EQ(claimed, (std::vector<long long>{a, b, c}));
    long long runId = 0, lease = 0;
    int frames = 0;
    std::string bytes;
    // The third claim took the last run due, so now there is nothing to measure.
    EXPECT_EQ(ClaimMeasure(storage, 5000, 60000, &runId, &lease, &frames, &bytes), 0);
    EXPECT_EQ(StandingOfRun(a), "ranked");
    EXPECT_EQ(StandingOfRun(b), "held (Held for review: a test.)");
    EXPECT_EQ(StandingOfRun(c), "hidden (rude)");
    EXPECT_EQ(Board(), "ada:300000");
}

// The schema step itself, on a database as the server before the standings left it: every valid
// won run becomes ranked and due to be measured, the boards stay as they were, and the other
// runs have no standing.
TEST_P(ModerationTest, AnOlderDatabaseIsUpgradedInPlace) {
    long long won = Run("ada", 300000, "ranked"), lost = Run("bob", 280000, "");
    // The database is closed before its tables are changed, and the pointer cleared until
    // OpenStorage sets it again.
    CloseStorage(storage);
    storage = nullptr;
    // The later steps undone first: the runs' figures.
    ASSERT_TRUE(ExecSql(url, "DROP TABLE run_stats_due; DROP TABLE run_stats; DROP INDEX runs_by_standing_time;"
                             " DELETE FROM migrations WHERE number > 3;"));
    // The indexes go before the columns, because SQLite refuses to drop a column that an index
    // uses.
    ASSERT_TRUE(ExecSql(url, "DROP INDEX runs_by_standing; DROP INDEX runs_by_player; DROP INDEX runs_to_measure;"
                             "ALTER TABLE runs DROP COLUMN standing; ALTER TABLE runs DROP COLUMN reason;"
                             "ALTER TABLE runs DROP COLUMN hold_reason; ALTER TABLE runs DROP COLUMN standing_before;"
                             "ALTER TABLE runs DROP COLUMN measure_due_ms; ALTER TABLE players DROP COLUMN ban_reason;"
                             "DROP TABLE audit; DELETE FROM migrations WHERE number = 3;"));
    std::string why;
    // Opening the storage is what upgrades it; the checks below see the result with no further
    // call.
    ASSERT_TRUE(OpenStorage(url, 2, true, &storage, &why)) << why;
    EXPECT_EQ(StandingOfRun(won), "ranked");
    EXPECT_EQ(StandingOfRun(lost), "");
    EXPECT_EQ(Board(), "ada:300000");
    long long runId = 0, lease = 0;
    int frames = 0;
    std::string bytes;
    ASSERT_EQ(ClaimMeasure(storage, 5000, 60000, &runId, &lease, &frames, &bytes), 1);
    EXPECT_EQ(runId, won);
    EXPECT_EQ(ClaimMeasure(storage, 5000, 60000, &runId, &lease, &frames, &bytes), 0) << "only the won run is due";
}

// The first lease is taken at 5000 for 60000 ms and so ends at 65000: a claim at 6000 finds
// nothing, and one at 70000 gets the same run under a new lease.
TEST_P(ModerationTest, AnExpiredMeasuringLeaseIsTakenAgain) {
    Run("ada", 300000, "ranked");
    ASSERT_TRUE(ExecSql(url, "UPDATE runs SET measure_due_ms = 0"));
    long long runId = 0, lease = 0, again = 0, lease2 = 0;
    int frames = 0;
    std::string bytes;
    ASSERT_EQ(ClaimMeasure(storage, 5000, 60000, &runId, &lease, &frames, &bytes), 1);
    EXPECT_EQ(ClaimMeasure(storage, 6000, 60000, &again, &lease2, &frames, &bytes), 0);
    ASSERT_EQ(ClaimMeasure(storage, 70000, 60000, &again, &lease2, &frames, &bytes), 1);
    EXPECT_EQ(again, runId);
    std::string why;
    RunVerdict person = {"valid", "valid: test", 1, 300000, 100, 5, false, ""};
    // The first worker may still report after its time is up. Its lease no longer matches, so only
    // the second worker's report counts.
    EXPECT_EQ(FinishMeasure(storage, runId, lease, person, &why), 0) << "the lost lease changes nothing";
    EXPECT_EQ(FinishMeasure(storage, runId, lease2, person, &why), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ModerationTest, ::testing::ValuesIn(Backends()));

// What a reason may hold: 500 characters (not bytes) of text, markup kept, no control characters.
TEST(ReasonTest, AReasonIsBoundedTextWithoutControlCharacters) {
    std::string e500, e501;
    // Each character takes two bytes, so the longest reason allowed here is 1000 bytes long; a
    // limit counted in bytes would refuse it.
    for (int i = 0; i < 500; i++) e500 += "\xc3\xa9";
    e501 = e500 + "\xc3\xa9";
    // C1 controls are two bytes in UTF-8, here c2 85, so a check of single bytes below 32 would
    // miss them. The last two cases are a byte that never occurs in UTF-8 and a two-byte character
    // with its second byte missing.
    struct Case {
        const char* name;
        std::string reason;
        bool required, stored;
    } cases[] = {
        {"none where none is needed", "", false, true},
        {"none where one is needed", "", true, false},
        {"markup, kept as text", "<script>alert(1)</script> & \"more\"", true, true},
        {"500 two-byte characters", e500, true, true},
        {"501 of them", e501, true, false},
        {"501 plain characters", std::string(501, 'x'), true, false},
        {"a tab", "a\tb", true, false},
        {"a line break", "a\nb", true, false},
        {"DEL", "a\x7f", true, false},
        {"a C1 control", "a\xc2\x85", true, false},
        {"not UTF-8", "a\xff", true, false},
        {"a cut sequence", "a\xc3", true, false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(CheckReason(c.reason, c.required, &why), c.stored) << c.name << ": " << why;
        // A refusal always says why, and an accepted reason leaves the message empty.
        EXPECT_EQ(why.empty(), c.stored) << c.name;
    }
}

// ---- quorb-records admin

// Runs the command with its words; its exit status and everything it printed.
static int Admin(const std::vector<std::string>& words, std::string* output) {
    // Puts each word in single quotes so the shell passes it on unchanged, with its spaces, line
    // breaks and markup. A quote inside closes the string, adds an escaped quote and opens it
    // again: it's becomes 'it'\''s'.
    std::string command = BuildDir() + "/quorb-records admin";
    for (const std::string& word : words) {
        std::string quoted = "'";
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    // Standard error is joined to the output, so results and refusals can be checked in the same
    // text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    output->clear();
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    int status = pipe ? pclose(pipe) : -1;
    // pclose gives a wait status, from which the exit status has to be taken. A command that could
    // not be started, or that a signal ended, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(ModerationTest, TheCommandLineSaysOneLineAndFailsLoudly) {
    long long held = Run("ada", 300000, "held");
    Run("bob", 280000, "ranked");
    std::string id = std::to_string(held);
    // The cases share one database and build on one another: the run approved by ann is the one
    // later rejected and restored. Status 0 means done, 1 that the run or name does not allow the
    // action or does not exist, and 2 that the words themselves are wrong. Times are shown in
    // minutes, so 280000 ms reads 4:40.000.
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string says;
    } cases[] = {
        {{"runs", "--standing", "held"}, 0, "\tada\t5:00.000\theld\tHeld for review: a test.\n1 runs\n"},
        {{"runs", "--name", "bob"}, 0, "\tbob\t4:40.000\tranked\t-\n1 runs\n"},
        {{"--actor", "ann", "approve", id}, 0, "Run " + id + ": held -> ranked.\n"},
        {{"approve", id}, 1, "Run " + id + " is ranked: it cannot be approved.\n"},
        {{"reject", id}, 2, "A reason is needed (--reason TEXT).\n"},
        {{"reject", id, "--reason", std::string(501, 'x')}, 2, "The reason is longer than 500 characters.\n"},
        {{"reject", id, "--reason", "line\nbreak"}, 2, "The reason holds control characters.\n"},
        {{"reject", id, "--reason", "<script>x</script>"}, 0, "Run " + id + ": ranked -> rejected.\n"},
        {{"restore", id}, 0, "Run " + id + ": rejected -> ranked.\n"},
        {{"approve", "999999"}, 1, "There is no run 999999.\n"},
        {{"approve", "twelve"}, 2, "There is no run twelve.\n"},
        {{"ban", "nobody", "--reason", "x"}, 1, "There is no player named nobody.\n"},
        {{"ban", "bob"}, 2, "A reason is needed (--reason TEXT).\n"},
        {{"ban", "bob", "--reason", "botting"}, 0, "The name bob: allowed -> banned.\n"},
        {{"unban", "bob"}, 0, "The name bob: banned -> allowed.\n"},
        {{"runs", "--limit", "0"}, 2, "--limit needs a whole number from 1 to 500\n"},
        {{"runs", "--standing", "great"}, 2, "--standing is one of ranked, held, bot, rejected, hidden\n"},
        {{"frobnicate"}, 2, "usage: quorb-records admin"},
    };
    for (const Case& c : cases) {
        // The options for the database come first, ahead of the case's own words.
        std::vector<std::string> words = {"--db", url};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::string output;
        int status = Admin(words, &output);
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    std::string log;
    // Five actions succeeded above: approve, reject, restore, ban and unban. A limit of 4 leaves
    // out the oldest, the approval.
    ASSERT_EQ(Admin({"--db", url, "log", "--limit", "4"}, &log), 0) << log;
    EXPECT_NE(log.find("\tunban\tname bob\tbanned -> allowed\t-\n"), std::string::npos) << log;
    // The markup is printed as it was typed, since this is plain text.
    EXPECT_NE(log.find("\treject\trun " + id + "\tranked -> rejected\t<script>x</script>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("4 actions\n"), std::string::npos) << log;
    std::vector<AuditRow> rows = Log();
    // The trail itself still has all five, and none for the commands that failed.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back().actor, "ann");
    // The latest action was run without --actor, and a name must have been filled in for it.
    EXPECT_NE(rows[0].actor, "") << "the system user by default";
}
