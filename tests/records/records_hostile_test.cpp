// Hostile requests, sent as raw bytes: each gets its status (or is cut off), nothing of them is
// stored, and the server answers the next request as before.
#include <csignal>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records_test_support.h"

// What a raw exchange came to: the status (0 when the server closed without answering), whether
// the server ended it (answered or closed) before the test's patience ran out, and how long it took.
struct RawAnswer {
    int status;
    bool ended;
    double seconds;
};

static double Now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

static bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += (size_t)n;
    }
    return true;
}

// Sends the bytes (then, with `finish`, ends the sending side), and reads the answer's status line.
// The patience is minutes: a stalled sender is cut off by the server's own read timeout, seconds.
static RawAnswer Exchange(int port, const std::string& bytes, bool finish, double waitSeconds = 120) {
    double started = Now();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (struct sockaddr*)&to, sizeof to) != 0) return RawAnswer{-1, false, 0};
    SendAll(fd, bytes);  // a server that refuses early may close before all of it is sent
    if (finish) shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    bool closed = false;
    while (!closed && answer.find("\r\n") == std::string::npos && Now() - started < waitSeconds) {
        struct pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        closed = n <= 0;
        if (!closed) answer.append(buffer, (size_t)n);
    }
    close(fd);
    int status = answer.compare(0, 9, "HTTP/1.1 ") == 0 ? atoi(answer.c_str() + 9) : 0;
    return RawAnswer{status, closed || answer.find("\r\n") != std::string::npos, Now() - started};
}

static std::string Post(const std::string& target, const std::string& headers, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + body;
}

static std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

static std::string Chunked(const std::string& body) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += 65536) {
        std::string part = body.substr(at, 65536);
        char size[16];
        snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

TEST(HostileRequests, EachIsRefusedAndNothingIsStored) {
    SKIP_UNLESS_RUNS_CAN_RANK();
    std::string replay = Fixture("left-1");
    ASSERT_FALSE(replay.empty()) << "run the suite with tests/records/run";
    std::string site = NewTempDir("site");
    ASSERT_TRUE(WriteBytes(site + "/index.html", "page"));
    ServerProcess server = {0, 0, ""};
    ASSERT_TRUE(StartServer({"--db", NewDatabase("sqlite"), "--site", site, "--verifier", StandIn("valid")}, &server));
    httplib::Client client("127.0.0.1", server.port);
    std::string key = nlohmann::json::parse(PostRun(client, "owner", replay)->body).value("key", "");
    ASSERT_EQ(key.size(), 64u);
    std::string other = VariantOf(replay, 1), big(3 << 20, 'x');
    std::string octet = "Content-Type: application/octet-stream\r\n";
    const struct {
        const char* what;
        std::string bytes;
        bool finish;
        int status;  // 0: cut off without an answer
    } cases[] = {
        {"a declared length over 2 MB", Post("/api/runs?name=ada", octet + "Content-Length: 3145728\r\n", ""), false,
         413},
        {"a chunked body over 2 MB", Post("/api/runs?name=ada", octet + "Transfer-Encoding: chunked\r\n", Chunked(big)),
         false, 413},
        {"a body cut short, then the sending side closed", Post("/api/runs?name=ada", octet + "Content-Length: 1000\r\n",
                                                                 other.substr(0, 10)),
         true, 0},
        {"a length that is no number", Post("/api/runs?name=ada", octet + "Content-Length: lots\r\n", other), false, 400},
        {"a negative length", Post("/api/runs?name=ada", octet + "Content-Length: -5\r\n", other), false, 400},
        {"the wrong key", Post("/api/runs?name=OWNER", octet + "Authorization: Bearer " + std::string(64, 'f') +
                                                           "\r\nContent-Length: " + std::to_string(other.size()) + "\r\n",
                               other),
         false, 403},
        {"a key in another scheme", Post("/api/runs?name=owner", octet + "Authorization: Basic " + key +
                                                                     "\r\nContent-Length: " + std::to_string(other.size()) + "\r\n",
                                         other),
         false, 401},
        {"SQL in the name", Post("/api/runs?name=x%27%3B%20DROP%20TABLE%20runs%3B--", octet + "Content-Length: " +
                                                                                          std::to_string(other.size()) + "\r\n",
                                 other),
         false, 400},
        {"markup in the name", Post("/api/runs?name=%3Cscript%3E", octet + "Content-Length: " + std::to_string(other.size()) + "\r\n",
                                    other),
         false, 400},
        {"no name", Post("/api/runs", octet + "Content-Length: " + std::to_string(other.size()) + "\r\n", other), false, 400},
        {"a path up out of the site", Get("/play/../records.db"), false, 404},
        {"an encoded path up", Get("/play/%2e%2e/%2e%2e/etc/passwd"), false, 404},
        {"a NUL in the path", Get("/play/index.html%00.png"), false, 404},
        {"a run number too long", Get("/api/runs/" + std::string(40, '9')), false, 404},
        {"a malformed request line", "GARBAGE\r\n\r\n", false, 400},
        {"an unknown method", "BREW /api/runs HTTP/1.1\r\nHost: x\r\n\r\n", false, 400},
        {"a header too long", "GET /healthz HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", false, 400},
        {"a sender that stops mid-body", Post("/api/runs?name=ada", octet + "Content-Length: 500\r\n", "abc"), false, 400},
        {"a sender that stops mid-headers", "GET /healthz HTTP/1.1\r\nHost: x\r\n", false, 400},
    };
    for (const auto& c : cases) {
        // A request refused from its head is answered with its own status before its body is
        // read; one waited on until the server's read timeout would get another, or none.
        RawAnswer answer = Exchange(server.port, c.bytes, c.finish);
        EXPECT_EQ(answer.status, c.status) << c.what << " (after " << answer.seconds << " s)";
        EXPECT_TRUE(answer.ended) << c.what << ": the server neither answered nor closed in two minutes";
        EXPECT_TRUE(ServerRunning(server)) << c.what;
    }
    nlohmann::json health = nlohmann::json::parse(client.Get("/healthz")->body);
    EXPECT_EQ(health["ok"], true);
    std::string metrics = client.Get("/metrics")->body;
    EXPECT_NE(metrics.find("quorb_records_requests_total{route=\"POST /api/runs\",status=\"202\"} 1\n"), std::string::npos)
        << metrics;  // the owner's claim, and nothing after it
    httplib::Result run2 = client.Get("/api/runs/2");
    EXPECT_EQ(run2->status, 404);
    EXPECT_EQ(StopServer(&server, SIGTERM), 0) << ReadBytes(server.errors);
}
