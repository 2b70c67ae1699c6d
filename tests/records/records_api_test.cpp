// The API against a real server on loopback, on SQLite and on PostgreSQL: runs sent, played
// again by the real verifier and ranked; names and keys; files refused before queuing; boards,
// pages, the game page, health and metrics; and the server's own refusals to start.
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "players.h"
#include "records_test_support.h"
#include "replay/format.h"
#include "replay/recorder.h"
#include "storage.h"

using nlohmann::json;

// A request that got no answer gives a null value, and a body that is not JSON gives nlohmann's
// discarded value instead of an exception.
static json Body(const httplib::Result& result) {
    return result ? json::parse(result->body, nullptr, false) : json();
}

// The parameter names a database backend. SetUp makes only the database: a test calls Start
// itself, with its own settings, once any files the server needs exist. Requests go through the
// client, while Stored and the daily test open the same database directly, beside the running
// server.
class ApiTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { db = NewDatabase(GetParam()); }
    // The pid is 0 until a server runs, so a test that was skipped or failed before Start has
    // nothing to stop.
    void TearDown() override {
        if (server.pid > 0) {
            // An orderly stop must end with status 0, which makes shutdown a part of the tests
            // that leave their server running.
            EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
        }
        if (storage) CloseStorage(storage);
    }

    // Start({"--workers", "1"}) runs with "--db DB --workers 2 --workers 1". It may be called
    // again after StopServer: the database stays and the client is replaced.
    void Start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--db", db, "--workers", "2"});  // a test's own settings come last and win
        ASSERT_TRUE(StartServer(args, &server)) << ReadBytes(server.errors);
        // The port is known only once StartServer has filled in the server, so the client cannot
        // be made earlier.
        client.reset(new httplib::Client("127.0.0.1", server.port));
        client->set_read_timeout(30, 0);
    }

    // The run's state once the verifier is done with it.
    json Verified(long long runId) {
        // Polls the run through the API until its state is one of the three final ones; "queued"
        // and "verifying" keep it waiting. The result of WaitFor is not looked at: on a timeout
        // the last answer comes back as it is, so callers check "state" first and print the whole
        // run.
        json run;
        WaitFor([&] {
            run = Body(client->Get(("/api/runs/" + std::to_string(runId)).c_str()));
            std::string state = run.value("state", "");
            return state == "valid" || state == "invalid" || state == "unreadable";
        }, 300);
        return run;
    }

    // Whether the database holds a run of these bytes.
    bool Stored(const std::string& bytes) {
        // Asks the database and not the API, so a refused upload can be shown to have left nothing
        // behind. The lookup is by the SHA-256 of the bytes, whatever name they were sent under.
        // The storage is opened at the first call and kept until TearDown.
        std::string why;
        if (!storage) {
            EXPECT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
        }
        RunRecord run;
        // If the storage could not be opened, this gives false besides the failure already
        // recorded.
        return storage && FindRunBySha(storage, Sha256Hex(bytes.data(), bytes.size()), &run) == 1;
    }

    // Shared by the server, which gets it as --db, and by the test's own storage.
    std::string db;
    ServerProcess server = {0, 0, ""};
    std::unique_ptr<httplib::Client> client;
    // Null until Stored or a test opens it; TearDown closes it.
    Storage* storage = nullptr;
};

// A missing fixture is a failure and not a skip, so a suite run without its recordings cannot pass
// unnoticed. The failure does not end the test, which goes on with empty bytes.
static std::string Need(const std::string& name) {
    std::string bytes = Fixture(name);
    if (bytes.empty()) ADD_FAILURE() << "no fixture " << name << " (run the suite with tests/records/run)";
    return bytes;
}

// What the recording says of itself, read without playing it. Tests compare it with what the
// verifier found by playing the file again.
static ReplayResult RecordedResult(const std::string& bytes) {
    ReplayFile file;
    char why[160];
    EXPECT_TRUE(ParseReplay((const uint8_t*)bytes.data(), bytes.size(), &file, why, sizeof why)) << why;
    return file.result;
}

// The fixtures are the bot's games and carry its mark: they rank on the bots' board, by the
// same rules as the players' boards, and on no other.
TEST_P(ApiTest, WonRunsArePlayedAgainAndRankedByTheVerifiersTime) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string first = Need("won-1"), second = Need("won-2");
    Start();
    // The first upload under a new name claims that name: the answer is 202 with the run's address
    // and, this once, the 64-character key.
    httplib::Result sent = PostRun(*client, "ada", first);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 202) << sent->body;
    json accepted = Body(sent);
    EXPECT_EQ(accepted["state"], "queued");
    EXPECT_EQ(accepted["url"], "/api/runs/" + std::to_string(accepted["id"].get<long long>()));
    EXPECT_EQ(accepted["key"].get<std::string>().size(), 64u);
    long long adaRun = accepted["id"];

    // A known file gets 200 and not 202, the number of the run it already has, and no key,
    // although none was sent with it.
    httplib::Result again = PostRun(*client, "ada", first);  // the same file: the same run
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(Body(again)["id"], adaRun);
    EXPECT_FALSE(Body(again).contains("key"));

    httplib::Result bobSent = PostRun(*client, "bob", second);
    ASSERT_EQ(bobSent->status, 202) << bobSent->body;
    // Both runs are already queued before either is waited for, so the two workers may verify them
    // in any order.
    json bob = Verified(Body(bobSent)["id"]), ada = Verified(adaRun);
    ASSERT_EQ(ada["state"], "valid") << ada.dump();
    // The prefix "valid: won " is 11 characters; what follows it in the verdict is left open.
    EXPECT_EQ(ada["verdict"].get<std::string>().substr(0, 11), "valid: won ");
    EXPECT_EQ(ada["time_ms"], RecordedResult(first).runTimeMs);
    EXPECT_EQ(ada["kills"], RecordedResult(first).zombiesKilled);
    ASSERT_EQ(bob["state"], "valid") << bob.dump();
    // A bot's run is valid and has a standing of its own. It is not held, so there is no reason to
    // show.
    EXPECT_EQ(ada["standing"], "bot") << ada.dump();
    EXPECT_TRUE(ada["reason"].is_null()) << ada.dump();

    // The order depends on the fixtures' times, so it is worked out here. On equal times ada is
    // expected first, having been sent first.
    bool adaFirst = ada["time_ms"].get<int>() <= bob["time_ms"].get<int>();
    json board = Body(client->Get("/api/boards/bots"));
    ASSERT_EQ(board["rows"].size(), 2u) << board.dump();
    EXPECT_EQ(board["board"], "bots");
    EXPECT_EQ(board["rows"][0]["name"], adaFirst ? "ada" : "bob");
    EXPECT_EQ(board["rows"][0]["rank"], 1);
    // The rows must be an empty array: an answer without "rows" would give null and fail the
    // comparison.
    for (const char* name : {"all", "month", "day", "daily"})
        EXPECT_EQ(Body(client->Get((std::string("/api/boards/") + name).c_str()))["rows"], json::array()) << name;
    // The name is found whatever its case, and a span of 0 leaves the player's own row with no
    // neighbours.
    json around = Body(client->Get("/api/boards/bots/around/BOB?span=0"));
    ASSERT_EQ(around["rows"].size(), 1u) << around.dump();
    EXPECT_EQ(around["rows"][0]["name"], "bob");
    // Skipping one row and taking one gives the second player, whose rank must be 2: ranks count
    // from the top of the board, not of the page.
    json paged = Body(client->Get("/api/boards/bots?offset=1&limit=1"));
    ASSERT_EQ(paged["rows"].size(), 1u);
    EXPECT_EQ(paged["rows"][0]["rank"], 2);

    httplib::Result file = client->Get(("/api/runs/" + std::to_string(adaRun) + "/replay").c_str());
    ASSERT_TRUE(file);
    // The stored file comes back byte for byte, so a download can be watched or verified again.
    EXPECT_EQ(file->body, first);
    EXPECT_EQ(file->get_header_value("Content-Type"), "application/octet-stream");

    httplib::Result page = client->Get("/board/bots");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(">Bot runs</a>"), std::string::npos);
    EXPECT_NE(page->body.find("<a href=\"/players/ada\">ada</a>"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"/play/#watch=" + std::to_string(adaRun) + "\">Watch</a>"), std::string::npos);
    EXPECT_NE(page->body.find("Fair rules"), std::string::npos);
}

// The first upload claims "Ada", and the cases then run in order against that claim. A missing key
// is 401, a wrong or malformed one 403, and the right one is accepted in any spelling of the name.
TEST_P(ApiTest, AClaimedNameNeedsItsKey) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    Start();
    json claimed = Body(PostRun(*client, "Ada", Need("left-1")));
    std::string key = claimed.value("key", "");
    ASSERT_EQ(key.size(), 64u) << claimed.dump();
    // The file left-2 is refused three times before it is accepted. Had a refusal stored it, the
    // fourth case would get 200 for a known file instead of 202. The fifth case needs another file
    // for the same reason.
    const struct {
        const char* name;
        const char* fixture;
        std::string key;
        int status;
    } cases[] = {
        {"Ada", "left-2", "", 401},
        {"ada", "left-2", std::string(64, '0'), 403},
        {"ADA", "left-2", "not even hex", 403},
        {"ada", "left-2", key, 202},
        {"ADA", "left-3", key, 202},
    };
    for (const auto& c : cases) {
        std::string bytes = Need(c.fixture);
        httplib::Result result = PostRun(*client, c.name, bytes, c.key);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.name << " " << c.key << " " << result->body;
        // The status and the database must agree: a refused file is not stored, an accepted one
        // is.
        EXPECT_EQ(Stored(bytes), c.status == 202) << c.name;
        if (c.status == 202) {
            EXPECT_FALSE(Body(result).contains("key"));  // shown once, at the claim only
        } else {
            EXPECT_TRUE(Body(result)["error"].is_string());
        }
    }
    // Later uploads as "ada" and "ADA" leave the first run under the spelling it was sent with.
    EXPECT_EQ(Body(client->Get(("/api/runs/" + std::to_string(claimed["id"].get<long long>())).c_str()))["name"], "Ada");
}

TEST_P(ApiTest, FilesThatCannotRankAreRefusedWithTheReasonAndNotStored) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string good = Need("left-4");
    std::string version1 = ReadBytes(std::string(QUORB_RECORDS_SOURCE_DIR) + "/data/version1.qreplay");
    ASSERT_FALSE(version1.empty());
    // Most cases start from one good recording and change one thing, so the reason in the answer
    // can be pinned to that change. A readable replay that cannot rank is 422, a broken file or a
    // bad name 400, and a wrong content type 415.
    const struct {
        const char* what;
        std::string name, bytes, type;
        int status;
        const char* reason;
    } cases[] = {
        {"format version 1", "ada", version1, "application/octet-stream", 422, "version 1"},
        {"another game version", "ada", WithHeader(good, [](ReplayHeader* h) { snprintf(h->gameVersion, sizeof h->gameVersion, "0.0.1"); }), "application/octet-stream", 422,
         "game version 0.0.1"},
        {"another map", "ada", WithHeader(good, [](ReplayHeader* h) { h->courseHash ^= 1; }), "application/octet-stream", 422, "another map"},
        {"a run carrying its own map", "ada", WithCarriedMap(good), "application/octet-stream", 422, "another map"},
        {"not a replay", "ada", "GIF89a....", "application/octet-stream", 400, "not a replay"},
        {"truncated", "ada", good.substr(0, good.size() - 1), "application/octet-stream", 400, "truncated"},
        {"empty", "ada", "", "application/octet-stream", 400, ".qreplay"},
        {"a name too short", "ad", good, "application/octet-stream", 400, "3 to 16"},
        {"markup in the name", "<b>ada</b>", good, "application/octet-stream", 400, "3 to 16"},
        {"SQL in the name", "a';DELETE--", good, "application/octet-stream", 400, "3 to 16"},
        {"a form instead of a file", "ada", good, "application/x-www-form-urlencoded", 415, "octet-stream"},
    };
    Start({"--name-per-minute", "600"});  // every case under one name: the name's own limit is not what is tested
    for (const auto& c : cases) {
        // The name is percent-encoded so that "<b>ada</b>" and "a';DELETE--" arrive whole as the
        // name instead of breaking the query. The post is made directly because the content type
        // varies too.
        httplib::Result result =
            client->Post(("/api/runs?name=" + httplib::detail::encode_query_param(c.name)).c_str(), c.bytes, c.type.c_str());
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        std::string error = Body(result).value("error", "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // For the bad names this looks for the good recording itself, which no case may have
        // stored.
        EXPECT_FALSE(Stored(c.bytes)) << c.what;
    }
    // Nothing refused may have reached the queue either.
    EXPECT_EQ(Body(client->Get("/healthz"))["queued"], 0);
}

TEST_P(ApiTest, EveryRefusalIsAJsonSentence) {
    Start();
    // The limits of a page are tested just outside their range, 0 and 101. A month board refuses a
    // period with a day in it, %3Cb%3E decodes to "<b>", and a run number of 23 digits, too large
    // for 64 bits, is an unknown run like any other. The web page /board/week answers with the
    // same kind of JSON.
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/nothing", 404},          {"/api/runs/999999", 404},       {"/api/runs/abc", 404},
        {"/api/boards/week", 404},  {"/api/boards/all?limit=0", 400}, {"/api/boards/all?limit=101", 400},
        {"/api/boards/all?offset=-1", 400}, {"/api/boards/month?period=2026-12-01", 400},
        {"/api/boards/all/around/nobody", 404}, {"/api/boards/all/around/%3Cb%3E", 404},
        {"/api/runs/99999999999999999999999", 404}, {"/board/week", 404},
    };
    for (const auto& c : cases) {
        httplib::Result result = client->Get(c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        std::string error = Body(result).value("error", "");
        EXPECT_FALSE(error.empty()) << c.path << ": " << result->body;
        EXPECT_EQ(error.back(), '.') << c.path;
    }
}

TEST_P(ApiTest, RateLimitsAskToWait) {
    // The limit under test is the one on submissions, so the limit on names is raised out of the
    // way and each upload below also uses a new name.
    Start({"--submits-per-minute", "2", "--name-per-minute", "60"});
    int statuses[4];
    for (int i = 0; i < 4; i++) {
        httplib::Result result = PostRun(*client, "racer" + std::to_string(i), "not a replay");
        // No answer at all counts as 0, which matches none of the statuses expected below.
        statuses[i] = result ? result->status : 0;
        if (statuses[i] == 429) {
            EXPECT_GE(atoi(result->get_header_value("Retry-After").c_str()), 1);
        }
    }
    EXPECT_EQ(statuses[0], 400);  // refused for what it is: it counted all the same
    EXPECT_EQ(statuses[1], 400);
    // The third status is not checked; with two submissions allowed a minute, the fourth must have
    // run into the limit.
    EXPECT_EQ(statuses[3], 429);
}

TEST_P(ApiTest, AFullQueueAsksToComeBackAndStoresNothing) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    // One worker with a verifier that hangs, and one place in the queue: the first run occupies
    // the worker, the second the queue, and the third finds no room. These settings follow Start's
    // own, so one worker replaces the usual two.
    Start({"--queue-max", "1", "--verifier", StandIn("hang"), "--workers", "1"});
    json held = Body(PostRun(*client, "ada", Need("left-5")));
    std::string key = held.value("key", "");
    // The wait matters: while the first run is still queued it takes the only place, and the
    // second upload would be the one refused.
    ASSERT_TRUE(WaitFor([&] { return Body(client->Get("/api/runs/" + std::to_string(held["id"].get<long long>())))["state"] == "verifying"; }, 60));
    ASSERT_EQ(PostRun(*client, "ada", Need("left-6"), key)->status, 202);
    httplib::Result refused = PostRun(*client, "ada", Need("left-7"), key);
    ASSERT_TRUE(refused);
    // The upload itself is in order, so the answer is 503 with a time to come back, and the file
    // is not kept for later.
    EXPECT_EQ(refused->status, 503);
    EXPECT_GE(atoi(refused->get_header_value("Retry-After").c_str()), 1);
    EXPECT_FALSE(Stored(Need("left-7")));
    // A killed server has no status 0 to give, so it is stopped here and its result ignored,
    // instead of leaving it to TearDown's check.
    StopServer(&server, SIGKILL);
}

TEST_P(ApiTest, TheGamePageIsServedFromItsFolderOnly) {
    // The folder and its files are made before Start, which is given the folder as --site.
    std::string site = NewTempDir("site");
    ASSERT_TRUE(WriteBytes(site + "/index.html", "<title>Quorb</title>"));
    ASSERT_TRUE(WriteBytes(site + "/quorb.wasm", "wasm"));
    Start({"--site", site});
    httplib::Result index = client->Get("/play/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->body, "<title>Quorb</title>");
    httplib::Result wasm = client->Get("/play/quorb.wasm");
    // Browsers compile WebAssembly while it streams in only when it is served under this type.
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // The last two decode to paths that climb out of the folder with "..". They must get the same
    // 404 as a file that does not exist.
    for (const char* path : {"/play/missing.js", "/play/..%2F..%2Fetc%2Fpasswd", "/play/%2e%2e/records.db"}) {
        httplib::Result result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
}

TEST_P(ApiTest, HealthAndMetricsReportTheServer) {
    Start();
    httplib::Result health = client->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Body(health)["ok"], true);
    // One refused upload, to give the request counter below something to count.
    PostRun(*client, "ada", "not a replay");
    // A request is counted once its answer is sent, which the next request may overtake.
    std::string metrics, counted = "quorb_records_requests_total{route=\"POST /api/runs\",status=\"400\"} 1";
    // The lambda keeps the text it fetched last, so the checks after this read the same metrics in
    // which the count was found.
    EXPECT_TRUE(WaitFor([&] { return (metrics = client->Get("/metrics")->body).find(counted) != std::string::npos; }, 120))
        << metrics;
    // No run was accepted, yet these figures must be present with the value 0, not left out.
    EXPECT_NE(metrics.find("quorb_records_queued_runs 0"), std::string::npos);
    EXPECT_NE(metrics.find("quorb_records_stored_runs{state=\"valid\"} 0"), std::string::npos);
    EXPECT_NE(metrics.find("quorb_records_verify_seconds_count 0"), std::string::npos);
    EXPECT_NE(metrics.find("quorb_records_build_info{version=\"" + std::string(GameVersion) + "\"} 1\n"), std::string::npos);
    // Prometheus' naming: every counter ends in _total, and no other figure does.
    std::istringstream lines(metrics);
    // Reads lines such as "# TYPE quorb_records_requests_total counter": the name starts at
    // position 7 and ends at the next space.
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 7, "# TYPE ") != 0) continue;
        std::string name = line.substr(7, line.find(' ', 7) - 7);
        // The length is checked first, since a name shorter than "_total" would put the start of
        // the comparison before the string.
        bool total = name.size() > 6 && name.compare(name.size() - 6, 6, "_total") == 0;
        EXPECT_EQ(total, line.compare(line.size() - 8, 8, " counter") == 0) << line;
    }
}

TEST_P(ApiTest, TheDailyRunGoesOnTodaysDailyBoard) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string daily = Need("daily");
    // The game changes with the day, so whether the bot wins it is not fixed; a lost game has no
    // place on the board to test.
    if (RecordedResult(daily).outcome != ReplayWon) GTEST_SKIP() << "the bot did not win today's daily game";
    Start();
    json run = Verified(Body(PostRun(*client, "daily-ada", daily))["id"]);
    ASSERT_EQ(run["state"], "valid") << run.dump();
    EXPECT_FALSE(run["daily"].is_null()) << run.dump();
    // Recorded unmarked, the bot's daily game is held until a moderator lets it rank.
    ASSERT_EQ(run["standing"], "held") << run.dump();
    // The run is valid and belongs to today's game, but while held it must not show.
    EXPECT_EQ(Body(client->Get("/api/boards/daily"))["rows"], json::array());
    std::string why;
    // Approves the run directly in the database while the server is running. The server's next
    // answer must already show it, so a board kept from before the approval would fail here.
    ASSERT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
    ModerationOutcome outcome;
    Moderate(storage, ModerationAction{"approve", run["id"], "", "test", "", "", 0}, &outcome);
    ASSERT_EQ(outcome.status, ModerationDone) << outcome.message;
    json board = Body(client->Get("/api/boards/daily"));
    ASSERT_EQ(board["rows"].size(), 1u) << board.dump();
    EXPECT_EQ(board["rows"][0]["name"], "daily-ada");
}

// A page on another site may use the API only when the server names its origin; preflights of
// any other are refused, and the server's own pages never carry the headers.
TEST_P(ApiTest, OnlyTheNamedPageOriginMayUseTheApi) {
    const std::string allowed = "https://games.example.org";
    Start({"--allow-origin", allowed});
    // A GET from another origin still gets its 200: the missing header is what makes a browser
    // keep the answer from the page. The origin must match whole, so one that merely begins with
    // the allowed name gets no header. A refused preflight is 403.
    struct Case {
        const char* method;
        const char* path;
        std::string origin;
        int status;
        bool allowedHeaders;
    } cases[] = {
        {"GET", "/api/boards/all", allowed, 200, true},
        {"GET", "/api/boards/all", "https://evil.example.org", 200, false},
        {"GET", "/api/boards/all", allowed + ".evil.example.org", 200, false},
        {"GET", "/api/boards/all", "", 200, false},
        {"OPTIONS", "/api/runs", allowed, 204, true},
        {"OPTIONS", "/api/runs", "https://evil.example.org", 403, false},
        {"OPTIONS", "/api/runs", "", 403, false},
        {"GET", "/board/all", allowed, 200, false},
    };
    for (const Case& c : cases) {
        // Both preflight headers go with the GET requests too, which must not change their
        // answers.
        httplib::Headers headers = {{"Access-Control-Request-Method", "POST"},
                                    {"Access-Control-Request-Headers", "authorization, content-type"}};
        // An empty origin in the table means that no Origin header is sent, not an empty one.
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        httplib::Result r = std::string(c.method) == "GET" ? client->Get(c.path, headers) : client->Options(c.path, headers);
        std::string what = std::string(c.method) + " " + c.path + " from '" + c.origin + "'";
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->status, c.status) << what;
        // An absent header reads as an empty string, so one comparison covers both the headers
        // that must be there and those that must not.
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.allowedHeaders ? allowed : "") << what;
        if (c.allowedHeaders && r->status == 204) {
            EXPECT_NE(r->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos) << what;
            EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos) << what;
        }
    }
    // Without --allow-origin no origin gets the headers.
    ASSERT_EQ(StopServer(&server, SIGTERM), 0);
    // Starts again on the same database, this time with no origin named.
    Start();
    httplib::Result plain = client->Get("/api/boards/all", {{"Origin", allowed}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->get_header_value("Access-Control-Allow-Origin"), "");
}

// The backend's own text becomes the test's name, so it must keep to the letters, digits and
// underscores GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Starting: each refusal is one line on standard error and a failing status, before listening.
TEST(Startup, BadSettingsEndTheServerWithOneLine) {
    // One bad setting a case, each caught by a different check: numbers, the lease, the form of
    // the database address, connecting, opening the file, the media folder and the verifier
    // program.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--workers", "none"}, "--workers needs a whole number"},
        {{"--lease", "2"}, "a shorter lease can run out while a verifier still runs"},
        {{"--db", "mysql://x"}, "sqlite:FILE or postgresql://"},
        {{"--db", "postgresql://postgres@127.0.0.1:1/nothing"}, "cannot connect to the database"},
        {{"--db", "sqlite:/nonexistent-folder/records.db"}, "cannot open"},
        {{"--media", "/nonexistent-folder"}, "no game media"},
        {{"--verifier", "/nonexistent-program"}, "cannot run the verifier"},
    };
    for (const auto& c : cases) {
        ServerProcess server = {0, 0, ""};
        // StartServer must report failure; a server that started in spite of the setting would
        // fail the case.
        EXPECT_FALSE(StartServer(c.args, &server)) << c.says;
        std::string errors = ReadBytes(server.errors);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        // Counts line ends: exactly one means the message is there, finished, and not followed by
        // anything more.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST(Startup, HelpListsEveryOption) {
    std::string out = NewTempDir("help") + "/help.txt";
    // The shell puts the help in a file of its own; a status of 0 shows that asking for help is
    // not an error.
    ASSERT_EQ(system((BuildDir() + "/quorb-records --help > " + out).c_str()), 0);
    std::string help = ReadBytes(out);
    for (const char* option : {"--listen", "--db", "--site", "--media", "--workers", "--verifier", "--threads", "--lease",
                               "--queue-max", "--submits-per-minute", "--name-per-minute", "--reads-per-minute",
                               "--verify-seconds", "--verify-frames-per-second", "--verify-memory"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
