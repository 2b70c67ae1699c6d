// What the people who run the server rely on: its config file, backing the database up while
// runs arrive and starting again from the copy, and the readiness it reports to a balancer.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config.h"
#include "options.h"
#include "queue.h"
#include "rate_limit.h"
#include "records_test_support.h"

using nlohmann::json;

// The text is written byte for byte, so a case can hold carriage returns, a NUL byte or nothing at
// all. A failed write is recorded by EXPECT and the path is returned regardless, so the caller
// carries on to its own checks.
static std::string WriteConfig(const std::string& text) {
    std::string path = NewTempDir("config") + "/records.conf";
    EXPECT_TRUE(WriteBytes(path, text));
    return path;
}

// The program's path goes in front as its first argument. The arguments are taken by value, so the
// insertion changes only this copy. Callers compare the result with the exit status they expect, 0
// or 1.
static int Records(std::vector<std::string> args, std::string* output) {
    args.insert(args.begin(), BuildDir() + "/quorb-records");
    return RunProgram(args, output);
}

// Counts newline characters, not pieces of text: "a\nb" gives 1 and a message without a final
// newline gives 0. A check for one line therefore also demands that the message ends its line.
static int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// The result is empty when no answer came, so a caller that reads the status directly relies on
// the server being up.
static httplib::Result Get(httplib::Client& client, const std::string& path) { return client.Get(path.c_str()); }

// Parsing is told not to throw, and a request without an answer gives null. Looking up a name in
// that null gives null again, so a polling condition simply compares unequal and tries once more.
static json Body(const httplib::Result& result) { return result ? json::parse(result->body, nullptr, false) : json(); }

// ---- The config file

TEST(ConfigFile, ItsOptionsComeBeforeTheCommandLineWhichWins) {
    // The sample mixes a blank line, indentation, an equals sign without spaces and a carriage
    // return before a newline. None of it may stay in a value: a "3\r" for the workers would fail
    // the exact comparison below.
    std::string path = WriteConfig("# the defaults, changed\n\n  listen = 127.0.0.1:9000\nworkers=3\r\n"
                                   "db = sqlite:/var/lib/quorb-records/records.db\n\t# indented comment\n"
                                   "allow-origin = https://example.org\n");
    // --workers stands before --config on purpose. The file's options go in right after the
    // program's name, not where --config stood, so the command line's value still comes later.
    std::vector<std::string> args = {"quorb-records", "--workers", "2", "--config", path, "--site", "/srv/play"}, expanded;
    std::string why;
    ASSERT_TRUE(ExpandConfig(args, &expanded, &why)) << why;
    // The --config pair is gone from the expanded list, while --workers stays in it twice, first
    // the file's 3 and then the command line's 2. Expansion does not settle the conflict; it only
    // puts the options in an order where the last one can win.
    std::vector<std::string> expected = {"quorb-records", "--listen", "127.0.0.1:9000", "--workers", "3", "--db",
                                         "sqlite:/var/lib/quorb-records/records.db", "--allow-origin",
                                         "https://example.org", "--workers", "2", "--site", "/srv/play"};
    EXPECT_EQ(expanded, expected);
    RecordsOptions options;
    // This starts again from the unexpanded arguments, so it covers expansion and reading
    // together. Workers come out as 2 because the later option wins, and the port is the file's
    // 9000 because nothing after it says otherwise.
    ASSERT_TRUE(ReadOptionsAndConfig(args, &options, &why)) << why;
    EXPECT_EQ(options.workers, 2);
    EXPECT_EQ(options.listenPort, 9000);
    EXPECT_EQ(options.db, "sqlite:/var/lib/quorb-records/records.db");
    EXPECT_EQ(options.allowOrigin, "https://example.org");
    EXPECT_EQ(options.site, "/srv/play");
}

// Each case is a whole file that must fail during expansion, bad values included. The message has
// to begin with the file and line and to contain the case's fragment, so its wording may change
// around that fragment.
TEST(ConfigFile, ABadLineIsRefusedWithTheFileAndLineNamed) {
    struct Case {
        const char* name;
        std::string text;
        // Counted from 1, with blank lines and comments included: in "\n# fine\nworkers = many\n"
        // the bad line is number 3.
        int line;
        const char* why;
    };
    // The binary case gives its length, 16, because its text holds a NUL that would otherwise end
    // the string early: 12 bytes for the good first line with its newline, then 4 for the bad one.
    const Case cases[] = {
        {"an unknown name", "workers = 2\nworkerz = 3\n", 2, "unknown option --workerz"},
        {"a word for a number", "\n# fine\nworkers = many\n", 3, "--workers needs a whole number"},
        {"a number out of bounds", "verify-memory = 1\n", 1, "--verify-memory needs a whole number from 16"},
        {"an address without a port", "listen = example.org\n", 1, "--listen needs HOST:PORT"},
        {"an origin with a path", "allow-origin = https://example.org/play\n", 1, "--allow-origin needs an origin"},
        {"no equals sign", "db sqlite:records.db\n", 1, "expected name = value"},
        {"no value", "workers = 2\ndb =  \n", 2, "db has no value"},
        {"no name", "= 3\n", 1, "is not an option's name"},
        {"the command line's dashes", "--workers = 2\n", 1, "is not an option's name"},
        {"capitals", "Workers = 2\n", 1, "is not an option's name"},
        {"help", "help = yes\n", 1, "help cannot be set in a config file"},
        {"a config inside a config", "config = /etc/other.conf\n", 1, "config cannot be set in a config file"},
        {"a binary file", std::string("workers = 2\n\x7f\0\x01\x02", 16), 2, "not a text file"},
        {"a line longer than any option", "site = " + std::string(5000, 'a') + "\n", 1, "too long"},
    };
    for (const Case& c : cases) {
        std::string path = WriteConfig(c.text), why;
        std::vector<std::string> expanded;
        EXPECT_FALSE(ExpandConfig({"quorb-records", "--config", path}, &expanded, &why)) << c.name;
        // Position 0 means the message starts with the path and line. Finding them somewhere later
        // in the text would not be enough.
        EXPECT_EQ(why.find(path + ":" + std::to_string(c.line) + ": "), 0u) << c.name << ": " << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

TEST(ConfigFile, AFileThatCannotBeReadIsRefused) {
    std::string folder = NewTempDir("config-folder");
    // The first two cases fail on the file itself, a missing one and a folder. The last two fail
    // on the command line: a --config with nothing after it, and two of them, refused although
    // both files exist and are merely empty.
    const std::vector<std::vector<std::string>> cases = {
        {"quorb-records", "--config", folder + "/missing.conf"},
        {"quorb-records", "--config", folder},
        {"quorb-records", "--workers", "2", "--config"},
        {"quorb-records", "--config", WriteConfig(""), "--config", WriteConfig("")},
    };
    // Matched to the cases by index, so the two lists must keep the same order and length.
    const char* reasons[] = {"cannot read the config file", "is not a file", "--config needs a value", "once"};
    for (size_t i = 0; i < cases.size(); i++) {
        std::vector<std::string> expanded;
        std::string why;
        EXPECT_FALSE(ExpandConfig(cases[i], &expanded, &why)) << i;
        EXPECT_NE(why.find(reasons[i]), std::string::npos) << why;
    }
}

TEST(ConfigFile, AServerWithABadConfigStopsBeforeListeningWithOneLine) {
    std::string bad = WriteConfig("workers = 2\nreads-per-minute = lots\n"), output;
    // The first path has a bad second line and the other does not exist. Their order matters,
    // because the check after the loop reads the output left by the last one.
    for (const std::string& path : {bad, bad + ".missing"}) {
        // The other options are meant to be good, so that the config is the one reason to stop.
        // Port 0 lets the system pick a free port, so a server that did start would not clash with
        // another.
        int status = Records({"--listen", "127.0.0.1:0", "--media", MediaDir(), "--db", NewDatabase("sqlite"),
                              "--config", path},
                             &output);
        EXPECT_EQ(status, 1) << output;
        EXPECT_EQ(Lines(output), 1) << output;
        EXPECT_NE(output.find(path), std::string::npos) << output;
        EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    }
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
}

// ---- Readiness

TEST(Readiness, TheServerSaysWhatKeepsItFromTakingRuns) {
    // The media folder is a symbolic link in a folder of the test's own, so the media can be taken
    // away and put back under a running server without touching the real ones.
    std::string place = NewTempDir("media"), media = place + "/Media";
    ASSERT_EQ(symlink((MediaDir() + "/Media").c_str(), media.c_str()), 0);
    std::string config = WriteConfig("workers = 3\nverifier = " + StandIn("valid") + "\n");
    ServerProcess server = {0, 0, ""};
    ASSERT_TRUE(StartServer({"--config", config, "--media", place, "--db", NewDatabase("sqlite")}, &server));
    httplib::Client client("127.0.0.1", server.port);
    EXPECT_EQ(Body(Get(client, "/livez")), json({{"ok", true}}));
    // An answer other than 200 only means another try, up to 120 seconds. The condition reads the
    // status without checking for an answer, so the server must already be accepting connections.
    EXPECT_TRUE(WaitFor([&] { return Get(client, "/readyz")->status == 200; }, 120)) << "not ready in two minutes";
    json ready = Body(Get(client, "/readyz"));
    EXPECT_EQ(ready["ready"], true);
    EXPECT_EQ(ready["workers"], 3) << "the config file's workers";

    // Removes the link and not what it points to. The very next request must report the loss, with
    // no wait in between, so readiness has to look at the media again rather than repeat an
    // earlier finding.
    ASSERT_EQ(unlink(media.c_str()), 0);
    httplib::Result missing = Get(client, "/readyz");
    EXPECT_EQ(missing->status, 503);
    EXPECT_EQ(Body(missing)["ready"], false);
    EXPECT_NE(Body(missing)["error"].get<std::string>().find("media are missing"), std::string::npos) << missing->body;
    // Missing media make the server unready but not dead: the two answers must stay independent,
    // or whoever watches liveness would take a server that can recover for a dead one.
    EXPECT_EQ(Get(client, "/livez")->status, 200);
    ASSERT_EQ(symlink((MediaDir() + "/Media").c_str(), media.c_str()), 0);
    EXPECT_EQ(Get(client, "/readyz")->status, 200);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0);

    // The same config file still says 3 workers, so the 1 reported below can come only from the
    // command line.
    ASSERT_TRUE(StartServer({"--config", config, "--workers", "1", "--db", NewDatabase("sqlite")}, &server));
    httplib::Client second("127.0.0.1", server.port);
    EXPECT_TRUE(WaitFor([&] { return Get(second, "/readyz")->status == 200; }, 120)) << "not ready in two minutes";
    EXPECT_EQ(Body(Get(second, "/readyz"))["workers"], 1) << "the command line wins over the file";
    EXPECT_EQ(StopServer(&server, SIGTERM), 0);
}

// A worker is alive while it renews the claim it verifies, however long that takes: a long
// verification is work, not a stuck server.
TEST(Readiness, AWorkerVerifyingPastItsLeaseStaysAlive) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    ServerProcess server = {0, 0, ""};
    // The lease is 5 seconds and a verification may take 60, so the run can be held far past its
    // lease without reaching the time limit during the 15 seconds of watching.
    ASSERT_TRUE(StartServer({"--db", NewDatabase("sqlite"), "--verifier", StandIn("hang"), "--workers", "1", "--lease",
                             "5", "--verify-seconds", "60"},
                            &server));
    httplib::Client client("127.0.0.1", server.port);
    EXPECT_TRUE(WaitFor([&] { return Get(client, "/readyz")->status == 200; }, 60));
    httplib::Result sent = PostRun(client, "ada", Fixture("won-1"));
    ASSERT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "no answer");
    long long runId = Body(sent)["id"].get<long long>();
    // The watch may start only once the worker has the run. Before that it would be watching an
    // idle worker, which says nothing about a long verification.
    ASSERT_TRUE(WaitFor([&] { return Body(Get(client, "/api/runs/" + std::to_string(runId)))["state"] == "verifying"; }, 60));
    // Three leases of watching: a worker that stopped showing life would be named by then.
    EXPECT_FALSE(WaitFor([&] { return Get(client, "/readyz")->status != 200; }, 15)) << Get(client, "/readyz")->body;
    // Had the run ended during the watch, part of those 15 seconds would have covered an idle
    // worker, so the state is read again at the end.
    EXPECT_EQ(Body(Get(client, "/api/runs/" + std::to_string(runId)))["state"], "verifying");
    EXPECT_EQ(Get(client, "/livez")->status, 200);
    // The run is still being verified, so the server is killed outright and its exit status is not
    // compared with 0.
    StopServer(&server, SIGKILL);
}

TEST(Readiness, WorkersWithoutASignOfLifeWithinTheirLeaseAreNotAlive) {
    static VerifyQueue queue;
    queue.setup.workers = 3;
    queue.setup.leaseMs = 5000;
    // Beats are kept in milliseconds while the clock gives seconds. LiveWorkers is handed no time
    // and reads the clock itself, so the beats must be taken from the same steady clock.
    long long now = (long long)(SteadySeconds() * 1000);
    queue.beatMs[0] = now - 100;    // looked for work just now
    queue.beatMs[1] = now - 60000;  // silent for twelve leases
    queue.beatMs[2] = 0;            // never started
    // With a lease of 5000 ms, a beat 100 ms old counts, one 60000 ms old does not, and a zero
    // means the worker never started, which leaves 1. Renewing the second beat brings it back and
    // makes 2.
    EXPECT_EQ(LiveWorkers(&queue), 1);
    queue.beatMs[1] = now;
    EXPECT_EQ(LiveWorkers(&queue), 2);
}

// ---- Behind a reverse proxy

TEST(ReverseProxy, TheRateLimitsCountThePlayersTheTrustedProxyNames) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* secondFrom;  // X-Real-IP of the second submission; the first comes from 203.0.113.1
        int secondStatus;
    };
    const Case cases[] = {
        {"another player behind the proxy", {"--trusted-proxy", "127.0.0.1"}, "203.0.113.2", 400},
        {"the same player behind the proxy", {"--trusted-proxy", "127.0.0.1"}, "203.0.113.1", 429},
        {"a header from an untrusted peer", {"--trusted-proxy", "192.0.2.1"}, "203.0.113.2", 429},
        {"a header with no proxy trusted", {}, "203.0.113.2", 429},
    };
    for (const Case& c : cases) {
        ServerProcess server = {0, 0, ""};
        // A server and database for each case, so no count carries over from the one before. One
        // submission a minute is the smallest limit that lets the first through and stops a second
        // from the same address.
        std::vector<std::string> args = {"--db", NewDatabase("sqlite"), "--verifier", StandIn("valid"),
                                          "--submits-per-minute", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(StartServer(args, &server)) << c.name;
        httplib::Client client("127.0.0.1", server.port);
        // The body is no replay, so 400 shows that the submission got past the rate limit and was
        // judged, while 429 shows it was stopped. A refused replay still uses up the allowance, as
        // the case with the same player twice needs.
        httplib::Result first = client.Post("/api/runs?name=ada", {{"X-Real-IP", "203.0.113.1"}}, "not a replay",
                                            "application/octet-stream");
        // The name differs from the first one's, so a limit on names cannot be what stops this
        // submission.
        httplib::Result second = client.Post("/api/runs?name=bob", {{"X-Real-IP", c.secondFrom}}, "not a replay",
                                             "application/octet-stream");
        ASSERT_TRUE(first && second) << c.name;
        EXPECT_EQ(first->status, 400) << c.name << ": " << first->body;
        EXPECT_EQ(second->status, c.secondStatus) << c.name << ": " << second->body;
        EXPECT_EQ(StopServer(&server, SIGTERM), 0);
    }
}

// ---- Backups

// The runs waiting for or in verification, from the server's metrics.
static long long Unverified(httplib::Client& client) {
    std::string text = Get(client, "/metrics")->body;
    long long count = 0;
    for (const char* state : {"queued", "verifying"}) {
        std::string line = std::string("quorb_records_stored_runs{state=\"") + state + "\"} ";
        std::string::size_type at = text.find(line);
        // A state missing from the metrics counts as 1, so waiting for zero cannot succeed on a
        // page that lacks the figures. With queued at 0 and no line for verifying the sum is 1 and
        // the wait goes on.
        count += at == std::string::npos ? 1 : atoll(text.c_str() + at + line.size());
    }
    return count;
}

// The boards as a player reads them.
static json Boards(httplib::Client& client) {
    // The answers are kept under their board's name, so two servers can be compared as a whole
    // with one equality.
    json boards;
    for (const char* board : {"all", "month", "day"})
        boards[board] = Body(Get(client, std::string("/api/boards/") + board + "?limit=100"));
    return boards;
}

// A server on `db` that verifies at once and takes runs as fast as they come.
static std::vector<std::string> QuickServer(const std::string& db) {
    // The limits on submissions and names are far above what these tests send, because all their
    // runs come from one address and would otherwise be refused with 429.
    return {"--db", db, "--verifier", StandIn("valid"), "--workers", "2", "--submits-per-minute", "1000000",
            "--name-per-minute", "1000000"};
}

// Sends `count` distinct runs, each under a name of its own; the run numbers.
static std::vector<long long> SendRuns(httplib::Client& client, const std::string& prefix, int count, int variant) {
    // Only accepted runs leave a number, so the list can be shorter than asked for. A caller that
    // needs a certain run checks the size first.
    std::vector<long long> runs;
    std::string replay = Fixture("left-1");
    for (int i = 0; i < count; i++) {
        // The variants asked for run from the given start upwards: 20 runs from 0 use 0 to 19. A
        // later call on the same data needs a start beyond those to stay distinct.
        httplib::Result sent = PostRun(client, prefix + std::to_string(i), VariantOf(replay, variant + i));
        EXPECT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "no answer");
        if (sent && sent->status == 202) runs.push_back(Body(sent)["id"].get<long long>());
    }
    return runs;
}

TEST(Backup, ATargetThatExistsOrCannotBeWrittenIsRefusedAndTheDatabaseUntouched) {
    // Dropping the 7 characters of "sqlite:" leaves the plain path of the database file, which is
    // what gets compared byte for byte.
    std::string db = NewDatabase("sqlite"), file = db.substr(7), output;
    ServerProcess server = {0, 0, ""};
    // Starting and stopping a server once puts a real database in place. It must have stopped
    // before the bytes are read, or its own writes could pass for damage done by a backup.
    ASSERT_TRUE(StartServer({"--db", db, "--verifier", StandIn("valid")}, &server));
    ASSERT_EQ(StopServer(&server, SIGTERM), 0);
    std::string before = ReadBytes(file), dir = NewTempDir("targets");
    ASSERT_FALSE(before.empty());
    WriteBytes(dir + "/taken.db", "someone's file");
    // There is no logged.db, only a log lying where that database's log would be. The target's
    // name is free, yet it must be refused, since the copy would be opened together with a log
    // that is not its own.
    WriteBytes(dir + "/logged.db-wal", "a log SQLite would replay");
    WriteBytes(dir + "/plain", "a file, not a folder");
    mkdir((dir + "/folder").c_str(), 0755);
    WriteBytes(dir + "/junk.db", std::string(8192, 'x'));
    struct Case {
        std::string source, target, why;
        bool leftBehind;  // whether the target is there afterwards (it was before)
    };
    // The refusals come from the target in the first five cases and from the source in the last
    // three. A failing source must not leave a half-made target behind either.
    const Case cases[] = {
        {db, dir + "/taken.db", "exists: a copy never replaces a file", true},
        {db, dir + "/folder", "exists", true},
        {db, dir + "/logged.db", "-wal or", false},
        {db, dir + "/missing/copy.db", "cannot write", false},
        {db, dir + "/plain/copy.db", "cannot write", false},
        {"sqlite:" + dir + "/none.db", dir + "/copy-of-none.db", "there is no database at", false},
        {"sqlite:" + dir + "/junk.db", dir + "/copy-of-junk.db", "not a database", false},
        {"postgresql://127.0.0.1:1/records", dir + "/copy-of-pg.db", "pg_dump -Fc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Records({"backup", "--db", c.source, c.target}, &output), 1) << c.target;
        EXPECT_EQ(Lines(output), 1) << output;
        EXPECT_NE(output.find(c.why), std::string::npos) << output;
        struct stat info;
        // lstat looks at the name itself without following a link, so even a link to nowhere would
        // count as something left behind.
        EXPECT_EQ(lstat(c.target.c_str(), &info) == 0, c.leftBehind) << c.target;
    }
    EXPECT_EQ(ReadBytes(dir + "/taken.db"), "someone's file");
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Records({"backup", "--db", db}, &output), 1);
    EXPECT_NE(output.find("backup needs a file"), std::string::npos) << output;
    EXPECT_EQ(Records({"restore", "--db", db, dir + "/taken.db"}, &output), 1) << "restore never replaces a database";
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(Backup, ACopyTakenWhileRunsArriveIsWholeAndRestoresTheSameBoards) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string db = NewDatabase("sqlite"), dir = NewTempDir("backup"), output;
    ServerProcess server = {0, 0, ""}, copyServer = {0, 0, ""};
    ASSERT_TRUE(StartServer(QuickServer(db), &server));
    httplib::Client client("127.0.0.1", server.port);
    // These 20 runs are all answered before the backup begins, so the copy has no excuse for
    // missing one. The writer's runs may fall on either side of it.
    std::vector<long long> early = SendRuns(client, "early-", 20, 0);

    // A writer keeps sending runs, under ten names, until the backup is over.
    std::atomic<bool> stop{false};
    std::atomic<int> sentDuring{0};
    std::thread writer([&] {
        // The thread has a client of its own, so its requests never share a connection with those
        // of the main thread.
        httplib::Client own("127.0.0.1", server.port);
        std::map<std::string, std::string> keys;
        std::string replay = Fixture("left-2");
        for (int i = 0; !stop; i++) {
            std::string name = "late-" + std::to_string(i % 10);
            // A name's first run goes out with an empty key. The key that comes back is kept and
            // sent with that name's later runs.
            httplib::Result sent = PostRun(own, name, VariantOf(replay, i), keys[name]);
            json body = Body(sent);
            if (sent && sent->status == 202) sentDuring++;
            if (body.contains("key")) keys[name] = body["key"];
        }
    });
    // Until the writer is joined, failures here must be EXPECT and not ASSERT: an early return
    // would destroy a thread that is still running, which ends the whole test program.
    EXPECT_TRUE(WaitFor([&] { return sentDuring >= 5; }, 120)) << "the writer sent no 5 runs in two minutes";
    int sentBefore = sentDuring;
    EXPECT_EQ(Records({"backup", "--db", db, dir + "/during.db"}, &output), 0) << output;
    EXPECT_NE(output.find("backed up"), std::string::npos) << output;
    // Counted from just before the backup started, so ten more accepted runs show that the copy
    // did not bring the server to a halt.
    EXPECT_TRUE(WaitFor([&] { return sentDuring >= sentBefore + 10; }, 120)) << "the server kept taking runs";
    stop = true;
    writer.join();
    long long held = ExpectWholeCopy(dir + "/during.db", early);
    // The writer has been joined, so its count is final. The copy may lack late runs, but it
    // cannot hold more than the 20 early ones and those accepted from the writer.
    EXPECT_LE(held, (long long)early.size() + sentDuring);

    // A server on the copy finds every run accepted before the backup.
    ASSERT_TRUE(StartServer(QuickServer("sqlite:" + dir + "/during.db"), &copyServer));
    httplib::Client copyClient("127.0.0.1", copyServer.port);
    for (long long runId : early) EXPECT_EQ(Get(copyClient, "/api/runs/" + std::to_string(runId))->status, 200) << runId;
    EXPECT_EQ(StopServer(&copyServer, SIGTERM), 0);

    // Once the queue is done, a copy restored into a new database shows the same boards.
    EXPECT_TRUE(WaitFor([&] { return Unverified(client) == 0; }, 60));
    EXPECT_EQ(Records({"backup", "--db", db, dir + "/quiet.db"}, &output), 0) << output;
    // The target is a path where no database exists yet, since a restore does not replace one.
    EXPECT_EQ(Records({"restore", "--db", "sqlite:" + dir + "/restored.db", dir + "/quiet.db"}, &output), 0) << output;
    ASSERT_TRUE(StartServer(QuickServer("sqlite:" + dir + "/restored.db"), &copyServer));
    httplib::Client restored("127.0.0.1", copyServer.port);
    json boards = Boards(client);
    // One row for each name: 20 early ones and the writer's 10. At least 15 late runs were
    // accepted with the names taken in turn, enough to go through all ten. The count also keeps
    // the comparison below from passing on empty boards.
    EXPECT_EQ(boards["all"]["rows"].size(), 30u) << boards.dump();
    EXPECT_EQ(Boards(restored), boards);
    EXPECT_EQ(StopServer(&copyServer, SIGTERM), 0);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0);
}

// PostgreSQL's own tools, as the README tells operators to use them.
static std::string PostgresTool(const std::string& name) {
    glob_t found;
    std::string path;
    // The matches come back sorted as text, so the last is taken and a folder named 16 wins over
    // 15. With no match the path stays empty.
    if (glob(("/usr/lib/postgresql/*/bin/" + name).c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[found.gl_pathc - 1];
    globfree(&found);
    return path;
}

TEST(Backup, APostgresDatabaseDumpedAndRestoredShowsTheSameBoards) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    if (!getenv("QUORB_RECORDS_POSTGRES")) GTEST_SKIP() << "no PostgreSQL for this run";
    std::string db = NewDatabase("postgres"), dump = NewTempDir("pg-dump") + "/records.dump", output;
    ServerProcess server = {0, 0, ""}, copyServer = {0, 0, ""};
    ASSERT_TRUE(StartServer(QuickServer(db), &server));
    httplib::Client client("127.0.0.1", server.port);
    std::vector<long long> runs = SendRuns(client, "pg-", 10, 0);
    // The dump is compared with the live server's boards afterwards, so no verdict may still be
    // due that would change them once the dump is taken.
    EXPECT_TRUE(WaitFor([&] { return Unverified(client) == 0; }, 60));
    // -Fc writes PostgreSQL's custom archive format, which pg_restore reads; a plain SQL dump
    // would not do for the next step.
    ASSERT_EQ(RunProgram({PostgresTool("pg_dump"), "-Fc", "-f", dump, db}, &output), 0) << output;
    std::string fresh = NewDatabase("postgres");
    // This has to come before a server is started on the new database, because the dump brings its
    // own tables. --no-owner leaves them to the user who restores, so the original's role need not
    // exist.
    ASSERT_EQ(RunProgram({PostgresTool("pg_restore"), "--no-owner", "-d", fresh, dump}, &output), 0) << output;
    ASSERT_TRUE(StartServer(QuickServer(fresh), &copyServer));
    httplib::Client restored("127.0.0.1", copyServer.port);
    EXPECT_EQ(Boards(restored), Boards(client));
    // The restored sequences go on from where the original's were.
    std::vector<long long> next = SendRuns(restored, "after-", 1, 100);
    ASSERT_EQ(next.size(), 1u);
    // A sequence that began again would give out numbers that restored runs already have, so the
    // new number must be above the last of the original's.
    EXPECT_GT(next[0], runs.back());
    EXPECT_EQ(StopServer(&copyServer, SIGTERM), 0);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0);
}
