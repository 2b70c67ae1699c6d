// The players' maps on both back ends: publishing by the author's verified win (ranked, held then
// approved, the bot's refused, the same map again), the checker's refusals before anything is
// stored, runs on a published map and on one that is not, versions with their carried runs,
// medals, reports, hiding and restoring, and the featured map's board.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map_facts.h"
#include "map_publish.h"
#include "map_store.h"
#include "medals.h"
#include "players.h"
#include "records_test_support.h"
#include "replay/format.h"
#include "storage.h"
#include "submissions.h"

// Tests of publishing, ranking and moderating players' maps, run against each storage back end the
// support code names, plus two small suites for medal times and map identity. Most tests take one
// path: a recorded win is rewritten onto a test map, sent through SubmitMap or Submit, claimed and
// given a made-up verdict by Verify, and then read back through the map, board and list queries.
// No verifier is run here; the verdicts are invented, so the times in them need not match the
// recordings. Order matters, because Verify takes the next queued run: a run left in the queue
// would receive the verdict meant for a later one. Time is passed in as a number, so days and
// weeks go by without waiting.
static const long long Noon = 1797595200000LL;  // 2026-12-18 12:00 UTC
// 24 x 60 x 60 x 1000 milliseconds. Tests add multiples of it to Noon to move a submission or a
// decision into another day.
static const long long DayMs = 86400000LL;

// The tests rely on the same variant giving the same text each time, and on different variants
// having different identities.
static std::string MapText(int variant) { return TestMap(variant); }

// `by` must not exceed the length: the subtraction is unsigned and would wrap, and substr would
// then return the whole string.
static std::string CutShort(const std::string& bytes, size_t by) { return bytes.substr(0, bytes.size() - by); }

// Runs the real checker and returns the identity it works out. A map the checker refuses fails the
// test but does not stop it, so use this on valid maps only.
static std::string IdentityOf(const std::string& map) {
    // Called here as well because the MapFacts suite below has no fixture whose SetUp would have
    // done it.
    UseMapFacts();
    CheckedMap checked;
    std::string why;
    EXPECT_TRUE(CheckMapFile(map, &checked, &why)) << why;
    return checked.identity;
}

class MapsTest : public StorageTestBase {
protected:
    // Prepares the two things the helpers need: one recorded win to rewrite, and the facts of the
    // game that recorded it. A skip raised here keeps the test body from running.
    void SetUp() override {
        StorageTestBase::SetUp();
        ASSERT_TRUE(UseMapFacts());
        won = Fixture("unmarked-1");
        ReplayFile file;
        char why[160];
        if (won.empty() || !ParseReplay((const uint8_t*)won.data(), won.size(), &file, why, sizeof why))
            GTEST_SKIP() << "no recorded replays: run the suite with make test-records";
        // The version is a fixed-size field that may fill its array with no terminating zero, so
        // strnlen bounds the read.
        facts.gameVersion.assign(file.header.gameVersion, strnlen(file.header.gameVersion, sizeof file.header.gameVersion));
        // Version and course hash come from the recording itself, so the facts handed to Submit
        // and SubmitMap agree with the runs made from it.
        facts.courseHash = file.header.courseHash;
    }

    // A won run recorded on `map` (its header's course hash), `variant` telling files apart,
    // carrying the map as a player's game writes it.
    std::string RunOn(const std::string& map, int variant, bool carry = true, uint16_t flags = 0) {
        // The variant goes into a number that makes the bytes differ. Two players on one map
        // therefore need different variants for their files to be different runs.
        return RunOnMap(won, map, 2000000 + variant, carry, flags);
    }

    // Sends a map as its author would, with no name or description; a test about those fills in
    // MapSubmission itself. An empty key sends no authorization at all, as a player's first
    // submission does. Refusals come back in the answer's status and body, not as test failures.
    SubmissionAnswer Publish(const std::string& name, const std::string& body, const std::string& key = "",
                             long long versionOf = 0, long long nowMs = Noon) {
        MapSubmission s = {name, key.empty() ? "" : "Bearer " + key, body, "", "", versionOf, nowMs};
        SubmissionAnswer answer;
        SubmitMap(storage, facts, 1000, s, &answer);
        return answer;
    }

    // The same for a plain run: it goes to Submit, which expects the map to be published already.
    SubmissionAnswer Send(const std::string& name, const std::string& body, const std::string& key = "",
                          long long nowMs = Noon) {
        Submission s = {name, key.empty() ? "" : "Bearer " + key, body, nowMs};
        SubmissionAnswer answer;
        Submit(storage, facts, 1000, s, &answer);
        return answer;
    }

    // Claims the next run and records a verdict; the claim as taken (runId 0 when none).
    RunClaim Verify(int timeMs, const std::string& state = "valid", bool bot = false, const std::string& hold = "") {
        // Claims are made at Noon whatever time the run was sent, so dates seen later on a board
        // do not come from the moment of verification.
        RunClaim claim = {};
        // Nothing to claim gives an empty claim, not a failure. A test that expected a run notices
        // it in the next check of the map or board.
        if (ClaimRun(storage, Noon, 60000, "t", &claim) != 1) return RunClaim{};
        // The state also starts the reason text, so an invalid verdict carries "invalid: test". A
        // non-empty hold, or the bot flag, is what keeps a valid run from simply being ranked.
        RunVerdict verdict = {state, state + ": test", state == "valid" ? 1 : 0, timeMs, 1000, 5, bot, hold};
        std::string why;
        EXPECT_EQ(FinishRun(storage, claim, verdict, &why), 1) << why;
        return claim;
    }

    // A missing map fails the test and returns an empty record, so the comparisons that follow
    // still run.
    MapRecord Map(long long mapId) {
        MapRecord map = {};
        EXPECT_EQ(FindMap(storage, mapId, &map), 1);
        return map;
    }

    // The board is named by its key, such as MapBoardKey("all", id) or "featured"; the period is
    // "all" or the day the board is for.
    std::vector<BoardRow> Board(const std::string& board, const std::string& period = "all") {
        std::vector<BoardRow> rows;
        EXPECT_TRUE(ReadBoard(storage, board, period, 0, 100, &rows));
        return rows;
    }

    // Lists maps as visitors see them, with no search text. Held, refused, hidden and banned
    // authors' maps are therefore expected to be absent from the result.
    std::vector<MapRecord> Listed(const std::string& order = "newest", const std::string& author = "") {
        std::vector<MapRecord> maps;
        EXPECT_TRUE(ListMaps(storage, MapFilter{order, "", author, 0, 100}, &maps));
        return maps;
    }

    // The target's meaning follows the verb: approve and reject take a run's number and go to
    // Moderate, while the others take a map's number and go to ModerateMap. Passing a map's number
    // to approve would act on whichever run has that number.
    ModerationOutcome Act(const std::string& verb, long long target, const std::string& reason = "", long long nowMs = Noon) {
        ModerationAction action = {verb, target, "", "mod", reason, "", nowMs};
        ModerationOutcome outcome;
        if (verb == "approve" || verb == "reject") Moderate(storage, action, &outcome);
        else ModerateMap(storage, action, &outcome);
        return outcome;
    }

    // Publishes a map with its author's run verified at that time: the map's number.
    long long Published(const std::string& author, int variant, int timeMs, std::string* key) {
        // The key works both ways: its value is sent, and a new one from the answer replaces it.
        // Start with an empty string and pass the same variable again to publish more under one
        // name. Null suits an author who publishes once.
        SubmissionAnswer answer = Publish(author, RunOn(MapText(variant), variant), key ? *key : "");
        EXPECT_EQ(answer.status, 202) << answer.body.dump();
        if (key && answer.body.contains("key")) *key = answer.body["key"];
        Verify(timeMs);
        // Gives 0 when the answer names no map, so a failed publish shows up in the caller's later
        // checks too.
        return answer.body.value("map", 0LL);
    }

    // googletest builds a new fixture object for each test, so adaKey starts empty and no key
    // passes from one test to another.
    std::string won, adaKey;
    GameFacts facts;
};

// Each case sends a different map under one name, so the cases differ only in the verdict they get
// and none meets a map already known.
TEST_P(MapsTest, TheAuthorsVerdictSettlesTheMap) {
    struct Case {
        const char* what;
        std::string state;
        bool bot;
        const char* hold;
        const char* mapState;
    } cases[] = {
        {"a ranked win publishes it", "valid", false, "", "published"},
        {"a held win holds it", "valid", false, "Held for review: test.", "held"},
        {"a win the bot marked refuses it", "valid", true, "", "refused"},
        {"a run that does not verify refuses it", "invalid", false, "", "refused"},
    };
    int variant = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        variant++;
        SubmissionAnswer answer = Publish("ada", RunOn(MapText(variant), variant), adaKey);
        ASSERT_EQ(answer.status, 202) << answer.body.dump();
        // Only an answer that claims the name brings a key, so it is kept for the later cases;
        // without it they would be sending under a taken name.
        if (answer.body.contains("key")) adaKey = answer.body["key"];
        long long mapId = answer.body["map"];
        // Read before the verdict, to show that accepting the upload alone publishes nothing.
        EXPECT_EQ(Map(mapId).state, "pending");
        Verify(250000, c.state, c.bot, c.hold);
        MapRecord map = Map(mapId);
        EXPECT_EQ(map.state, c.mapState);
        // The author's time is set on publication only. The held case also verified at 250000 ms,
        // yet its map still shows 0.
        EXPECT_EQ(map.authorMs, map.state == "published" ? 250000 : 0);
        EXPECT_EQ(MapShown(map), map.state == "published");
    }
    // Four maps were sent and one was published; the held one and the two refused ones must not be
    // listed.
    EXPECT_EQ(Listed().size(), 1u);
}

// The map follows the moderator's decision on its author's run; no separate action on the map is
// needed.
TEST_P(MapsTest, AHeldMapIsPublishedWhenItsRunIsApprovedAndRefusedWhenRejected) {
    long long maps[2];
    for (int i = 0; i < 2; i++) {
        SubmissionAnswer answer = Publish("ada", RunOn(MapText(10 + i), 10 + i), adaKey);
        ASSERT_EQ(answer.status, 202);
        if (answer.body.contains("key")) adaKey = answer.body["key"];
        maps[i] = answer.body["map"];
        // The two times differ by a millisecond, 240000 and 240001, so the time checked after
        // approval can only be the first map's.
        Verify(240000 + i, "valid", false, "Held for review: test.");
    }
    // Approval and rejection name the run, not the map, so its number is read from the map's
    // authorRun.
    EXPECT_EQ(Act("approve", Map(maps[0]).authorRun).status, ModerationDone);
    EXPECT_EQ(Act("reject", Map(maps[1]).authorRun, "looks scripted").status, ModerationDone);
    EXPECT_EQ(Map(maps[0]).state, "published");
    // The time comes from the verdict given while the run was held; approving does not verify it a
    // second time.
    EXPECT_EQ(Map(maps[0]).authorMs, 240000);
    EXPECT_EQ(Board(MapBoardKey("all", maps[0])).size(), 1u);  // the author's run ranks on its map
    EXPECT_EQ(Map(maps[1]).state, "refused");
}

TEST_P(MapsTest, TheSameMapAgainIsTheSameMapAndARefusedOneMaySendAgain) {
    std::string key;
    long long mapId = Published("ada", 1, 250000, &key);
    // Another player's won run carrying the same map: the same map, nothing stored.
    SubmissionAnswer again = Publish("bob", RunOn(MapText(1), 99));
    // 200 rather than 202: the answer points to the existing map, and nothing waits for a verdict.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["map"], mapId);
    EXPECT_EQ(CountQueued(storage), 0);
    PlayerRecord bob;
    // The name was not claimed either, so bob can still make a first submission without a key.
    EXPECT_EQ(FindPlayer(storage, "bob", &bob), 0);

    // The second half covers a refused map. Its number stays, but a new run by the author may
    // settle it afresh.
    SubmissionAnswer botRun = Publish("ada", RunOn(MapText(2), 2), key);
    Verify(250000, "valid", true);
    EXPECT_EQ(Map(botRun.body["map"]).state, "refused");
    // Same map, different file: variant 3 makes this a new run and not a repeat of the refused
    // one.
    SubmissionAnswer retry = Publish("ada", RunOn(MapText(2), 3), key);
    EXPECT_EQ(retry.status, 202) << retry.body.dump();
    // The refused map's record is used again, so one identity keeps one number through a refusal
    // and a later publication.
    EXPECT_EQ(retry.body["map"], botRun.body["map"]);
    Verify(260000);
    EXPECT_EQ(Map(retry.body["map"]).state, "published");
}

// Each case starts from a run whose header names the good map and changes one thing. The text
// looked for in the answer shows that the intended check refused it, since several cases share a
// status.
TEST_P(MapsTest, TheCheckerAndTheRunsFactsRefuseBeforeAnythingIsStored) {
    // A row is 100 tiles and a newline, so 101 * 50 bytes keep rows 0 to 49 and the first one
    // missing is row 50, the number the message gives.
    std::string good = MapText(1), fewRows = good.substr(0, 101 * 50), badTile = good, shortRow = good;
    // Byte 5 lies in the first row, hence "row 0, column 5" in the expected message; both count
    // from 0.
    badTile[5] = '~';
    // Takes one tile out of the first row and leaves its newline, so the row has 99 characters.
    shortRow.erase(3, 1);
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* says;
    } cases[] = {
        {"fifty rows", WithMapPart(RunOn(good, 1, false), fewRows), 422, "row 50"},
        {"a tile that is none", WithMapPart(RunOn(good, 1, false), badTile), 422, "row 0, column 5: '~' is not a tile"},
        {"a short row", WithMapPart(RunOn(good, 1, false), shortRow), 422, "row 0: 99 characters"},
        {"a huge map", WithMapPart(RunOn(good, 1, false), good + std::string(70000, ' ')), 400, "a map holds 1 to 65536"},
        {"a binary map", WithMapPart(RunOn(good, 1, false), std::string("A\0B", 3)), 422, "binary, not a map"},
        {"a map cut short", CutShort(WithMapPart(RunOn(good, 1, false), good), 50), 400, "within its map"},
        {"no map at all", RunOn(good, 1, false), 422, "shipped map"},
        {"a run on another map", WithMapPart(RunOn(good, 1, false), MapText(2)), 422, "not recorded on the map"},
        {"the bot's mark", RunOn(good, 1, true, ReplayFlagBot), 422, "bot's mark"},
        {"not a replay", "QRPL nonsense", 400, "not a replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sent without a key each time. That works only because a refusal does not claim the name;
        // otherwise the second case would fail for want of a key.
        SubmissionAnswer answer = Publish("ada", c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body.dump();
        EXPECT_NE(answer.body.value("error", "").find(c.says), std::string::npos) << answer.body.dump();
    }
    // Checked after all the cases together: no run queued, no map under the good identity, no
    // player.
    EXPECT_EQ(CountQueued(storage), 0);
    MapRecord map;
    EXPECT_EQ(FindMapByIdentity(storage, IdentityOf(good), &map), 0);
    PlayerRecord ada;
    EXPECT_EQ(FindPlayer(storage, "ada", &ada), 0);  // not even the name was claimed
}

// The limits are tested on both sides: 48 and 500 characters pass, 49 and 501 do not. A tab or a
// line break is refused, while markup characters are ordinary text.
TEST_P(MapsTest, NamesAndDescriptionsAreBoundedAndPlainText) {
    struct Case {
        std::string name, description;
        bool stored;
    } cases[] = {
        {"Crossing <b>", "two & two", true},
        {std::string(48, 'n'), std::string(500, 'd'), true},
        {std::string(49, 'n'), "", false},
        {"fine", std::string(501, 'd'), false},
        {"tab\there", "", false},
        {"fine", "line\nbreak", false},
    };
    int variant = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variant++;
        // A new name and a new map for each case, so that neither a missing key nor a map already
        // known can decide the answer.
        MapSubmission s = {"ada" + std::to_string(variant), "", RunOn(MapText(variant), variant), c.name, c.description, 0, Noon};
        SubmissionAnswer answer;
        SubmitMap(storage, facts, 1000, s, &answer);
        EXPECT_EQ(answer.status, c.stored ? 202 : 400) << answer.body.dump();
        if (c.stored) {
            // Kept exactly as sent: "<b>" is neither stripped nor escaped in storage, which leaves
            // escaping to whatever displays it.
            EXPECT_EQ(Map(answer.body["map"]).name, c.name);
        }
    }
}

TEST_P(MapsTest, RunsRankOnAPublishedMapAndAreRefusedOnOneThatIsNot) {
    std::string key;
    long long mapId = Published("ada", 1, 250000, &key);
    // Map 7 was never published. The refusal tells the sender which request would publish it.
    SubmissionAnswer unpublished = Send("bob", RunOn(MapText(7), 1));
    EXPECT_EQ(unpublished.status, 422);
    EXPECT_NE(unpublished.body["error"].get<std::string>().find("POST /api/maps"), std::string::npos);

    // Still without a key: the refused run above left bob's name unclaimed.
    SubmissionAnswer onMap = Send("bob", RunOn(MapText(1), 2));
    ASSERT_EQ(onMap.status, 202) << onMap.body.dump();
    RunClaim claim = Verify(270000);
    EXPECT_EQ(claim.mapBytes, MapText(1));  // played on the server's own copy
    RunRecord run;
    ASSERT_EQ(FindRun(storage, claim.runId, &run), 1);
    EXPECT_EQ(run.mapId, mapId);
    // The author's run ranks along with the others: ada's 250 s comes before bob's 270 s.
    std::vector<BoardRow> board = Board(MapBoardKey("all", mapId));
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].name, "ada");
    EXPECT_EQ(board[1].name, "bob");
    // Both runs were sent at Noon on that day, so the day's board holds the same two.
    EXPECT_EQ(Board(MapBoardKey("day", mapId), "2026-12-18").size(), 2u);
    EXPECT_TRUE(Board("all").empty());  // the shipped map's boards know nothing of it
    long long rank = 0;
    EXPECT_EQ(RunRank(storage, run, &rank), 1);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(Map(mapId).runs, 2);
    long long players = 0, gold = 0;
    // Gold is counted as a time at or under the limit, so ada's run, which is faster than gold
    // needs, is one of the two.
    ASSERT_TRUE(CountMapBoard(storage, mapId, MedalsFromAuthor(250000).goldMs, &players, &gold));
    EXPECT_EQ(players, 2);
    EXPECT_EQ(gold, 2);  // 270 s is within gold's 275 s
}

// Follows three players' runs from a first version to a second: the author's run settles the new
// map, then the old runs are verified again on it.
TEST_P(MapsTest, ANewVersionCarriesTheRunsThatVerifyOnIt) {
    std::string key;
    long long first = Published("ada", 1, 250000, &key);
    ASSERT_EQ(Send("bob", RunOn(MapText(1), 2)).status, 202);
    Verify(260000);
    ASSERT_EQ(Send("cyd", RunOn(MapText(1), 3), "", Noon + 1000).status, 202);
    Verify(280000);
    // The refused upload queues nothing, so the next Verify still gets ada's new run.
    EXPECT_EQ(Publish("eve", RunOn(MapText(2), 4), "", first).status, 403);  // only the author

    // Sent a day later, so that a carried run dated by the new version would differ from the Noon
    // checked below.
    SubmissionAnswer next = Publish("ada", RunOn(MapText(2), 5), key, first, Noon + DayMs);
    ASSERT_EQ(next.status, 202) << next.body.dump();
    long long second = next.body["map"];
    // This is the author's own win on the new map, and the old runs are queued only once it has
    // verified. It must come before the count of three.
    Verify(255000);
    MapRecord map = Map(second);
    EXPECT_EQ(map.state, "published");
    EXPECT_EQ(map.version, 2);
    // Versions share a series number and count upwards, while each has its own map number and
    // board.
    EXPECT_EQ(map.seriesId, Map(first).seriesId);
    // The old board's three runs are queued again on the new map: the author's, bob's and cyd's.
    EXPECT_EQ(CountQueued(storage), 3);
    std::vector<RunClaim> carried;
    // The verdicts are given in the order the runs are claimed, and the checks below need cyd's to
    // be the last.
    for (const char* state : {"valid", "valid", "invalid"}) {
        // The size is read before the push, so the two valid runs get 258000 and 258001 ms.
        carried.push_back(Verify(state == std::string("valid") ? 258000 + (int)carried.size() : 0, state));
        EXPECT_TRUE(carried.back().carried);
        EXPECT_EQ(carried.back().mapBytes, MapText(2));
    }
    std::vector<BoardRow> board = Board(MapBoardKey("all", second));
    // Ada has two runs on the new map, 255000 and the carried 258000, but a board shows a name
    // once, with its best time.
    ASSERT_EQ(board.size(), 2u);  // cyd's run did not verify on the new map: it is left behind
    EXPECT_EQ(board[0].name, "ada");
    EXPECT_EQ(board[1].name, "bob");
    EXPECT_EQ(board[1].acceptedMs, Noon);  // with its player's name and date
    EXPECT_EQ(Board(MapBoardKey("all", first)).size(), 3u);  // the old board stays
    std::vector<MapRecord> versions;
    ASSERT_TRUE(ListVersions(storage, map.seriesId, &versions));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].id, first);
    EXPECT_EQ(versions[1].id, second);
}

TEST_P(MapsTest, ReportsHideAndRestoreLeaveATrailAndDeleteNothing) {
    std::string key;
    long long mapId = Published("ada", 1, 250000, &key);
    // Bob's repeated report is accepted like the first, so the sender is not told it was a repeat,
    // but it does not raise the count.
    for (const char* reporter : {"name bob", "name bob", "address 10.0.0.1"}) EXPECT_EQ(ReportMap(storage, mapId, reporter, "rude", Noon), 1);
    // A number that belongs to no map gives 0 and records nothing.
    EXPECT_EQ(ReportMap(storage, mapId + 50, "name bob", "rude", Noon), 0);
    std::vector<ReportedMap> reported;
    ASSERT_TRUE(ListReportedMaps(storage, 10, &reported));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].reports, 2);  // one open report a reporter

    // There is nothing to restore while the map is shown. A refused action must also leave no line
    // in the audit checked below.
    EXPECT_EQ(Act("restore", mapId).status, ModerationRefused);
    ModerationOutcome hidden = Act("hide", mapId, "rude words in its name");
    EXPECT_EQ(hidden.status, ModerationDone) << hidden.message;
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(Map(mapId).hidden);
    // A hidden map takes no new runs; the answer is the 422 that an unpublished map gets.
    EXPECT_EQ(Send("bob", RunOn(MapText(1), 2)).status, 422);
    ASSERT_TRUE(ListReportedMaps(storage, 10, &reported));
    // Hiding settles the open reports, so the map leaves the moderators' list.
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(Act("hide", mapId, "again").status, ModerationRefused);
    EXPECT_EQ(Act("restore", mapId).status, ModerationDone);
    EXPECT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Board(MapBoardKey("all", mapId)).size(), 1u);  // its board was kept all along

    std::vector<AuditRow> audit;
    ASSERT_TRUE(ReadAudit(storage, 10, &audit));
    // Four actions were tried and two were done; only those two are recorded, newest first.
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0].action, "restore");
    EXPECT_EQ(audit[1].action, "hide");
    EXPECT_EQ(audit[1].target, "map " + std::to_string(mapId));
    EXPECT_EQ(audit[1].reason, "rude words in its name");
}

// Banning an author hides the maps along with the runs, and unbanning brings both back with no
// action on each map.
TEST_P(MapsTest, ABannedNamesMapsLeaveTheListsWithItsRuns) {
    std::string key;
    long long mapId = Published("ada", 1, 250000, &key);
    Published("bob", 2, 250000, nullptr);
    ModerationOutcome outcome;
    // Calls Moderate directly, since a ban names a player and Act has no argument for a name.
    Moderate(storage, ModerationAction{"ban", 0, "ada", "mod", "spam", "", Noon}, &outcome);
    ASSERT_EQ(outcome.status, ModerationDone);
    std::vector<MapRecord> maps = Listed();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].author, "bob");
    // The map's record still exists and can be read by number, but it no longer counts as shown.
    EXPECT_FALSE(MapShown(Map(mapId)));
    EXPECT_TRUE(Board(MapBoardKey("all", mapId)).empty());
    Moderate(storage, ModerationAction{"unban", 0, "ada", "mod", "", "", Noon}, &outcome);
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(Board(MapBoardKey("all", mapId)).size(), 1u);
}

TEST_P(MapsTest, ListsAreNewestOrMostPlayedByNameOrAuthor) {
    std::string key;
    long long quiet = Published("ada", 1, 250000, &key);
    // Both maps carry the same time, Noon, and the one published later still has to come first
    // under "newest".
    long long busy = Published("bob", 2, 250000, nullptr);
    ASSERT_EQ(Send("cyd", RunOn(MapText(2), 3)).status, 202);
    Verify(260000);
    EXPECT_EQ(Listed("newest")[0].id, busy);
    EXPECT_EQ(Listed("played")[0].id, busy);
    // The author is matched without regard to case.
    EXPECT_EQ(Listed("newest", "ADA").size(), 1u);
    EXPECT_EQ(Listed("newest", "ADA")[0].id, quiet);
    // Both % and _ are wildcards in SQL's LIKE, so the new name contains them to test a search for
    // their plain characters.
    EXPECT_EQ(EditMap(storage, quiet, "Quiet 100%_river", "calm"), 1);
    std::vector<MapRecord> maps;
    ASSERT_TRUE(ListMaps(storage, MapFilter{"newest", "100%_R", "", 0, 10}, &maps));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].id, quiet);
    ASSERT_TRUE(ListMaps(storage, MapFilter{"newest", "100%x", "", 0, 10}, &maps));
    EXPECT_TRUE(maps.empty());  // % is a character there, not a wildcard
    // The filter's last two numbers are how many maps to skip and how many to return: skipping the
    // newest leaves ada's.
    ASSERT_TRUE(ListMaps(storage, MapFilter{"newest", "", "", 1, 10}, &maps));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].id, quiet);
}

// Featuring for a week runs from the moment of the action, and the board is filed under the day it
// began.
TEST_P(MapsTest, AFeaturedMapKeepsItsBoardForItsTime) {
    std::string key;
    long long mapId = Published("ada", 1, 250000, &key);
    long long other = Published("bob", 2, 250000, nullptr);
    EXPECT_EQ(Act("feature-week", mapId, "", Noon).status, ModerationDone);
    // Two days in, the slot still belongs to the first map, and even a single day cannot be placed
    // inside the week.
    EXPECT_EQ(Act("feature-day", other, "", Noon + 2 * DayMs).status, ModerationRefused);  // the week is taken
    FeaturedRecord featured;
    ASSERT_EQ(FeaturedAt(storage, Noon + 3 * DayMs, &featured), 1);
    EXPECT_EQ(featured.mapId, mapId);
    EXPECT_EQ(featured.day, "2026-12-18");
    // The end is exclusive: exactly seven days after the start, nothing is featured.
    EXPECT_EQ(FeaturedAt(storage, Noon + 7 * DayMs, &featured), 0);

    ASSERT_EQ(Send("cyd", RunOn(MapText(1), 3), "", Noon + DayMs).status, 202);
    Verify(260000);
    // Sent on the eighth day. At 255 s this run would come ahead of cyd's 260 s if the time of
    // sending were ignored.
    ASSERT_EQ(Send("dee", RunOn(MapText(1), 4), "", Noon + 8 * DayMs).status, 202);
    Verify(255000);
    std::vector<BoardRow> board = Board("featured", "2026-12-18");
    ASSERT_EQ(board.size(), 2u);  // the author's run of that morning and cyd's; dee's came after the week
    EXPECT_EQ(board[0].name, "ada");
    EXPECT_EQ(board[1].name, "cyd");
    // The map's own board does not depend on featuring and keeps all three runs.
    EXPECT_EQ(Board(MapBoardKey("all", mapId)).size(), 3u);
}

// The verifier plays the server's copy of the map, never the one the file brought; a carried
// run is played on its new map.
TEST_P(MapsTest, TheVerifierGetsTheServersCopyOfTheMap) {
    std::string brought = MapText(1) + "description: brought by the sender\n";
    std::string stored = MapText(1) + "description: the server's\n";
    // Without this, the comparison of the two texts below could pass or fail for the wrong reason:
    // the copies must be one map that differs only in its words.
    ASSERT_EQ(IdentityOf(brought), IdentityOf(stored));  // the same map: only its words differ
    struct Case {
        const char* what;
        std::string bytes;
        bool carried;
    } cases[] = {
        {"a run carrying its map", RunOn(brought, 1), false},
        {"a run carrying none", RunOn(brought, 1, false), false},
        {"a run of an older version", RunOn(MapText(2), 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunClaim claim = {1, "t", 10, c.bytes, stored, c.carried};
        // VerifierInput builds the file the verifier would read. The map is then taken out of it
        // again, to see which copy went in.
        std::string input = VerifierInput(claim), map, why;
        ASSERT_EQ(CarriedMap(input, &map, &why), 1) << why;
        EXPECT_EQ(map, stored);
        ReplayFile file;
        char text[160];
        ASSERT_TRUE(ParseReplay((const uint8_t*)input.data(), input.size(), &file, text, sizeof text)) << text;
        // The header has to name the map that is played. This matters most for the carried run,
        // recorded on map 2, whose header must now give the stored map's identity.
        EXPECT_EQ(MapIdentityText(file.header.courseHash), IdentityOf(stored));
    }
    RunClaim shipped = {1, "t", 10, won, "", false};
    EXPECT_EQ(VerifierInput(shipped), won);  // the shipped map's runs go as they are
}

// Runs each MapsTest once per back end and uses the back end's name as the suffix. googletest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, MapsTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// From 250 s the limits are 1.1, 1.25 and 1.5 times the author's time. Each limit is inclusive:
// 275000 ms still earns gold and 275001 earns silver.
TEST(Medals, TheRuleAndTheMedalATimeEarns) {
    MedalTimes m = MedalsFromAuthor(250000);
    EXPECT_EQ(m.goldMs, 275000);
    EXPECT_EQ(m.silverMs, 313000);  // 312.5 s rounded up to the second
    EXPECT_EQ(m.bronzeMs, 375000);
    struct Case {
        int timeMs;
        const char* medal;
    } cases[] = {{249999, "author"}, {250000, "author"}, {250001, "gold"}, {275000, "gold"}, {275001, "silver"},
                 {313000, "silver"}, {375000, "bronze"}, {375001, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        // Null means no medal, which covers a time beyond bronze as well as a time of 0.
        const char* medal = MedalFor(m, c.timeMs);
        EXPECT_STREQ(medal ? medal : "none", c.medal ? c.medal : "none") << c.timeMs;
    }
    // Only the order is checked here, so the shipped map's times may change as long as each medal
    // is easier than the one before.
    MedalTimes shipped = ShippedMapMedals();
    EXPECT_LT(shipped.authorMs, shipped.goldMs);
    EXPECT_LT(shipped.goldMs, shipped.silverMs);
    EXPECT_LT(shipped.silverMs, shipped.bronzeMs);
}

// Line endings and any text after the rows do not change which map it is; a single different tile
// does.
TEST(MapFacts, IdentityIsTheRowsAsTheGameReadsThem) {
    std::string map = MapText(5), crlf, trailing = MapText(5) + "words after the rows\n";
    for (char c : map) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string changed = map;
    // The replacement must itself be a valid tile, because IdentityOf also expects the checker to
    // accept the map.
    changed[0] = 'C';
    EXPECT_EQ(IdentityOf(map), IdentityOf(crlf));
    EXPECT_EQ(IdentityOf(map), IdentityOf(trailing));
    EXPECT_NE(IdentityOf(map), IdentityOf(changed));
}
