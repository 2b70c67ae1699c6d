// Load on loopback, bounded: 50 clients send 2,000 runs and read the boards 20,000 times.
// Every accepted run is stored; the figures are printed, not judged (the benchmarks judge speed).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"
#include "storage.h"

// Each of the client threads plays one player: it submits its runs, keeps the ids the server
// accepted, then reads boards, while shared counters and locked vectors gather the outcome. On
// SQLite one more thread takes a backup once part of the load is in. After all threads are joined,
// the test compares the counts, opens the database itself and looks up every accepted id. The
// whole runs once for each backend against a freshly started server.
static const int Clients = 50, SubmissionsPerClient = 40, ReadsPerClient = 400;

// The steady clock does not jump when the system time is set, so differences between two calls are
// sound; a single value means nothing by itself.
static double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Latencies of one kind of request, in milliseconds.
struct Latencies {
    // Guards ms while client threads append; the test reads ms without it only after joining them.
    std::mutex lock;
    std::vector<double> ms;
};

static void Keep(Latencies* latencies, double ms) {
    std::lock_guard<std::mutex> hold(latencies->lock);
    latencies->ms.push_back(ms);
}

// Takes the vector by value, so the sort leaves the caller's order alone. The index is p times the
// size, rounded down: 2,000 values at 0.5 give index 1000. The cap matters at p = 1, which would
// otherwise point one past the end.
static double Percentile(std::vector<double> ms, double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, (size_t)(p * ms.size()))];
}

class LoadTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LoadTest, FiftyClientsLoseNothing) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string replay = Fixture("left-1");
    ASSERT_FALSE(replay.empty()) << "run the suite with tests/records/run";
    std::string db = NewDatabase(GetParam());
    ServerProcess server = {0, 0, ""};
    // The allowances and the queue lie far above the 2,000 submissions and 20,000 reads, so no
    // limit should refuse a request and the refused count can be held to zero.
    ASSERT_TRUE(StartServer({"--db", db, "--verifier", StandIn("valid"), "--workers", "2", "--threads", "64",
                             "--submits-per-minute", "1000000", "--name-per-minute", "1000000", "--reads-per-minute",
                             "100000000", "--queue-max", "1000000"},
                            &server));
    std::atomic<int> accepted{0}, refused{0}, readFailures{0};
    std::mutex idsLock;
    std::vector<long long> ids;
    Latencies submits, reads;
    // On SQLite a backup is taken in the middle of the load: whole, and holding every run
    // accepted before it began.
    std::vector<long long> acceptedBefore;
    std::string copy = NewTempDir("backup") + "/copy.db", backupOutput;
    int backupStatus = -1, acceptedAtBackup = 0, acceptedAfterBackup = 0;
    // Stays without a thread on other backends, which is why joinable() is asked before the join
    // below.
    std::thread backup;
    std::atomic<bool> loadDone{false};
    if (GetParam() == "sqlite") backup = std::thread([&] {
        // Waits for a quarter of the load, 2000 / 4 = 500 accepted runs. loadDone ends the wait
        // early when refusals keep the count below that.
        WaitFor([&] { return accepted >= Clients * SubmissionsPerClient / 4 || loadDone; }, 300);
        {
            // The ids are copied before the backup starts, so the copy must hold each of them;
            // runs accepted later may or may not be in it.
            std::lock_guard<std::mutex> hold(idsLock);
            acceptedBefore = ids;
        }
        acceptedAtBackup = accepted;
        backupStatus = RunProgram({BuildDir() + "/quorb-records", "backup", "--db", db, copy}, &backupOutput);
        acceptedAfterBackup = accepted;
    });
    double started = Seconds();
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; c++) {
        // c is captured by value because the loop changes it; the rest is shared by reference and
        // outlives the threads. An ASSERT that returned before the joins would destroy running
        // threads and end the process.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.port);
            client.set_read_timeout(60, 0);
            std::string name = "load-" + std::to_string(c), key;
            for (int i = 0; i < SubmissionsPerClient; i++) {
                double t = Seconds();
                // Gives every submission its own variant number: client 0 uses 0 to 39, client 1
                // uses 40 to 79, client 49 ends at 1999.
                httplib::Result sent = PostRun(client, name, VariantOf(replay, c * SubmissionsPerClient + i), key);
                Keep(&submits, (Seconds() - t) * 1000);
                nlohmann::json body = sent ? nlohmann::json::parse(sent->body, nullptr, false) : nlohmann::json();
                if (!sent || sent->status != 202) {
                    // The increment returns the old count, so only the thread that raises it from
                    // 0 prints.
                    if (!refused++) printf("first refusal: %s\n", sent ? sent->body.c_str() : httplib::to_string(sent.error()).c_str());
                    continue;
                }
                accepted++;
                // The first submission goes out with an empty key; the key that comes back proves
                // the name on the later ones.
                if (body.contains("key")) key = body["key"];
                std::lock_guard<std::mutex> hold(idsLock);
                ids.push_back(body["id"].get<long long>());
            }
            for (int i = 0; i < ReadsPerClient; i++) {
                // Odd turns read the top 100, even turns the rows around this player, 200 of each.
                // A 404 is no failure, since the player's runs may still await their verdict.
                std::string path = i % 2 ? "/api/boards/all?limit=100" : "/api/boards/all/around/" + name;
                double t = Seconds();
                httplib::Result read = client.Get(path.c_str());
                Keep(&reads, (Seconds() - t) * 1000);
                if (!read || (read->status != 200 && read->status != 404)) readFailures++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    double elapsed = Seconds() - started;
    loadDone = true;
    if (backup.joinable()) {
        backup.join();
        EXPECT_EQ(backupStatus, 0) << backupOutput;
        long long held = ExpectWholeCopy(copy, acceptedBefore);
        EXPECT_LE(held, (long long)accepted);
        printf("  backup during the load: began at %d accepted runs, ended at %d, holds %lld\n", acceptedAtBackup,
               acceptedAfterBackup, held);
    }

    EXPECT_EQ(accepted.load(), Clients * SubmissionsPerClient);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(readFailures.load(), 0);
    std::sort(ids.begin(), ids.end());
    // unique finds only neighbouring duplicates, hence the sort before it; an id handed out twice
    // would move the returned end.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

    // Every accepted run is stored; the verifiers work through them as they can (the faults
    // test shows each verified once), so the test waits for them only a little.
    Storage* storage = nullptr;
    std::string why;
    ASSERT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
    WaitFor([&] { return CountQueued(storage) == 0; }, 10);
    int stored = 0, verified = 0;
    for (long long runId : ids) {
        // A fresh record each time keeps a failed lookup from being counted with the previous
        // run's state.
        RunRecord run;
        stored += FindRun(storage, runId, &run) == 1;
        verified += run.state == "valid" && run.verifications == 1;
    }
    EXPECT_EQ(stored, (int)ids.size());
    printf("load on %s: %d clients, %zu submissions and %zu reads in %.1f s\n", GetParam().c_str(), Clients,
           submits.ms.size(), reads.ms.size(), elapsed);
    printf("  submissions: p50 %.2f ms, p99 %.2f ms; board reads: p50 %.2f ms, p99 %.2f ms\n",
           Percentile(submits.ms, 0.5), Percentile(submits.ms, 0.99), Percentile(reads.ms, 0.5),
           Percentile(reads.ms, 0.99));
    printf("  %d runs stored, %d of them verified by then\n", stored, verified);
    CloseStorage(storage);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoadTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
