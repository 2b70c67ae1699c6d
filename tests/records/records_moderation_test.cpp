// The fair board on real servers, on SQLite and on PostgreSQL: the bot's marked runs on the bots'
// board only; its unmarked runs held, off every board, then approved or rejected over the admin
// API; bans refusing new runs; the admin API's token; an older database's runs measured in the
// background; and two servers on one PostgreSQL sharing the moderators' decisions.
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"

using nlohmann::json;

static const char Token[] = "moderators-token-for-the-tests";

// Does not throw: no answer gives a null value and text that is not JSON gives a discarded one.
// Neither contains "id" or counts as an object, so the callers' checks catch both.
static json Body(const httplib::Result& result) {
    return result ? json::parse(result->body, nullptr, false) : json();
}

static std::string TokenFile() {
    // The directory is made once per process, so every server started here reads the same token
    // file.
    static std::string path = NewTempDir("token") + "/admin-token";
    // The token is the first line alone. The second is there so that a test can offer it and be
    // turned away.
    WriteBytes(path, std::string(Token) + "\nnot part of the token\n");
    return path;
}

// Unlike a skip, a missing recording is a failure here. It does not end the test, though: empty
// bytes are returned and the post that follows fails as well.
static std::string Need(const std::string& name) {
    std::string bytes = Fixture(name);
    if (bytes.empty()) ADD_FAILURE() << "no fixture " << name << " (run the suite with tests/records/run)";
    return bytes;
}

// A server and a client of it, with the moderators' token given.
struct Board {
    // A pid of 0 means no server was started, and Stop checks for that.
    ServerProcess server = {0, 0, ""};
    std::unique_ptr<httplib::Client> client;

    bool Start(const std::string& db, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db", db, "--workers", "3", "--admin-token-file", TokenFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!StartServer(args, &server)) return false;
        // The client can only be made now, because the port is known once the server has started.
        client.reset(new httplib::Client("127.0.0.1", server.port));
        client->set_read_timeout(30, 0);
        return true;
    }
    // SIGTERM asks for an orderly end, and the tests expect 0 from it, so a server that fails
    // while closing down fails the test.
    int Stop() { return server.pid > 0 ? StopServer(&server, SIGTERM) : 0; }
    // A failed ASSERT leaves the test early, and this still ends the server process.
    ~Board() { Stop(); }

    // Sent without the token, so it sees what the public sees.
    json Get(const std::string& path) { return Body(client->Get(path.c_str())); }
    // Uses the right token unless told otherwise; an empty one leaves the header out, which is a
    // different case from a wrong one. A GET ignores the body.
    httplib::Result Admin(const std::string& method, const std::string& path, const json& body = json::object(),
                          const std::string& token = Token) {
        httplib::Headers headers;
        if (!token.empty()) headers.insert({"Authorization", "Bearer " + token});
        if (method == "GET") return client->Get(path.c_str(), headers);
        return client->Post(path.c_str(), headers, body.dump(), "application/json");
    }
    // The run once verified.
    json Verified(long long runId) {
        json run;
        // Polls until the verifier has decided either way. If the time runs out, the run as last
        // seen is returned, and the caller's check of its state or standing then fails and prints
        // it.
        WaitFor([&] {
            run = Get("/api/runs/" + std::to_string(runId));
            std::string state = run.value("state", "");
            return state == "valid" || state == "invalid" || state == "unreadable";
        }, 180);
        return run;
    }
    // The names on a board, best first.
    std::string Names(const std::string& board) {
        // One string such as "ann bob" checks who is on the board and in which order with a single
        // comparison; an empty board gives an empty string.
        std::string names;
        json rows = Get("/api/boards/" + board)["rows"];
        for (const json& row : rows) names += (names.empty() ? "" : " ") + row["name"].get<std::string>();
        return names;
    }
};

// The parameter is the back end's name, from which NewDatabase makes each test its own database.
class ModeratedServerTest : public ::testing::TestWithParam<std::string> {};

// One long story on one server, where each step depends on the standing the step before left.
// First come the verdicts, then approval and rejection of one run, then a ban around another, and
// last the audit log.
TEST_P(ModeratedServerTest, TheBotsRunsAreKeptApartAndHeldUntilAModeratorDecides) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    Board board;
    ASSERT_TRUE(board.Start(NewDatabase(GetParam()))) << ReadBytes(board.server.errors);
    json marked = Body(PostRun(*board.client, "botty", Need("won-1")));
    ASSERT_TRUE(marked.contains("id")) << marked.dump();
    std::vector<long long> unmarked;
    std::vector<std::string> keys;
    // Each run has its own player, so each answer brings a new key. They are kept because a banned
    // player's later run must be refused with the right key.
    for (int seed = 1; seed <= 5; seed++) {
        json sent = Body(PostRun(*board.client, "player" + std::to_string(seed), Need("unmarked-" + std::to_string(seed))));
        ASSERT_TRUE(sent.contains("id")) << sent.dump();
        unmarked.push_back(sent["id"]);
        keys.push_back(sent["key"]);
    }
    json bot = board.Verified(marked["id"]);
    EXPECT_EQ(bot["standing"], "bot") << bot.dump();
    // A marked run goes to the bots' board without an explanation; the held ones below do give a
    // reason.
    EXPECT_TRUE(bot["reason"].is_null());
    for (long long runId : unmarked) {
        json run = board.Verified(runId);
        ASSERT_EQ(run["state"], "valid") << run.dump();
        EXPECT_EQ(run["standing"], "held") << run.dump();
        // Compares only the first 17 characters, the length of "Held for review: ", since the
        // measurement that follows differs from run to run.
        EXPECT_EQ(run["reason"].get<std::string>().compare(0, 17, "Held for review: "), 0) << run.dump();
        EXPECT_TRUE(run["rank"].is_null());
    }
    EXPECT_EQ(board.Names("bots"), "botty");
    // Five valid runs are in the database, but until a moderator decides none shows on the boards
    // of any period.
    for (const char* name : {"all", "month", "day"}) EXPECT_EQ(board.Names(name), "") << name;
    std::string metrics = board.client->Get("/metrics")->body;
    // The line break is part of the search, so that a count such as 50 cannot pass for 5.
    EXPECT_NE(metrics.find("quorb_records_runs_standing{standing=\"held\"} 5\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("quorb_records_runs_standing{standing=\"bot\"} 1\n"), std::string::npos) << metrics;

    json held = Body(board.Admin("GET", "/api/admin/runs?standing=held"));
    ASSERT_EQ(held["runs"].size(), 5u) << held.dump();
    // The list has the newest first, so the last run sent, number 4, heads it, with a link for
    // watching it.
    EXPECT_EQ(held["runs"][0]["watch"], "/play/#watch=" + std::to_string(unmarked[4]));

    std::string first = "/api/admin/runs/" + std::to_string(unmarked[0]);
    // The standing sent is the one the moderator saw. The decision is made only if the run still
    // has it.
    httplib::Result approved = board.Admin("POST", first + "/approve", {{"standing", "held"}, {"actor", "ann"}});
    ASSERT_EQ(approved->status, 200) << approved->body;
    EXPECT_EQ(Body(approved)["after"], "ranked");
    EXPECT_EQ(board.Get("/api/runs/" + std::to_string(unmarked[0]))["rank"], 1);
    EXPECT_EQ(board.Names("all"), "player1");
    // The same request a second time: the run is ranked by now, not held, so it is a conflict and
    // nothing is changed.
    EXPECT_EQ(board.Admin("POST", first + "/approve", {{"standing", "held"}})->status, 409) << "decided already";

    std::string markup = "<script>alert('x')</script> & a bot";
    // No standing is given here, so the rejection applies to the run as it is, even though it was
    // approved a moment ago.
    httplib::Result rejected = board.Admin("POST", first + "/reject", {{"reason", markup}});
    ASSERT_EQ(rejected->status, 200) << rejected->body;
    json gone = board.Get("/api/runs/" + std::to_string(unmarked[0]));
    EXPECT_EQ(gone["standing"], "rejected");
    // The reason comes back character for character; the JSON does not escape it for a page, so
    // whoever displays it must treat it as text.
    EXPECT_EQ(gone["reason"], markup);
    EXPECT_EQ(board.Names("all"), "");

    // A banned name sends nothing more, and its runs leave the boards until it is unbanned.
    std::string second = "/api/admin/runs/" + std::to_string(unmarked[1]);
    ASSERT_EQ(board.Admin("POST", second + "/approve")->status, 200);
    EXPECT_EQ(board.Names("all"), "player2");
    // The name is given in capitals on purpose: a ban finds the player whatever the case.
    ASSERT_EQ(board.Admin("POST", "/api/admin/names/PLAYER2/ban", {{"reason", "sent the bot's play"}})->status, 200);
    EXPECT_EQ(board.Names("all"), "");
    json hidden = board.Get("/api/runs/" + std::to_string(unmarked[1]));
    // The ban changes how the run is shown rather than removing it, which is why unbanning alone
    // returns it to the board.
    EXPECT_EQ(hidden["standing"], "hidden") << hidden.dump();
    // Different bytes from the run already sent, so that the refusal can only be about the ban and
    // not about a repeated file.
    std::string another = VariantOf(Need("unmarked-2"), 1);
    httplib::Result refused = PostRun(*board.client, "player2", another, keys[1]);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(Body(refused)["error"], "The name player2 is banned: sent the bot's play");
    json bans = Body(board.Admin("GET", "/api/admin/bans"));
    ASSERT_EQ(bans["bans"].size(), 1u) << bans.dump();
    ASSERT_EQ(board.Admin("POST", "/api/admin/names/player2/unban")->status, 200);
    EXPECT_EQ(board.Names("all"), "player2");
    // The very file refused during the ban is now accepted, so the refusal did not leave it
    // recorded as sent.
    EXPECT_EQ(PostRun(*board.client, "player2", another, keys[1])->status, 202);

    // The three latest entries, newest first: the unban, the ban and the approval before them. The
    // name appears in its registered spelling although the ban was asked for in capitals.
    json log = Body(board.Admin("GET", "/api/admin/log?limit=3"));
    ASSERT_EQ(log["log"].size(), 3u) << log.dump();
    EXPECT_EQ(log["log"][0]["action"], "unban");
    EXPECT_EQ(log["log"][0]["target"], "name player2");
    EXPECT_EQ(log["log"][2]["action"], "approve");
    EXPECT_EQ(board.Stop(), 0) << ReadBytes(board.server.errors);
}

TEST_P(ModeratedServerTest, TheAdminApiNeedsTheTokenAndBoundsWhatItIsSent) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string db = NewDatabase(GetParam());
    Board board;
    ASSERT_TRUE(board.Start(db, {"--verifier", StandIn("valid")})) << ReadBytes(board.server.errors);
    // The stand-in passes any run it is given as a person's won one.
    json sent = Body(PostRun(*board.client, "ada", Need("left-1")));
    ASSERT_TRUE(sent.contains("id")) << sent.dump();
    json run = board.Verified(sent["id"]);
    ASSERT_EQ(run["standing"], "ranked") << run.dump();
    // Aims at a run that exists and is ranked, so a request let through by mistake would change
    // something the check after the loop can see.
    std::string hide = "/api/admin/runs/" + std::to_string(run["id"].get<long long>()) + "/hide";
    struct Case {
        const char* name;
        std::string method, path, token;
        json body;
        int status;
    } cases[] = {
        {"no token", "GET", "/api/admin/runs", "", json::object(), 401},
        {"a wrong token", "GET", "/api/admin/runs", "moderators-token-for-the-test", json::object(), 401},
        {"the token's second line", "GET", "/api/admin/runs", "not part of the token", json::object(), 401},
        {"an action with a wrong token", "POST", hide, "wrong", {{"reason", "x"}}, 401},
        {"an action without a token", "POST", hide, "", {{"reason", "x"}}, 401},
        {"a reason of 501 characters", "POST", hide, Token, {{"reason", std::string(501, 'r')}}, 400},
        {"a reason with a control character", "POST", hide, Token, {{"reason", "a\x01z"}}, 400},
        {"a reason that is not text", "POST", hide, Token, {{"reason", 5}}, 400},
        {"no reason", "POST", hide, Token, json::object(), 400},
        {"a body too large", "POST", hide, Token, {{"reason", "x"}, {"pad", std::string(5000, 'p')}}, 413},
        {"an unknown run", "POST", "/api/admin/runs/999999/approve", Token, json::object(), 404},
        {"an unknown name", "POST", "/api/admin/names/nobody/ban", Token, {{"reason", "x"}}, 404},
        {"an unknown standing", "GET", "/api/admin/runs?standing=great", Token, json::object(), 400},
        {"the list with the token", "GET", "/api/admin/runs?name=ada", Token, json::object(), 200},
    };
    // The near miss is the real token without its last letter, so comparing only a prefix would
    // not be enough. The requests with the right token then test the limits on what is sent: 501
    // characters, a control character, a number for a reason, and a body over the size limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Result answer = board.Admin(c.method, c.path, c.body, c.token);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
        // Errors are JSON objects as well, including the refusals made before any action is looked
        // at.
        EXPECT_TRUE(Body(answer).is_object()) << answer->body;
        if (c.status == 401) {
            // HTTP requires a 401 to name the scheme the client should use.
            EXPECT_EQ(answer->get_header_value("WWW-Authenticate"), "Bearer");
        }
    }
    EXPECT_EQ(board.Get("/api/runs/" + std::to_string(run["id"].get<long long>()))["standing"], "ranked") << "nothing changed";
    // Refused requests leave no trace in the audit log either, whether the token or the content
    // was at fault.
    EXPECT_EQ(Body(board.Admin("GET", "/api/admin/log"))["log"], json::array());
    // The page itself is served without a token; the data it shows comes from the API, which asks
    // for one.
    httplib::Result page = board.client->Get("/admin");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Scripts may come from the server itself only, which is why the page's script is a file of
    // its own, fetched just below.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(board.client->Get("/admin/admin.js")->status, 200);
    EXPECT_EQ(board.Stop(), 0);

    // Without the option there is no admin API and no page at all.
    ServerProcess plain = {0, 0, ""};
    // The same database and the right token, so a 404 can only mean that the admin routes are not
    // there, not that the run or the token is unknown.
    ASSERT_TRUE(StartServer({"--db", db, "--verifier", StandIn("valid")}, &plain));
    httplib::Client client("127.0.0.1", plain.port);
    httplib::Headers token = {{"Authorization", std::string("Bearer ") + Token}};
    EXPECT_EQ(client.Get("/api/admin/runs", token)->status, 404);
    EXPECT_EQ(client.Post(hide.c_str(), token, "{\"reason\":\"x\"}", "application/json")->status, 404);
    EXPECT_EQ(client.Get("/admin")->status, 404);
    EXPECT_EQ(StopServer(&plain, SIGTERM), 0);
    // A token file that cannot be read, or a token too short to guess at, stops the start.
    std::string shortToken = NewTempDir("short") + "/token";
    // A file that can be read but whose token is too short; the missing file is tried after it.
    // Both must keep the server from starting, instead of letting it run with the admin API open
    // or silently absent.
    WriteBytes(shortToken, "short\n");
    ServerProcess refused = {0, 0, ""};
    EXPECT_FALSE(StartServer({"--db", db, "--admin-token-file", shortToken}, &refused));
    EXPECT_FALSE(StartServer({"--db", db, "--admin-token-file", shortToken + ".missing"}, &refused));
}

// A database from before the standings: its runs were ranked without being measured. The server
// measures them in the background while it serves and takes the bot's off the boards.
TEST_P(ModeratedServerTest, AnOlderDatabasesRunsAreMeasuredWhileItServes) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string db = NewDatabase(GetParam());
    Board before;
    ASSERT_TRUE(before.Start(db, {"--verifier", StandIn("valid")}));
    json sent = Body(PostRun(*before.client, "ada", Need("unmarked-1")));
    ASSERT_TRUE(sent.contains("id")) << sent.dump();
    long long runId = sent["id"];
    ASSERT_EQ(before.Verified(runId)["standing"], "ranked");
    ASSERT_EQ(before.Stop(), 0);
    // Done while no server runs. It marks every run as due for measuring, so the next server takes
    // them up in the background.
    ASSERT_TRUE(ExecSql(db, "UPDATE runs SET measure_due_ms = 0"));

    Board after;
    ASSERT_TRUE(after.Start(db));
    // The boards serve meanwhile (the run may be on them yet or gone already).
    EXPECT_TRUE(after.Get("/api/boards/all")["rows"].is_array());
    json run;
    // The assignment inside the condition keeps the last answer, so a timeout prints what the run
    // looked like.
    EXPECT_TRUE(WaitFor([&] { return (run = after.Get("/api/runs/" + std::to_string(runId)))["standing"] == "held"; }, 180))
        << run.dump();
    EXPECT_EQ(after.Names("all"), "");
    EXPECT_EQ(after.Stop(), 0) << ReadBytes(after.server.errors);
}

// Given without a naming function, so googletest numbers the back ends in the test names instead
// of spelling them out.
INSTANTIATE_TEST_SUITE_P(Backends, ModeratedServerTest, ::testing::ValuesIn(Backends()));

// Two servers on one PostgreSQL: a decision taken on one is on the other's boards at once, and
// both show the one audit trail.
TEST(SharedModerationTest, TwoServersOnOnePostgresShareEveryDecision) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    // Two processes sharing one database is a PostgreSQL arrangement, so this test stands outside
    // the parameterized suite and needs a server named in the environment.
    if (!getenv("QUORB_RECORDS_POSTGRES")) GTEST_SKIP() << "no PostgreSQL for this run";
    std::string db = NewDatabase("postgres");
    Board a, b;
    ASSERT_TRUE(a.Start(db));
    ASSERT_TRUE(b.Start(db));
    json sent = Body(PostRun(*a.client, "ada", Need("unmarked-2")));
    ASSERT_TRUE(sent.contains("id")) << sent.dump();
    long long runId = sent["id"];
    // Sent to one server and read from the other: either may have verified it, since both work
    // from the same queue.
    ASSERT_EQ(b.Verified(runId)["standing"], "held");
    std::string path = "/api/admin/runs/" + std::to_string(runId);
    ASSERT_EQ(b.Admin("POST", path + "/approve", {{"actor", "on-b"}})->status, 200);
    // Read straight after the approval with no waiting, so a server that kept its boards in memory
    // for a while would fail here.
    EXPECT_EQ(a.Names("all"), "ada");
    EXPECT_EQ(a.Get("/api/runs/" + std::to_string(runId))["standing"], "ranked");
    ASSERT_EQ(a.Admin("POST", path + "/hide", {{"reason", "rude name"}, {"actor", "on-a"}})->status, 200);
    EXPECT_EQ(b.Names("all"), "");
    json logA = Body(a.Admin("GET", "/api/admin/log")), logB = Body(b.Admin("GET", "/api/admin/log"));
    // The two logs are compared whole, before their order and actors are checked on one of them.
    EXPECT_EQ(logA, logB);
    ASSERT_EQ(logA["log"].size(), 2u) << logA.dump();
    EXPECT_EQ(logA["log"][0]["actor"], "on-a");
    EXPECT_EQ(logA["log"][1]["actor"], "on-b");
    // Both moderators acting on the run as they saw it: the later one is told.
    EXPECT_EQ(b.Admin("POST", path + "/restore", {{"standing", "hidden"}})->status, 200);
    httplib::Result late = a.Admin("POST", path + "/reject", {{"standing", "hidden"}, {"reason", "x"}});
    EXPECT_EQ(late->status, 409) << late->body;
}
