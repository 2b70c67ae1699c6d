/*
 * Gives the records tests their surroundings: temporary folders, databases on either back end,
 * child processes, edited replays and a check of a SQLite backup. NewTempDir underlies the SQLite
 * databases, the captured process output and the verifier links; the process id and a counter in
 * its names keep test programs running side by side apart. StartServer fills a ServerProcess that
 * ServerRunning and StopServer then work on, so a started server should end through StopServer,
 * which also reaps it. The replay helpers work on whole files held as strings and hand back edited
 * copies, leaving their input as it was.
 */
#include "records_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

std::string BuildDir() { return QUORB_RECORDS_BUILD_DIR; }

std::string MediaDir() { return QUORB_RECORDS_MEDIA_PARENT; }

std::string NewTempDir(const std::string& name) {
    static int counter = 0;
    const char* base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    std::string dir = std::string(base) + "/quorb-records-" + std::to_string(getpid()) + "-" + name + "-" +
                      std::to_string(++counter);
    // The rm clears what an earlier process with the same id may have left, so the folder starts
    // empty. The path stands in single quotes, so `name` must not contain one.
    std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    // ASSERT_TRUE works only in functions returning void, so the failure is recorded here and the
    // path is returned all the same.
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot make " << dir;
    return dir;
}

std::vector<std::string> Backends() {
    std::vector<std::string> backends = {"sqlite"};
    // The variable does two jobs: being set turns the back end on, and its value is the base URL
    // that NewDatabase adds a database name to.
    if (getenv("QUORB_RECORDS_POSTGRES")) backends.push_back("postgres");
    return backends;
}

void StorageTestBase::SetUp() {
    url = NewDatabase(GetParam());
    std::string why;
    ASSERT_TRUE(OpenStorage(url, 4, true, &storage, &why)) << why;
}

void StorageTestBase::TearDown() {
    // A test may close the storage itself and set it to null, so null here is normal and must not
    // be closed again.
    if (storage) CloseStorage(storage);
    storage = nullptr;
}

bool ExecSql(const std::string& url, const std::string& sql) {
    // The 7 is the length of "sqlite:"; what follows is the file's path, so
    // sqlite:/tmp/x/records.db opens /tmp/x/records.db. Any other text goes to libpq as its
    // connection string.
    if (url.compare(0, 7, "sqlite:") == 0) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(url.substr(7).c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // SQLite usually gives a handle even when opening fails, so it is closed on both paths;
        // closing null does nothing.
        sqlite3_close(db);
        return ok;
    }
    PGconn* db = PQconnectdb(url.c_str());
    PGresult* result = PQexec(db, sql.c_str());
    // A statement without rows ends in COMMAND_OK and a query in TUPLES_OK, so both count as
    // success. After a failed connection the status is an error, which gives false.
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    PQfinish(db);
    return ok;
}

std::string NewDatabase(const std::string& backend) {
    if (backend == "sqlite") return "sqlite:" + NewTempDir("db") + "/records.db";
    static int counter = 0;
    std::string base = getenv("QUORB_RECORDS_POSTGRES");
    std::string name = "records_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // CREATE DATABASE has to be sent over a connection to a database that already exists, hence
    // the one named postgres. The base URL must therefore end before the database name, without a
    // slash.
    PGconn* admin = PQconnectdb((base + "/postgres").c_str());
    PGresult* made = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    if (PQresultStatus(made) != PGRES_COMMAND_OK) ADD_FAILURE() << "cannot create " << name << ": " << PQerrorMessage(admin);
    PQclear(made);
    PQfinish(admin);
    return base + "/" + name;
}

// Reads the server's first line, which names its port, within the seconds given.
static int ReadPort(int fd, double seconds) {
    std::string text;
    char c;
    while (text.find('\n') == std::string::npos) {
        struct pollfd wait = {fd, POLLIN, 0};
        // One byte at a time, so nothing after the first line is taken from the pipe. At end of
        // file read gives 0, so a server that exits before printing its line fails at once.
        if (poll(&wait, 1, (int)(seconds * 1000)) <= 0 || read(fd, &c, 1) != 1) return -1;
        text += c;
    }
    std::string::size_type colon = text.rfind(':');
    return colon == std::string::npos ? -1 : atoi(text.c_str() + colon + 1);
}

bool StartServer(const std::vector<std::string>& args, ServerProcess* server) {
    static int counter = 0;
    server->errors = NewTempDir("server") + "/stderr-" + std::to_string(++counter) + ".txt";
    std::vector<std::string> all = {BuildDir() + "/quorb-records", "--listen", "127.0.0.1:0", "--media", MediaDir()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, so `all` must not change between here and
    // execv. The null added after the loop ends the list, as execv requires.
    for (std::string& arg : all) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        int errors = open(server->errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out[1], 1);
        dup2(errors, 2);
        close(out[0]);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the buffered output
        // that the child copied from the test program, which would otherwise run or print twice.
        _exit(127);
    }
    // The parent must give up its own writing end, or the pipe would never reach end of file when
    // the server dies and ReadPort would wait out its time.
    close(out[1]);
    server->pid = pid;
    server->port = ReadPort(out[0], 120);  // a loaded machine starts it slowly
    close(out[0]);
    if (server->port > 0) return true;
    StopServer(server, SIGKILL);
    return false;
}

int RunProgram(const std::vector<std::string>& args, std::string* output) {
    static int counter = 0;
    std::string captured = NewTempDir("program") + "/output-" + std::to_string(++counter) + ".txt";
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Output goes to a file and not a pipe: the parent reads nothing until the program ends,
        // and a full pipe would block a program that prints much.
        int out = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then begun again. A failed fork skips it and gives
    // -1 below.
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *output = ReadBytes(captured);
    if (pid < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int StopServer(ServerProcess* server, int signal) {
    // This also covers a failed fork, whose pid is -1: kill(-1) would signal every process the
    // user may signal.
    if (server->pid <= 0) return -1;
    kill(server->pid, signal);
    int status = 0;
    waitpid(server->pid, &status, 0);
    // With the pid cleared, a second call returns -1 and cannot signal another process that was
    // later given the same number.
    server->pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ServerRunning(const ServerProcess& server) {
    int status = 0;
    // With WNOHANG, 0 means the child has not ended yet. A child that has ended is reaped by this
    // call, and its exit status is not kept.
    return server.pid > 0 && waitpid(server.pid, &status, WNOHANG) == 0;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file and an unreadable one both give an empty string, so callers cannot tell them
    // apart here.
    return in ? bytes.str() : std::string();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return (bool)out;
}

std::string Fixture(const std::string& name) {
    const char* dir = getenv("QUORB_RECORDS_FIXTURES");
    return dir ? ReadBytes(std::string(dir) + "/" + name + ".qreplay") : std::string();
}

std::string StandIn(const std::string& mode) {
    static std::string dir = NewTempDir("standins");
    std::string path = dir + "/standin-" + mode;
    // The links all lead to one program, and only the link's name carries the mode. Asking for a
    // mode again finds its link in place; symlink then fails without harm and the same path is
    // returned.
    symlink((BuildDir() + "/records-standin-verifier").c_str(), path.c_str());
    return path;
}

bool WaitFor(const std::function<bool()>& check, double seconds) {
    for (double waited = 0; waited < seconds; waited += 0.05) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look, for a condition that came true during the final sleep; with 0 seconds it is
    // the only one.
    return check();
}

httplib::Result PostRun(httplib::Client& client, const std::string& name, const std::string& bytes,
                        const std::string& key) {
    httplib::Headers headers;
    if (!key.empty()) headers.insert({"Authorization", "Bearer " + key});
    // The name goes into the URL as it stands, so a caller must percent-encode characters that a
    // query cannot hold.
    return client.Post(("/api/runs?name=" + name).c_str(), headers, bytes, "application/octet-stream");
}

std::string WithHeader(const std::string& replay, const std::function<void(ReplayHeader*)>& change) {
    ReplayFile file;
    char why[160];
    if (!ParseReplay((const uint8_t*)replay.data(), replay.size(), &file, why, sizeof why)) return replay;
    ReplayHeader header = file.header;
    change(&header);
    std::string copy = replay;
    // The header is written over the old one in place. Its size depends on the format version, so
    // `change` must leave that version alone or the bytes behind the header would no longer line
    // up.
    WriteReplayHeader(header, (uint8_t*)&copy[0]);
    return copy;
}

std::string WithCarriedMap(const std::string& replay) {
    std::string map;
    for (int row = 0; row < 100; row++) map += std::string(100, 'A') + "\n";
    map += "name: Grass\n";
    std::string copy = WithHeader(replay, [](ReplayHeader* header) {
        header->flags |= ReplayFlagMap;
        // Flipping the lowest bit always gives a different hash, whatever the old value was.
        header->courseHash ^= 1;
    });
    // The map text is 100 rows of 101 bytes and a 12-byte name line, 10112 bytes in all, so it
    // fits the 16384 set aside. A larger map needs a larger buffer.
    uint8_t part[ReplayMapPartBytes + 16 * 1024];
    WriteReplayMapPart((const uint8_t*)map.data(), (uint32_t)map.size(), part);
    return copy + std::string((const char*)part, ReplayMapPartBytes + map.size());
}

std::string VariantOf(const std::string& replay, int variant) {
    // Storage knows a run by the SHA-256 of its file, so each other best time makes another run.
    return WithHeader(replay, [variant](ReplayHeader* header) { header->bestTimeMs = 1000000 + variant; });
}

bool RunsCanRank() {
    std::string replay = Fixture("left-1");
    ReplayFile file;
    char why[160];
    // A missing or unreadable fixture answers true, so the tests that need it are not silently
    // skipped.
    if (!ParseReplay((const uint8_t*)replay.data(), replay.size(), &file, why, sizeof why)) return true;
    return file.header.formatVersion >= 2;
}

// The first column of each row a query gives, as text.
static std::vector<std::string> Column(sqlite3* db, const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        // The failure must be recorded here: ExpectWholeCopy expects several of its queries to
        // give no rows, and a query that failed would look just like that.
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
        values.push_back(sqlite3_column_text(statement, 0) ? (const char*)sqlite3_column_text(statement, 0) : "");
    sqlite3_finalize(statement);
    return values;
}

long long ExpectWholeCopy(const std::string& path, const std::vector<long long>& mustHold) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open the copy " << path;
        sqlite3_close(db);
        return 0;
    }
    // integrity_check answers with the single row "ok" when it finds nothing wrong, while
    // foreign_key_check gives a row for each violation and so should give none.
    EXPECT_EQ(Column(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(Column(db, "PRAGMA foreign_key_check"), std::vector<std::string>{});
    // Lists the boards whose places break the rule. Places 1, 2, 4 have a maximum of 4 but a count
    // of 3, so that board would be listed.
    EXPECT_EQ(Column(db, "SELECT board || ' ' || period FROM board GROUP BY board, period"
                         " HAVING MIN(place) <> 1 OR MAX(place) <> COUNT(*)"),
              std::vector<std::string>{});
    EXPECT_EQ(Column(db, "SELECT board.run_id FROM board JOIN runs ON runs.id = board.run_id WHERE runs.state <> 'valid'"),
              std::vector<std::string>{});
    std::vector<std::string> held = Column(db, "SELECT id FROM runs");
    std::set<long long> ids;
    for (const std::string& id : held) ids.insert(atoll(id.c_str()));
    int missing = 0;
    // Counted first and checked once, so a bad copy gives one failure and not one for each run.
    for (long long runId : mustHold) missing += !ids.count(runId);
    EXPECT_EQ(missing, 0) << "runs accepted before the backup began are not in it";
    sqlite3_close(db);
    return (long long)ids.size();
}
