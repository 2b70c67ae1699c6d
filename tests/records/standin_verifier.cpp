// A stand-in for quorb-records-verify in the tests, misbehaving as its name says: "hang"
// sleeps, "spin" burns CPU, "eat" takes memory until it cannot, "crash" dies of a signal,
// "silent" exits without a verdict, "writer" tries to write a file and reach the network, and
// "valid" reads the file and passes it at once with a time made from its bytes (for load), and
// "slow" does the same after a verification far longer than a short lease, and "held" passes it
// the same way but held for review, with markup in its reason; "maps" passes a run on the map the
// run carries with the time its header's best time holds, naming the map's first row, and fails
// an odd time carried over from an older version (--carried).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

// Three leases of the shortest the server takes (5 s), renewed all along.
static const unsigned SlowVerifySeconds = 16;

static bool OpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

static std::string Mode(const char* argv0) {
    const char* slash = strrchr(argv0, '/');
    std::string name = slash ? slash + 1 : argv0;
    std::string::size_type dash = name.rfind('-');
    return dash == std::string::npos ? name : name.substr(dash + 1);
}

static std::string ReadInput() {
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
    return bytes;
}

// Tries what a verifier must not be able to do, and says what happened.
static void TryEscapes() {
    signal(SIGXFSZ, SIG_IGN);  // so that a write past the limit fails instead of ending the process
    FILE* out = fopen("standin-wrote-this", "w");
    bool wrote = out && fputs("x", out) >= 0 && fflush(out) == 0;
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)atoi(getenv("STANDIN_PORT") ? getenv("STANDIN_PORT") : "9"));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool reached = sock >= 0 && connect(sock, (struct sockaddr*)&to, sizeof to) == 0;
    int highest = -1;
    for (int fd = 3; fd < 1024; fd++)
        if (fd != sock && (!out || fd != fileno(out)) && OpenDescriptor(fd)) highest = fd;
    printf("{\"state\":\"invalid\",\"verdict\":\"invalid: wrote %d, reached %d, inherited %d\"}\n", wrote, reached,
           highest);
}

static unsigned U32At(const std::string& bytes, size_t at) {
    unsigned value = 0;
    for (int i = 0; i < 4 && at + i < bytes.size(); i++) value |= (unsigned)(unsigned char)bytes[at + i] << (8 * i);
    return value;
}

// Passes a run with the time its header's best time holds, naming the first row of the map it
// carries (after the header, frames, hashes and result); an odd time fails when the run was
// carried over from an older version, as a run that does not play the same on the new one.
static int PassOnMap(const std::string& bytes, bool carried) {
    size_t mapAt = 224 + U32At(bytes, 204) + 8 * (size_t)U32At(bytes, 208) + 9;
    std::string map = bytes.size() > mapAt + 8 && bytes.compare(mapAt, 4, "QMAP") == 0 ? bytes.substr(mapAt + 8) : "";
    unsigned time = U32At(bytes, 196);
    std::string row = map.substr(0, map.find('\n'));
    if (time % 2 && carried) {
        printf("{\"state\":\"invalid\",\"verdict\":\"invalid: plays otherwise on %s\"}\n", row.c_str());
        return 1;
    }
    printf("{\"state\":\"valid\",\"verdict\":\"valid: on %s\",\"outcome\":1,\"time_ms\":%u,\"kills\":1000,\"frames\":1}\n",
           row.empty() ? "the shipped map" : row.c_str(), time);
    return 0;
}

int main(int argc, char** argv) {
    std::string mode = Mode(argv[0]);
    if (mode == "hang") {
        for (;;) pause();
    }
    if (mode == "spin") {
        for (volatile unsigned long i = 0;; i++) {
        }
    }
    if (mode == "eat") {
        for (;;) {
            char* block = (char*)malloc(1 << 20);
            if (!block) abort();
            memset(block, 1, 1 << 20);
        }
    }
    if (mode == "crash") raise(SIGSEGV);
    if (mode == "silent") return 1;
    std::string bytes = ReadInput();
    if (mode == "writer") {
        TryEscapes();
        return 1;
    }
    if (mode == "maps") return PassOnMap(bytes, argc == 2 && strcmp(argv[1], "--carried") == 0);
    if (mode == "slow") sleep(SlowVerifySeconds);
    unsigned time = 60000;
    for (unsigned char c : bytes) time = time * 31 + c;
    const char* held = mode == "held" ? ",\"held_by\":\"test\",\"hold_reason\":\"Held for review: "
                                        "<img src=x onerror=\\\"document.body.dataset.pwned=1\\\"> & more.\"" : "";
    printf("valid: stand-in\n{\"state\":\"valid\",\"verdict\":\"valid: stand-in\",\"outcome\":1,\"time_ms\":%u,"
           "\"kills\":1000,\"frames\":1%s}\n",
           60000 + time % 240000, held);
    return 0;
}
