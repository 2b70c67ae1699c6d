// The verifier process's limits, with stand-ins that misbehave: each is stopped at its limit
// and its run judged invalid with the reason, and the server goes on.
#include <csignal>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"
#include "verifier.h"

static VerifierSetup StandInSetup(const std::string& mode) {
    static std::string workDir = NewTempDir("verifier-work");
    return VerifierSetup{StandIn(mode), workDir, 1, 1000, 64LL << 20, false};
}

TEST(VerifierLimits, AMisbehavingVerifierIsStoppedAtItsLimitWithTheReason) {
    const struct {
        const char* mode;
        const char* reason;
    } cases[] = {
        {"hang", "ran past its time limit of 7 s"},  // 1 s of CPU: twice that and 5 s on the wall clock
        {"spin", "used up its CPU time limit of 1 s"},
        {"eat", "ran out of memory (limit 64 MB)"},
        {"crash", "crashed (Segmentation fault)"},
        {"silent", "gave no verdict (exit status 1)"},
    };
    for (const auto& c : cases) {
        VerifierResult result;
        // With 1000 frames allowed per CPU second, 100 frames leave the limit at 1 s, the figure
        // the expected reasons quote.
        RunVerifier(StandInSetup(c.mode), "some bytes", 100, &result);
        EXPECT_EQ(result.state, "invalid") << c.mode;
        EXPECT_EQ(result.verdict, std::string("invalid: the verifier ") + c.reason) << c.mode;
        // The reason says which limit stopped it; none outlives the wall clock's 7 s by much,
        // however busy the machine (the group is killed then).
        EXPECT_LE(result.seconds, 9) << c.mode;
    }
}

TEST(VerifierLimits, TheCpuLimitGrowsWithTheRecordedFrames) {
    VerifierSetup setup = StandInSetup("valid");
    EXPECT_EQ(VerifierCpuSeconds(setup, 0), 1);
    // 18876 frames at 1000 a second are 18.876 s of work, so the limit must come out in whole
    // seconds as 19.
    EXPECT_EQ(VerifierCpuSeconds(setup, 18876), 19);
}

TEST(VerifierLimits, AVerifierWritesNoFilesInheritsNoDescriptorsAndReachesNoNetwork) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);  // inherited by no one: it is not close-on-exec
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, (struct sockaddr*)&address, sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    // The port was left 0 for the kernel to choose, so it has to be read back once the socket is
    // bound.
    getsockname(listener, (struct sockaddr*)&address, &length);
    setenv("STANDIN_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    std::string why;
    VerifierSetup setup = StandInSetup("writer");
    setup.isolateNetwork = CanIsolateNetwork(&why);
    VerifierResult result;
    RunVerifier(setup, "some bytes", 100, &result);
    EXPECT_NE(result.verdict.find("wrote 0"), std::string::npos) << result.verdict;
    EXPECT_NE(result.verdict.find("inherited -1"), std::string::npos) << result.verdict;
    if (setup.isolateNetwork) {
        // A separate network namespace has its own loopback, so the listener is out of reach
        // there; without one the connection may succeed, and the result is not judged.
        EXPECT_NE(result.verdict.find("reached 0"), std::string::npos) << result.verdict;
    } else {
        std::cout << "no network namespace here (" << why << "): the network is not isolated\n";
    }
    EXPECT_EQ(ReadBytes(setup.mediaDir + "/standin-wrote-this"), "");
    close(listener);
}

TEST(VerifierLimits, TheServerGoesOnWhenItsVerifiersFail) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    const struct {
        const char* mode;
        const char* fixture;
        const char* reason;
    } cases[] = {
        {"crash", "left-1", "crashed"},
        {"spin", "left-2", "CPU time limit"},
        {"eat", "left-3", "out of memory"},
        {"hang", "left-4", "time limit"},
    };
    for (const auto& c : cases) {
        std::string bytes = Fixture(c.fixture);
        ASSERT_FALSE(bytes.empty()) << "run the suite with tests/records/run";
        ServerProcess server = {0, 0, ""};
        ASSERT_TRUE(StartServer({"--db", NewDatabase("sqlite"), "--verifier", StandIn(c.mode), "--verify-seconds", "1",
                                 "--verify-frames-per-second", "1000000", "--verify-memory", "64"},
                                &server));
        httplib::Client client("127.0.0.1", server.port);
        nlohmann::json sent = nlohmann::json::parse(PostRun(client, "ada", bytes)->body, nullptr, false);
        std::string url = sent.value("url", "/none");
        nlohmann::json run;
        // Each poll overwrites run, so the checks below see the last answer even when the wait
        // gives up.
        WaitFor([&] {
            run = nlohmann::json::parse(client.Get(url.c_str())->body, nullptr, false);
            return run.value("state", "") == "invalid";
        }, 60);
        EXPECT_EQ(run.value("state", ""), "invalid") << c.mode << " " << run.dump();
        EXPECT_NE(run.value("verdict", "").find(c.reason), std::string::npos) << c.mode << " " << run.dump();
        httplib::Result health = client.Get("/healthz");
        EXPECT_TRUE(health && health->status == 200) << c.mode;
        EXPECT_EQ(StopServer(&server, SIGTERM), 0) << c.mode << ": " << ReadBytes(server.errors);
    }
}
