// Faults: a server killed with runs queued and being verified loses none of them, a verification
// that lasts several leases stays with its verifier, and two servers sharing one PostgreSQL
// verify every run once and show the same boards.
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"
#include "storage.h"

using nlohmann::json;

static json Get(httplib::Client& client, const std::string& path) {
    httplib::Result result = client.Get(path.c_str());
    return result ? json::parse(result->body, nullptr, false) : json();
}

// Sends the fixtures in turn through the clients given, under names of their own; the run numbers.
static std::vector<long long> SendAll(const std::vector<httplib::Client*>& clients, const std::vector<std::string>& fixtures) {
    std::vector<long long> runs;
    for (size_t i = 0; i < fixtures.size(); i++) {
        std::string bytes = Fixture(fixtures[i]);
        EXPECT_FALSE(bytes.empty()) << fixtures[i] << ": run the suite with tests/records/run";
        httplib::Result sent = PostRun(*clients[i % clients.size()], "player-" + std::to_string(i), bytes);
        EXPECT_TRUE(sent && sent->status == 202) << fixtures[i] << " " << (sent ? sent->body : "no answer");
        if (sent && sent->status == 202) runs.push_back(json::parse(sent->body)["id"].get<long long>());
    }
    return runs;
}

// Whether every run has its verdict, read from the database itself.
static bool AllVerified(Storage* storage, const std::vector<long long>& runs) {
    for (long long runId : runs) {
        RunRecord run;
        if (FindRun(storage, runId, &run) != 1 || run.state == "queued" || run.state == "verifying") return false;
    }
    return true;
}

// Each run valid, with exactly one verdict recorded.
static void ExpectVerifiedOnce(Storage* storage, const std::vector<long long>& runs) {
    for (long long runId : runs) {
        RunRecord run;
        ASSERT_EQ(FindRun(storage, runId, &run), 1);
        EXPECT_EQ(run.state, "valid") << runId << ": " << run.verdict;
        EXPECT_EQ(run.verifications, 1) << runId;
    }
}

static const std::vector<std::string> Batch = {"won-1", "left-1", "left-2", "left-3", "left-4",
                                               "left-5", "left-6", "left-7", "left-8"};

class FaultTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FaultTest, AServerKilledMidQueueLosesNoRunAndVerifiesEachOnce) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string db = NewDatabase(GetParam());
    ServerProcess first = {0, 0, ""};
    // One worker: the others wait behind the long run, whatever the machine's speed.
    ASSERT_TRUE(StartServer({"--db", db, "--workers", "1", "--lease", "5"}, &first));
    httplib::Client client("127.0.0.1", first.port);
    std::vector<long long> runs = SendAll({&client}, Batch);
    ASSERT_EQ(runs.size(), Batch.size());
    // Killed while the long run is being verified and the others still wait.
    ASSERT_TRUE(WaitFor([&] { return Get(client, "/api/runs/" + std::to_string(runs[0]))["state"] == "verifying"; }, 60));
    StopServer(&first, SIGKILL);

    Storage* storage = nullptr;
    std::string why;
    ASSERT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
    EXPECT_FALSE(AllVerified(storage, runs));
    ServerProcess second = {0, 0, ""};
    ASSERT_TRUE(StartServer({"--db", db, "--workers", "2", "--lease", "5"}, &second));
    EXPECT_TRUE(WaitFor([&] { return AllVerified(storage, runs); }, 300));
    ExpectVerifiedOnce(storage, runs);
    EXPECT_EQ(StopServer(&second, SIGTERM), 0) << ReadBytes(second.errors);
    CloseStorage(storage);
}

// Whether a server's standard error says that a claim passed from one verifier to another.
static bool ClaimChangedHands(const ServerProcess& server) {
    std::string errors = ReadBytes(server.errors);
    return errors.find("lost the claim") != std::string::npos || errors.find("was not recorded") != std::string::npos;
}

TEST_P(FaultTest, AVerificationLastingSeveralLeasesStaysWithItsVerifier) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string db = NewDatabase(GetParam());
    // Two servers with idle workers on one database, each ready to take a run whose lease ran out.
    std::vector<std::string> args = {"--db", db, "--workers", "2", "--lease", "5", "--verify-seconds", "30",
                                     "--verifier", StandIn("slow")};
    ServerProcess a = {0, 0, ""}, b = {0, 0, ""};
    ASSERT_TRUE(StartServer(args, &a));
    ASSERT_TRUE(StartServer(args, &b));
    httplib::Client client("127.0.0.1", a.port);
    std::vector<long long> runs = SendAll({&client}, {"left-1"});
    ASSERT_EQ(runs.size(), 1u);

    Storage* storage = nullptr;
    std::string why;
    ASSERT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
    EXPECT_TRUE(WaitFor([&] { return AllVerified(storage, runs); }, 300));
    ExpectVerifiedOnce(storage, runs);
    EXPECT_FALSE(ClaimChangedHands(a)) << ReadBytes(a.errors);
    EXPECT_FALSE(ClaimChangedHands(b)) << ReadBytes(b.errors);
    EXPECT_EQ(StopServer(&a, SIGTERM), 0) << ReadBytes(a.errors);
    EXPECT_EQ(StopServer(&b, SIGTERM), 0) << ReadBytes(b.errors);
    CloseStorage(storage);
}

INSTANTIATE_TEST_SUITE_P(Backends, FaultTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The verifications a server counted in its metrics.
static long long VerificationsCounted(httplib::Client& client) {
    httplib::Result metrics = client.Get("/metrics");
    if (!metrics) return -1;
    std::string line = "quorb_records_verifications_total{state=\"valid\"} ";
    std::string::size_type at = metrics->body.find(line);
    return at == std::string::npos ? 0 : atoll(metrics->body.c_str() + at + line.size());
}

TEST(SharedDatabase, TwoServersVerifyEveryRunOnceAndShowTheSameBoards) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    if (!getenv("QUORB_RECORDS_POSTGRES")) GTEST_SKIP() << "no PostgreSQL for this run";
    std::string db = NewDatabase("postgres");
    ServerProcess a = {0, 0, ""}, b = {0, 0, ""};
    ASSERT_TRUE(StartServer({"--db", db, "--workers", "1"}, &a));
    ASSERT_TRUE(StartServer({"--db", db, "--workers", "1"}, &b));
    httplib::Client clientA("127.0.0.1", a.port), clientB("127.0.0.1", b.port);
    std::vector<std::string> fixtures = Batch;
    fixtures.push_back("won-2");
    std::vector<long long> runs = SendAll({&clientA, &clientB}, fixtures);
    ASSERT_EQ(runs.size(), fixtures.size());

    Storage* storage = nullptr;
    std::string why;
    ASSERT_TRUE(OpenStorage(db, 1, true, &storage, &why)) << why;
    EXPECT_TRUE(WaitFor([&] { return AllVerified(storage, runs); }, 300));
    ExpectVerifiedOnce(storage, runs);
    long long byA = VerificationsCounted(clientA), byB = VerificationsCounted(clientB);
    EXPECT_EQ(byA + byB, (long long)runs.size());
    EXPECT_GT(byA, 0);
    EXPECT_GT(byB, 0);
    json boardA = Get(clientA, "/api/boards/bots"), boardB = Get(clientB, "/api/boards/bots");
    EXPECT_EQ(boardA["rows"].size(), 2u) << boardA.dump();
    EXPECT_EQ(boardA, boardB);
    EXPECT_EQ(StopServer(&a, SIGTERM), 0);
    EXPECT_EQ(StopServer(&b, SIGTERM), 0);
    CloseStorage(storage);
}
