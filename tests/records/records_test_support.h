// What the records tests share: servers started as real processes on loopback, the databases
// they run on (a fresh SQLite file, or a fresh database on the PostgreSQL the suite started),
// the recorded replays, and waiting for the queue.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "replay/format.h"
#include "storage.h"

// A quorb-records process and the port it listens on.
struct ServerProcess {
    pid_t pid;
    int port;
    std::string errors;  // where its standard error goes
};

// The folder holding the built programs, and the one holding Media/.
std::string BuildDir();
std::string MediaDir();
// A new empty folder under the test's temporary folder.
std::string NewTempDir(const std::string& name);
// The databases to run on: "sqlite" always, "postgres" when the suite started one.
std::vector<std::string> Backends();
// Runs fixed SQL on a database directly, as an older server or an operator would have left it;
// false when it failed.
bool ExecSql(const std::string& url, const std::string& sql);
// A fresh database of that back end: sqlite:DIR/records.db, or a new database on PostgreSQL.
std::string NewDatabase(const std::string& backend);
// A test on a fresh database of its back end (the parameter), opened with four connections.
class StorageTestBase : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string url;
    Storage* storage = nullptr;
};
// Starts quorb-records on 127.0.0.1 with a free port; false when it did not come up.
bool StartServer(const std::vector<std::string>& args, ServerProcess* server);
// Runs a program to its end with its standard output and error collected; its exit status (or
// 128 + signal).
int RunProgram(const std::vector<std::string>& argv, std::string* output);
// Ends the server with a signal and waits for it; the exit status (or 128 + signal).
int StopServer(ServerProcess* server, int signal);
// Whether the process is still running.
bool ServerRunning(const ServerProcess& server);
// A recorded replay from the suite's fixtures ("won-1", "left-3", ...); empty when missing.
std::string Fixture(const std::string& name);
// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// Writes a file; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::string& bytes);
// A verifier stand-in that behaves as `mode` says (see standin_verifier.cpp).
std::string StandIn(const std::string& mode);
// Polls until the check holds or the seconds pass.
bool WaitFor(const std::function<bool()>& check, double seconds);
// POST /api/runs with a name, a body and an optional key.
httplib::Result PostRun(httplib::Client& client, const std::string& name, const std::string& bytes,
                        const std::string& key = "");
// The copy of a replay that differs only in the best time it shows while watched: another file
// that plays the same game, for tests that need many distinct runs.
std::string VariantOf(const std::string& replay, int variant);
// A replay with its header changed by `change`, written back in the file's own format.
std::string WithHeader(const std::string& replay, const std::function<void(ReplayHeader*)>& change);
// The replay as if played on another map, which it then carries after its result: a map of
// grass, named for it, and a course hash that is not this game's.
std::string WithCarriedMap(const std::string& replay);
// Whether the bot's replays can rank: the server takes format version 2 on.
bool RunsCanRank();

// Checks a backup of a SQLite database: SQLite's own checks pass, every board's places run from
// 1 without a gap and name valid runs, and each run in `mustHold` is there; the runs it holds.
long long ExpectWholeCopy(const std::string& path, const std::vector<long long>& mustHold);

// Skips a test that needs accepted runs while the game still records format version 1.
#define SKIP_UNLESS_RUNS_CAN_RANK() \
    if (!RunsCanRank()) GTEST_SKIP() << "the game records replays of format version 1, which the server refuses"

