// A run's figures on a real server, on SQLite and on PostgreSQL: made by the real verifier as it
// verifies, the same as `quorb-replay stats` gives offline; the run's page against the record,
// the player's best and a run named, the player's page and the record's history, with their
// charts; unknown names and numbers; escaping; and an older database's runs given their figures
// in the background while the boards serve.
#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boards.h"
#include "records_test_support.h"
#include "run_stats_pages.h"
#include "storage.h"

using nlohmann::json;

static json Body(const httplib::Result& result) {
    return result ? json::parse(result->body, nullptr, false) : json();
}

// The search goes on after the end of each match, so matches do not overlap: "aa" is found twice
// in "aaaa". The part must not be empty, or the search would stay on one spot for ever.
static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

// Each test runs against a new database of the backend named by its parameter. The server starts
// only when the test calls Start, and the direct connection opens only when Db is first called, so
// either can be absent at the end.
class StatsServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { db = NewDatabase(GetParam()); }
    void TearDown() override {
        // A pid above zero stands for a running server. A test that stops the server itself must
        // set the pid to zero, or it would be stopped a second time here.
        if (server.pid > 0) {
            EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
        }
        if (storage) CloseStorage(storage);
    }

    // Can be called again after a stop: the client is replaced each time because the new server
    // may listen on another port. A failing ASSERT leaves only this function, not the test that
    // called it.
    void Start() {
        ASSERT_TRUE(StartServer({"--db", db, "--workers", "2"}, &server)) << ReadBytes(server.errors);
        client.reset(new httplib::Client("127.0.0.1", server.port));
        client->set_read_timeout(60, 0);
    }

    // Sends a fixture under a name, waits for its verdict and approves it when the measures held
    // it (the fixtures are the bot's play); the run's number.
    long long SendRanked(const std::string& fixture, const std::string& name) {
        std::string bytes = Fixture(fixture);
        EXPECT_FALSE(bytes.empty()) << "no fixture " << fixture << " (run the suite with tests/records/run)";
        json sent = Body(PostRun(*client, name, bytes));
        long long id = sent.value("id", 0LL);
        json run;
        EXPECT_TRUE(WaitFor([&] {
            run = Body(client->Get(("/api/runs/" + std::to_string(id)).c_str()));
            return run.value("state", "") == "valid";
        }, 600)) << run.dump();
        if (run.value("standing", "") == "held") {
            ModerationOutcome outcome;
            // The approval goes straight to the database through the test's own connection while
            // the server keeps running on the same one.
            Moderate(Db(), ModerationAction{"approve", id, "", "test", "", "held", UtcNowMs()}, &outcome);
            EXPECT_EQ(outcome.status, ModerationDone) << outcome.message;
        }
        return id;
    }

    // Opened on first use and then shared by later calls. Whoever closes it early must set the
    // pointer back to null, or the next call would hand out a closed connection and the teardown
    // would close it twice.
    Storage* Db() {
        std::string why;
        if (!storage) {
            EXPECT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
        }
        return storage;
    }

    // A wrong status is recorded as a failure but the body is still returned, and no answer gives
    // an empty text. The caller's searches then fail on their own instead of crashing.
    std::string Page(const std::string& path, int status = 200) {
        httplib::Result got = client->Get(path.c_str());
        if (!got) {
            ADD_FAILURE() << path << ": no answer";
            return std::string();
        }
        EXPECT_EQ(got->status, status) << path << ": " << got->body.substr(0, 300);
        return got->body;
    }

    std::string db;
    ServerProcess server = {0, 0, ""};
    std::unique_ptr<httplib::Client> client;
    Storage* storage = nullptr;
};

// The figures quorb-replay gives offline for a fixture, from the folder holding Media/.
static json OfflineFigures(const std::string& fixture) {
    std::string output;
    // A shell is needed to change into the media folder before the program runs. The quotes let
    // the paths hold spaces but not a single quote. QUORB_RECORDS_FIXTURES must be set, since a
    // string cannot be made from a null pointer.
    std::string command = "cd '" + MediaDir() + "' && '" + BuildDir() + "/quorb-replay' stats '" +
                          std::string(getenv("QUORB_RECORDS_FIXTURES")) + "/" + fixture + ".qreplay' --json";
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", command}, &output), 0) << output;
    return json::parse(output, nullptr, false);
}

TEST_P(StatsServerTest, TheVerifiersFiguresAreTheOfflineOnesAndThePagesDrawThem) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    Start();
    long long ada = SendRanked("unmarked-1", "ada"), bea = SendRanked("unmarked-2", "bea");
    json figures = Body(client->Get(("/api/runs/" + std::to_string(ada) + "/stats").c_str()));
    ASSERT_TRUE(figures.is_object()) << figures;
    json offline = OfflineFigures("unmarked-1");
    EXPECT_EQ(figures["id"], ada);
    // The run's number is something only the server knows, so it is checked and then taken out.
    // What is left must equal the offline figures in full.
    figures.erase("id");
    EXPECT_EQ(figures, offline);
    EXPECT_EQ(figures["totals"]["kills"], 1000);
    EXPECT_EQ(figures["splits_ms"].size(), 10u);
    // Whole seconds by integer division: a run of 123456 ms would have 123 of them.
    EXPECT_EQ(figures["seconds"]["count"], figures["time_ms"].get<int>() / 1000);

    // The record is the faster of the two; each is the other's comparison.
    json record = Body(client->Get("/api/boards/all"))["rows"][0];
    // Which fixture is faster is not assumed: the top row decides, and the other run becomes the
    // one whose page shows a comparison with the record.
    long long recordId = record["run"], other = recordId == ada ? bea : ada;
    std::string page = Page("/runs/" + std::to_string(other));
    EXPECT_EQ(Count(page, "<svg"), 4) << "kills, splits, health, accuracy";
    EXPECT_NE(page.find("record (" + record["name"].get<std::string>() + ")"), std::string::npos);
    EXPECT_NE(page.find("href=\"/play/#watch=" + std::to_string(other) + "\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/play/#race=" + std::to_string(other) + "\""), std::string::npos);
    EXPECT_NE(page.find("class=\"behind\""), std::string::npos) << "slower than the record at the end";
    // Each chart is measured from its opening tag to the next closing one. If a closing tag were
    // missing, the difference would be enormous and the check would fail as it should.
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1))
        EXPECT_LT(page.find("</svg>", at) - at, 12000u) << "a chart of a few kilobytes";
    EXPECT_NE(Page("/runs/" + std::to_string(recordId)).find("This run is the record."), std::string::npos);

    std::string versus = Page("/runs/" + std::to_string(recordId) + "?vs=" + std::to_string(other));
    EXPECT_NE(versus.find("against run " + std::to_string(other)), std::string::npos);
    std::string missing = Page("/runs/" + std::to_string(ada) + "?vs=99999");
    EXPECT_NE(missing.find("There is no run 99999 to compare with."), std::string::npos);
    EXPECT_EQ(Count(missing, "<svg"), 4) << "the page itself is still drawn";

    std::string player = Page("/players/ADA");  // names are one whatever their case
    EXPECT_NE(player.find("<strong>1</strong> attempts, <strong>1</strong> won"), std::string::npos) << player;
    EXPECT_NE(player.find("id=\"sum-of-best\""), std::string::npos);
    EXPECT_NE(player.find("href=\"/runs/" + std::to_string(ada) + "\""), std::string::npos);
    EXPECT_EQ(Count(player, "<svg"), 2) << "best time and rank against date";

    std::string history = Page("/board/all/history");
    EXPECT_NE(history.find("(holds it)"), std::string::npos);
    EXPECT_NE(history.find("href=\"/runs/" + std::to_string(recordId) + "\""), std::string::npos);
    EXPECT_EQ(Count(history, "<svg"), 1);
}

TEST_P(StatsServerTest, UnknownNamesAndNumbersAre404sAndWhatIsAskedIsEscaped) {
    Start();
    struct Case {
        const char* path;
        int status;
        const char* says;
    };
    // The encoded names decode to real tags, which the loop then looks for in every answer. The
    // last case expects an empty history, so these must all run before a run is sent.
    const Case cases[] = {
        {"/api/runs/424242/stats", 404, "There is no run with that number."},
        {"/runs/424242", 404, "There is no run with that number."},
        {"/players/nobody", 404, "There is no player of that name."},
        {"/players/%3Cb%3E", 404, "There is no player of that name."},
        {"/board/nosuch/history", 404, "There is no such board."},
        {"/board/day/history?period=%3Cscript%3E", 400, "The period must look like"},
        {"/board/all/history", 200, "No record on this board yet."},
    };
    for (const Case& c : cases) {
        std::string body = Page(c.path, c.status);
        EXPECT_NE(body.find(c.says), std::string::npos) << c.path << ": " << body;
        EXPECT_EQ(body.find("<script"), std::string::npos) << c.path;
        EXPECT_EQ(body.find("<b>"), std::string::npos) << c.path;
    }
    // The cases above need no ranked run, so the skip comes only here and they are checked even
    // where runs cannot rank.
    SKIP_UNLESS_RUNS_CAN_RANK();
    long long ada = SendRanked("unmarked-1", "ada");
    std::string page = Page("/runs/" + std::to_string(ada) + "?vs=%3Cscript%3Ealert(1)%3C/script%3E");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The text asked for is repeated in the message, so its angle brackets must come back as
    // entities while the rest, brackets of the call included, stays as it was.
    EXPECT_NE(page.find("There is no run &lt;script&gt;alert(1)&lt;/script&gt; to compare with."), std::string::npos);
}

TEST_P(StatsServerTest, AnOlderDatabasesRunsGetTheirFiguresInTheBackgroundWhileTheBoardsServe) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    Start();
    long long ada = SendRanked("unmarked-1", "ada");
    ASSERT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
    // Set at once, so that a failure in the steps below does not make the teardown stop a server
    // that has already gone.
    server.pid = 0;
    CloseStorage(storage);
    storage = nullptr;
    // As the figures' step of the schema leaves a database from before them: no figures, and
    // every valid run due to have them.
    ASSERT_TRUE(ExecSql(db, "DELETE FROM run_stats; INSERT INTO run_stats_due (run_id, due_ms)"
                            " SELECT id, 0 FROM runs WHERE state = 'valid';"));
    Start();
    // Has to be asked right after the start, before the background work reaches this run. The same
    // address gives the figures later on.
    EXPECT_EQ(client->Get(("/api/runs/" + std::to_string(ada) + "/stats").c_str())->status, 404) << "none yet";
    EXPECT_EQ(Body(client->Get("/api/boards/all"))["rows"][0]["run"], ada) << "the board serves meanwhile";
    json figures;
    EXPECT_TRUE(WaitFor([&] {
        figures = Body(client->Get(("/api/runs/" + std::to_string(ada) + "/stats").c_str()));
        // The 404 answer is an object too, so the presence of the totals is what tells finished
        // figures from a refusal.
        return figures.contains("totals");
    }, 600)) << figures;
    EXPECT_EQ(figures["totals"]["kills"], 1000);
}

// The backend's name becomes the end of each test's name, so it may hold only characters that
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Backends, StatsServerTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- The player's sums, without a server

static PlayerRunRow Played(long long id, const char* standing, int timeMs, std::vector<int> splits, const char* state = "valid") {
    // The values are matched by position, so they must follow the order of the row's fields. The
    // date grows with the number, 2000 for run 2 and 1000 for run 1, which makes the higher number
    // the newer run.
    return PlayerRunRow{id, state, standing, 1, timeMs, 1000, id * 1000, splits, 0};
}

TEST(SumOfBestTest, TheBestOfEachStretchAddsUpAndTheBestRunCanSaveTheRest) {
    struct Case {
        const char* name;
        std::vector<PlayerRunRow> runs;  // newest first
        bool has;
        int sum, save;
    };
    // With the lost run, the stretches are 50 + 100 + 100 = 250, which is 50 under the best run's
    // 300; its time of 999 plays no part. With the tail, 100 + 100 + 100 + 50 = 350 is the run
    // itself, so nothing can be saved.
    const Case cases[] = {
        {"one run: nothing to save", {Played(1, "ranked", 300, {100, 200, 300})}, true, 300, 0},
        // Segments 100/100/100 and 80/130/60: best 80 + 100 + 60 = 240 against the best run's 270.
        {"two runs", {Played(2, "ranked", 270, {80, 210, 270}), Played(1, "ranked", 300, {100, 200, 300})}, true, 240, 30},
        // A lost run's first stretch counts; an invalid run's does not.
        {"a lost and an invalid run",
         {Played(3, "", 999, {50}), Played(4, "", 10, {5}, "invalid"), Played(1, "ranked", 300, {100, 200, 300})}, true, 250, 50},
        // A run past its last split keeps its own stretch to the end.
        {"a tail after the last split", {Played(1, "ranked", 350, {100, 200, 300})}, true, 350, 0},
        {"no figures", {Played(1, "ranked", 300, {})}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The list runs from the oldest best to the newest, so its last entry is the player's
        // current best. It must not be empty, because back() on an empty vector is undefined.
        std::vector<const PlayerRunRow*> bests = PersonalBests(c.runs);
        ASSERT_FALSE(bests.empty()) << c.name;
        // Neither value is a possible result, so a sum or saving that was never written shows up
        // in the comparison.
        int sum = -1, save = -1;
        EXPECT_EQ(SumOfBest(c.runs, *bests.back(), &sum, &save), c.has) << c.name;
        if (!c.has) continue;
        EXPECT_EQ(sum, c.sum) << c.name;
        EXPECT_EQ(save, c.save) << c.name;
    }
}

TEST(SumOfBestTest, PersonalBestsAreTheRankedRunsFasterThanAllBefore) {
    // Newest first: 5 (ranked 250), 4 (held 100), 3 (ranked 280), 2 (ranked 260), 1 (ranked 300).
    std::vector<PlayerRunRow> runs = {Played(5, "ranked", 250, {}), Played(4, "held", 100, {}), Played(3, "ranked", 280, {}),
                                      Played(2, "ranked", 260, {}), Played(1, "ranked", 300, {})};
    std::vector<long long> ids;
    for (const PlayerRunRow* r : PersonalBests(runs)) ids.push_back(r->id);
    // From the oldest on, 300 is the first best, 260 beats it, 280 does not, and 250 beats 260.
    // The held 100 is passed over; if it counted, run 5 would no longer be a best.
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 5}));
}
