// The maps against a real server on loopback, on SQLite and on PostgreSQL: a map published from
// its author's won run, its board and pages, a second player's run ranked there with a medal, a
// run on a map not published refused, a next version with its carried runs, the featured map, a
// reported map hidden and restored; two servers sharing one PostgreSQL; backup and restore.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"
#include "verifier.h"

using nlohmann::json;

static const char Token[] = "moderators-token-for-the-map-tests";

// No answer becomes a null value. The parse is told not to throw, so a body that is not JSON comes
// back as a discarded value instead of ending the test with an exception.
static json Body(const httplib::Result& result) { return result ? json::parse(result->body, nullptr, false) : json(); }

static std::string TokenFile() {
    // Made once per process, so all servers of the run share one token file. The file ends with a
    // newline that the bearer headers in the tests do not carry.
    static std::string path = NewTempDir("map-token") + "/admin-token";
    WriteBytes(path, std::string(Token) + "\n");
    return path;
}

// A server whose verifier passes runs on the map it is given, and a client of it.
struct MapServer {
    // A pid of 0 means no server was started; the destructor relies on it.
    ServerProcess server = {0, 0, ""};
    std::unique_ptr<httplib::Client> client;

    // On failure client stays null, so a caller must stop there, as the tests do with ASSERT_TRUE.
    bool Start(const std::string& db) {
        if (!StartServer({"--db", db, "--workers", "2", "--verifier", StandIn("maps"), "--admin-token-file", TokenFile()},
                         &server))
            return false;
        client.reset(new httplib::Client("127.0.0.1", server.port));
        client->set_read_timeout(30, 0);
        return true;
    }
    // Stops the server when the owner goes out of scope, also after a failed ASSERT, and reports a
    // bad exit in the test that owned it. It uses EXPECT because fatal assertions cannot be used
    // in a destructor.
    ~MapServer() {
        if (server.pid > 0) {
            EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
        }
    }

    // Without a key no Authorization header is sent, as when a name is used for the first time.
    httplib::Result Send(const std::string& path, const std::string& bytes, const std::string& key = "") {
        httplib::Headers headers;
        if (!key.empty()) headers.insert({"Authorization", "Bearer " + key});
        return client->Post(path.c_str(), headers, bytes, "application/octet-stream");
    }
    httplib::Result PostJson(const std::string& path, const json& body, const std::string& bearer = "") {
        httplib::Headers headers;
        if (!bearer.empty()) headers.insert({"Authorization", "Bearer " + bearer});
        return client->Post(path.c_str(), headers, body.dump(), "application/json");
    }
    // Gives the body whatever the status was, so an error reply is returned as JSON too; use
    // Status where the code itself matters.
    json Get(const std::string& path) { return Body(client->Get(path.c_str())); }
    // Returns 0 when there was no answer, which matches no expected status.
    int Status(const std::string& path) {
        httplib::Result result = client->Get(path.c_str());
        return result ? result->status : 0;
    }
    // The map once its author's run has a verdict.
    json Settled(long long mapId) {
        json map;
        // A reply without a state counts as pending and keeps the polling going. If the wait runs
        // out, the last reply is returned, and the caller's check of the state fails on it.
        WaitFor([&] {
            map = Get("/api/maps/" + std::to_string(mapId));
            return map.value("state", "pending") != "pending";
        }, 300);
        return map;
    }
    json Verified(long long runId) {
        json run;
        // Waits for one of the two verdicts by name, so a queued run, or a reply without a state,
        // is asked for again.
        WaitFor([&] {
            run = Get("/api/runs/" + std::to_string(runId));
            return run.value("state", "") == "valid" || run.value("state", "") == "invalid";
        }, 300);
        return run;
    }
    // The query is what follows /api/boards/, such as "all?map=3". A reply without rows gives
    // null, whose size is 0, so a poll on the size just goes on.
    json Board(const std::string& query) { return Get("/api/boards/" + query)["rows"]; }
};

// gtest builds a new fixture for each test, so no maps, keys or rate counts pass from one test to
// the next; board's destructor then stops the server.
class MapsApiTest : public ::testing::TestWithParam<std::string> {
protected:
    // A skip here returns before the server is started and keeps the test body from running; the
    // destructor then finds pid 0 and has nothing to stop.
    void SetUp() override {
        won = Fixture("unmarked-1");
        if (won.empty()) GTEST_SKIP() << "no recorded replays: run the suite with make test-records";
        SKIP_UNLESS_RUNS_CAN_RANK();
        db = NewDatabase(GetParam());
        ASSERT_TRUE(board.Start(db)) << ReadBytes(board.server.errors);
    }

    // Publishes a map with its author's run; the answer.
    json Publish(const std::string& name, const std::string& map, int timeMs, const std::string& key = "",
                 const std::string& extra = "") {
        // extra is joined to the query as it is, so it must begin with "&" and already be
        // percent-encoded.
        httplib::Result result = board.Send("/api/maps?name=" + name + extra, RunOnMap(won, map, timeMs), key);
        // EXPECT, since an ASSERT cannot return from a function that gives back a value; the
        // caller goes on with whatever body came.
        EXPECT_TRUE(result && result->status == 202) << (result ? result->body : "no answer");
        return Body(result);
    }

    // The recorded win from which RunOnMap makes every run in these tests, with the map and the
    // time each one needs.
    std::string won, db;
    MapServer board;
};

TEST_P(MapsApiTest, AMapPublishedFromAWonRunHasABoardMedalsVersionsAndPages) {
    // The map's name decodes to "Crossing <one>": markup on purpose, so that the page checks below
    // have something to find escaped.
    json published = Publish("ada", TestMap(1), 250000, "", "&map_name=Crossing%20%3Cone%3E");
    std::string adaKey = published["key"];
    long long mapId = published["map"];
    std::string id = std::to_string(mapId);
    // The medals, the board and the published state are there only after the verdict, so
    // everything below depends on this wait.
    json map = board.Settled(mapId);
    EXPECT_EQ(map["state"], "published");
    EXPECT_EQ(map["author_time_ms"], 250000);
    // The gold limit is a tenth above the author's time: 250000 + 25000 = 275000.
    EXPECT_EQ(map["medals"]["gold"], 275000);
    EXPECT_EQ(map["name"], "Crossing <one>");
    EXPECT_EQ(board.client->Get(("/api/maps/" + id + "/map").c_str())->body, TestMap(1));
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(board.client->Get(("/api/maps/" + id + "/picture").c_str())->body.substr(1, 3), "PNG");
    EXPECT_EQ(board.Get("/api/maps")["maps"][0]["id"], mapId);
    // The author was published as "ada" and the map as "Crossing <one>", so these two searches
    // also show that case is ignored and that part of a map's name is enough.
    EXPECT_EQ(board.Get("/api/maps?author=ADA")["maps"].size(), 1u);
    EXPECT_EQ(board.Get("/api/maps?name=crossing")["maps"].size(), 1u);
    EXPECT_TRUE(board.Get("/api/maps?name=nothing")["maps"].empty());
    for (const char* bad : {"/api/maps?order=best", "/api/maps?limit=101", "/api/maps?author=a"})
        EXPECT_EQ(board.Status(bad), 400) << bad;

    // A second player's run on the map is verified on the server's copy and ranked there.
    httplib::Result sent = board.Send("/api/runs?name=bob", RunOnMap(won, TestMap(1), 270000));
    ASSERT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "");
    json run = board.Verified(Body(sent)["id"]);
    EXPECT_EQ(run["standing"], "ranked");
    EXPECT_EQ(run["map"], mapId);
    EXPECT_EQ(run["medal"], "gold");
    EXPECT_EQ(run["rank"], 2);
    EXPECT_EQ(run["verdict"], "valid: on " + std::string(100, 'A'));
    json rows = board.Board("all?map=" + id);
    // The author's own run counts as a row of the board, so one other player makes two.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["name"], "bob");
    // Runs on a published map stay off the general board; it is still empty after two ranked ones.
    EXPECT_TRUE(board.Board("all").empty());
    EXPECT_EQ(board.Get("/api/boards/all/around/bob?map=" + id)["rows"].size(), 2u);
    // A map has no daily board, and that is answered like a map that does not exist; a map number
    // that does not parse is a bad request.
    EXPECT_EQ(board.Status("/api/boards/daily?map=" + id), 404);
    EXPECT_EQ(board.Status("/api/boards/all?map=9999"), 404);
    EXPECT_EQ(board.Status("/api/boards/all?map=x1"), 400);
    // Only bob is counted: the author's run on the same board adds nothing to the gold holders.
    EXPECT_EQ(board.Get("/api/maps/" + id)["medal_holders"]["gold"], 1);

    // A run on a map that is not published is refused with how to publish it.
    httplib::Result unpublished = board.Send("/api/runs?name=cyd", RunOnMap(won, TestMap(50), 260000));
    ASSERT_TRUE(unpublished);
    EXPECT_EQ(unpublished->status, 422);
    EXPECT_NE(unpublished->body.find("quorb-replay publish"), std::string::npos) << unpublished->body;

    // cyd's run (an odd time) will not play the same on the next version; bob's will.
    sent = board.Send("/api/runs?name=cyd", RunOnMap(won, TestMap(1), 280001));
    ASSERT_TRUE(sent && sent->status == 202);
    board.Verified(Body(sent)["id"]);
    // A new version is sent with the author's key and the number of the map it follows, and it
    // gets a map number of its own.
    json next = Publish("ada", TestMap(2), 240000, adaKey, "&version_of=" + id);
    long long nextId = next["map"];
    EXPECT_EQ(board.Settled(nextId)["version"], 2);
    // Both conditions are needed. Two rows alone could be seen while cyd's carried run is still
    // waiting, and an empty queue alone does not show that the rows are in. A health reply without
    // the count is taken as 1, so it does not end the wait.
    ASSERT_TRUE(WaitFor([&] { return board.Get("/healthz").value("queued", 1) == 0 &&
                                     board.Board("all?map=" + std::to_string(nextId)).size() >= 2; }, 300));
    rows = board.Board("all?map=" + std::to_string(nextId));
    // Exactly two, with nothing left in the queue, shows that cyd's run was tried and left out.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // ada leads with the 240000 sent with this version; bob follows with the run carried from the
    // first one.
    EXPECT_EQ(rows[0]["name"], "ada");
    EXPECT_EQ(rows[1]["name"], "bob");
    EXPECT_EQ(board.Get("/api/maps/" + std::to_string(nextId))["versions"].size(), 2u);

    // The pages, without JavaScript, everything a player gave escaped.
    std::string page = board.client->Get(("/maps/" + id).c_str())->body;
    // The first part is the escaped name; the last shows that the old version's page names the
    // newer one.
    for (const char* part : {"Crossing &lt;one&gt;", "/play/#watch=", "/play/#race=", "/play/#map=", "/map\" download",
                             "Version 2"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    std::string list = board.client->Get("/maps")->body;
    EXPECT_NE(list.find("/api/maps/" + id + "/picture"), std::string::npos);
    EXPECT_EQ(list.find("<one>"), std::string::npos);
    EXPECT_EQ(list.find("Featured map"), std::string::npos);  // none is featured

    // The author renames it with the key; nobody else can.
    EXPECT_EQ(board.PostJson("/api/maps/" + id + "/edit", {{"name", "Crossing"}}, "0000")->status, 403);
    EXPECT_EQ(board.PostJson("/api/maps/" + id + "/edit", {{"name", "Crossing"}, {"description", "wide"}}, adaKey)->status, 200);
    EXPECT_EQ(board.Get("/api/maps/" + id)["description"], "wide");
    // ada, bob and cyd: carrying runs to the new version takes none away from the old one, and
    // neither does the new name.
    EXPECT_EQ(board.Board("all?map=" + id).size(), 3u);  // its board stays
}

TEST_P(MapsApiTest, AFeaturedMapAndAReportedMapHiddenAndRestored) {
    long long mapId = Publish("ada", TestMap(1), 250000)["map"];
    long long otherId = Publish("bob", TestMap(2), 250000)["map"];
    // Both maps must be settled first, as the list is later expected to hold the other one when
    // this one is hidden.
    board.Settled(mapId), board.Settled(otherId);
    std::string id = std::to_string(mapId);
    EXPECT_EQ(board.Status("/api/featured"), 404);
    httplib::Result featured = board.PostJson("/api/admin/maps/" + id + "/feature-day", {{"actor", "mo"}}, Token);
    ASSERT_TRUE(featured && featured->status == 200) << (featured ? featured->body : "");
    // Sent after the map was featured, with a wrong token; the checks that follow still find the
    // first request's map in place.
    EXPECT_EQ(board.PostJson("/api/admin/maps/" + id + "/feature-day", json::object(), "wrong-token-of-some-length")->status, 401);
    json now = board.Get("/api/featured");
    EXPECT_EQ(now["map"], mapId);
    EXPECT_EQ(board.Get("/api/maps?order=featured")["maps"][0]["id"], mapId);
    EXPECT_EQ(board.Get("/api/boards/featured")["rows"].size(), 1u);  // the author's run of today
    EXPECT_NE(board.client->Get("/board/all")->body.find("Featured map"), std::string::npos);
    EXPECT_NE(board.client->Get("/maps")->body.find("Featured map this day: <a href=\"/maps/" + id + "\">"), std::string::npos);

    // The reason holds markup, as a player may send any text.
    json report = {{"reason", "<script>rude</script>"}, {"name", "cyd"}};
    EXPECT_EQ(board.PostJson("/api/maps/" + id + "/report", report)->status, 202);
    // An empty reason is refused as a bad request, an unknown map as not found; neither adds to
    // the list of reported maps checked next.
    EXPECT_EQ(board.PostJson("/api/maps/" + id + "/report", {{"reason", ""}})->status, 400);
    EXPECT_EQ(board.PostJson("/api/maps/9999/report", {{"reason", "x"}})->status, 404);
    json reported = Body(board.client->Get("/api/admin/maps/reported", {{"Authorization", std::string("Bearer ") + Token}}));
    ASSERT_EQ(reported["maps"].size(), 1u);
    EXPECT_EQ(reported["maps"][0]["id"], mapId);

    EXPECT_EQ(board.PostJson("/api/admin/maps/" + id + "/hide", json::object(), Token)->status, 400);  // a reason is needed
    EXPECT_EQ(board.PostJson("/api/admin/maps/" + id + "/hide", {{"reason", "rude"}, {"actor", "mo"}}, Token)->status, 200);
    // To the public a hidden map looks like one that does not exist: its data, its page and its
    // board all give 404, and a run on it is refused with 422 as for an unpublished map.
    EXPECT_EQ(board.Status("/api/maps/" + id), 404);
    EXPECT_EQ(board.Status("/maps/" + id), 404);
    EXPECT_EQ(board.Status("/api/boards/all?map=" + id), 404);
    // What is left is bob's map, untouched by the hiding.
    EXPECT_EQ(board.Get("/api/maps")["maps"].size(), 1u);
    httplib::Result run = board.Send("/api/runs?name=dee", RunOnMap(won, TestMap(1), 260000));
    EXPECT_EQ(run->status, 422);
    json log = Body(board.client->Get("/api/admin/log", {{"Authorization", std::string("Bearer ") + Token}}));
    // The log lists the newest entry first. The feature-day entry comes directly after the hide,
    // so the hide refused for want of a reason left no entry.
    EXPECT_EQ(log["log"][0]["action"], "hide");
    EXPECT_EQ(log["log"][0]["target"], "map " + id);
    EXPECT_EQ(log["log"][1]["action"], "feature-day");
    EXPECT_EQ(board.PostJson("/api/admin/maps/" + id + "/restore", {{"actor", "mo"}}, Token)->status, 200);
    EXPECT_EQ(board.Get("/api/maps/" + id)["state"], "published");
    // Restoring brings the board back with the author's run on it, without a new verdict.
    EXPECT_EQ(board.Board("all?map=" + id).size(), 1u);
}

TEST_P(MapsApiTest, FloodsAreRefusedWithRetryAfter) {
    int refused = 0;
    // Each upload carries a different map, so none repeats an earlier one. The server runs with
    // its default limits, and one of them has to bite within ten uploads; the loop ends at the
    // first 429, and other statuses are passed over.
    for (int i = 0; i < 10 && !refused; i++) {
        httplib::Result result = board.Send("/api/maps?name=flood", RunOnMap(won, TestMap(100 + i), 250000));
        ASSERT_TRUE(result);
        if (result->status == 429) {
            refused++;
            EXPECT_FALSE(result->get_header_value("Retry-After").empty());
        }
    }
    EXPECT_EQ(refused, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, MapsApiTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(MapsOnSharedDatabase, TwoServersServeTheSameMapsAtOnce) {
    if (!getenv("QUORB_RECORDS_POSTGRES")) GTEST_SKIP() << "no PostgreSQL for this run";
    std::string won = Fixture("unmarked-1");
    if (won.empty()) GTEST_SKIP() << "no recorded replays";
    // One database for both servers: a map or run taken in by one can reach the other only through
    // it.
    std::string db = NewDatabase("postgres");
    MapServer first, second;
    ASSERT_TRUE(first.Start(db));
    ASSERT_TRUE(second.Start(db));
    httplib::Result result = first.Send("/api/maps?name=ada", RunOnMap(won, TestMap(1), 250000));
    ASSERT_TRUE(result && result->status == 202);
    long long mapId = Body(result)["map"];
    // Published through the first server and polled through the second, so the state cannot come
    // from the memory of the server that took it in.
    EXPECT_EQ(second.Settled(mapId)["state"], "published");
    EXPECT_EQ(second.client->Get(("/api/maps/" + std::to_string(mapId) + "/map").c_str())->body, TestMap(1));
    result = second.Send("/api/runs?name=bob", RunOnMap(won, TestMap(1), 260000));
    ASSERT_TRUE(result && result->status == 202);
    second.Verified(Body(result)["id"]);
    // The other direction: bob's run was sent to the second server, and the first must show it
    // beside the author's.
    EXPECT_EQ(first.Board("all?map=" + std::to_string(mapId)).size(), 2u);
}

TEST(MapsBackup, ACopyRestoredKeepsTheMapsAndTheirPictures) {
    std::string won = Fixture("unmarked-1");
    if (won.empty()) GTEST_SKIP() << "no recorded replays";
    std::string db = NewDatabase("sqlite"), dir = NewTempDir("maps-backup"), output;
    std::string id, picture;
    {
        // Lives only in this block; its end stops the server, so the backup below copies a
        // database that no server is using.
        MapServer original;
        ASSERT_TRUE(original.Start(db));
        httplib::Result result = original.Send("/api/maps?name=ada", RunOnMap(won, TestMap(1), 250000));
        ASSERT_TRUE(result && result->status == 202);
        id = std::to_string(Body(result)["map"].get<long long>());
        original.Settled(std::stoll(id));
        // Kept to be compared byte for byte with what the restored server sends.
        picture = original.client->Get(("/api/maps/" + id + "/picture").c_str())->body;
    }
    ASSERT_EQ(RunProgram({BuildDir() + "/quorb-records", "backup", "--db", db, dir + "/copy.db"}, &output), 0) << output;
    ASSERT_EQ(RunProgram({BuildDir() + "/quorb-records", "restore", "--db", "sqlite:" + dir + "/restored.db", dir + "/copy.db"},
                         &output), 0) << output;
    MapServer restored;
    // Starts on the restored file alone. There is no wait for a verdict here, because the
    // published state must come back with the copy.
    ASSERT_TRUE(restored.Start("sqlite:" + dir + "/restored.db"));
    EXPECT_EQ(restored.Get("/api/maps/" + id)["state"], "published");
    EXPECT_EQ(restored.client->Get(("/api/maps/" + id + "/map").c_str())->body, TestMap(1));
    EXPECT_EQ(restored.client->Get(("/api/maps/" + id + "/picture").c_str())->body, picture);
    EXPECT_EQ(restored.Board("all?map=" + id).size(), 1u);
}

// The real verifier: the bot's win on a designed map (sent unmarked, as a person's) is held with
// its map for its machine-like input, a moderator's approval publishes both with the verifier's
// time, and a second player's run of the same game on it is played on the server's copy and
// earns the author's medal.
TEST(MapsVerified, TheBotsWinOnADesignedMapPublishesItAndRanksOnIt) {
    // The map file is read only to see that it is there; what gets uploaded is the replay, and the
    // server takes the map from it.
    std::string won = Fixture("map-won"), map = ReadBytes(FixturesDir() + "/designed-1.map");
    if (won.empty() || map.empty()) GTEST_SKIP() << "no recorded game on a designed map";
    ReplayFile file;
    char why[160];
    // Parsed in the test as well, for the recorded outcome and for the time that the server's
    // author time is compared with.
    ASSERT_TRUE(ParseReplay((const uint8_t*)won.data(), won.size(), &file, why, sizeof why)) << why;
    if (file.result.outcome != ReplayWon) GTEST_SKIP() << "the bot did not win the designed map";
    ServerProcess server = {0, 0, ""};
    std::string db = NewDatabase("sqlite"), output;
    // No verifier is named, unlike in MapServer, so the server runs its own default.
    ASSERT_TRUE(StartServer({"--db", db, "--workers", "2"}, &server)) << ReadBytes(server.errors);
    auto approve = [&](long long runId) {
        // Works on the database directly, while the server has it open, and gives back the
        // program's exit status; output keeps its text for the failure message.
        return RunProgram({BuildDir() + "/quorb-records", "admin", "--db", db, "approve", std::to_string(runId)}, &output);
    };
    httplib::Client client("127.0.0.1", server.port);
    client.set_read_timeout(60, 0);
    httplib::Result sent = client.Post("/api/maps?name=ada", won, "application/octet-stream");
    ASSERT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "no answer");
    long long mapId = Body(sent)["map"];
    json published;
    ASSERT_TRUE(WaitFor([&] {
        published = Body(client.Get(("/api/maps/" + std::to_string(mapId)).c_str()));
        return published.value("state", "pending") != "pending";
    }, 600));
    EXPECT_EQ(published["state"], "held") << published.dump();
    // The approval is given to the author's run, not to the map; the map is published along with
    // it.
    ASSERT_EQ(approve(Body(sent)["run"]), 0) << output;
    published = Body(client.Get(("/api/maps/" + std::to_string(mapId)).c_str()));
    EXPECT_EQ(published["state"], "published") << published.dump();
    EXPECT_EQ(published["author_time_ms"], file.result.runTimeMs);
    EXPECT_EQ(published["name"], "Designed 1");
    sent = client.Post("/api/runs?name=bob", VariantOf(won, 1), "application/octet-stream");
    ASSERT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "no answer");
    json run;
    ASSERT_TRUE(WaitFor([&] {
        run = Body(client.Get(("/api/runs/" + std::to_string(Body(sent)["id"].get<long long>())).c_str()));
        return run.value("state", "queued") == "valid" || run.value("state", "queued") == "invalid";
    }, 600));
    EXPECT_EQ(run["state"], "valid") << run.dump();
    // State and standing are separate: the verifier found the run valid, yet it is not ranked
    // until a moderator approves it.
    EXPECT_EQ(run["standing"], "held");
    ASSERT_EQ(approve(run["id"]), 0) << output;
    // Read again because the approval changed the stored run, not the copy held here.
    run = Body(client.Get(("/api/runs/" + std::to_string(run["id"].get<long long>())).c_str()));
    EXPECT_EQ(run["standing"], "ranked");
    EXPECT_EQ(run["map"], mapId);
    // bob's run is the same game and so has the author's own time, which earns the author medal
    // instead of gold.
    EXPECT_EQ(run["medal"], "author");
    EXPECT_EQ(Body(client.Get(("/api/boards/all?map=" + std::to_string(mapId)).c_str()))["rows"].size(), 2u);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
}

// A run carried to a new version is judged by what its input does there: on a map that plays
// the same, the verdict and the time are the recorded game's.
TEST(MapsVerified, ACarriedRunIsJudgedByWhatItsInputDoesOnTheMapItCarries) {
    std::string won = Fixture("map-won");
    if (won.empty()) GTEST_SKIP() << "no recorded game on a designed map";
    ReplayFile file;
    char why[160];
    ASSERT_TRUE(ParseReplay((const uint8_t*)won.data(), won.size(), &file, why, sizeof why)) << why;
    VerifierSetup setup = {BuildDir() + "/quorb-records-verify", MediaDir(), 5, 1000, 512LL << 20, false};
    VerifierResult plain, carried;
    // The verifier is called directly, without a server or a database. The same replay is judged
    // twice, and only the last argument of the second call marks it as carried.
    RunVerifier(setup, won, (int)file.header.frameCount, &plain);
    RunVerifier(setup, won, (int)file.header.frameCount, &carried, true);
    EXPECT_EQ(plain.state, "valid") << plain.verdict;
    EXPECT_EQ(carried.state, "valid") << carried.verdict;
    // The wording shows that the second call really took the carried path; without this, equal
    // times and kills could come from two plain checks.
    EXPECT_NE(carried.verdict.find("played on this version of its map"), std::string::npos) << carried.verdict;
    EXPECT_EQ(carried.timeMs, plain.timeMs);
    EXPECT_EQ(carried.kills, plain.kills);
    EXPECT_EQ(carried.outcome, plain.outcome);
}
