// quorb-records: the server that plays every submitted run again and keeps the boards of best
// times. See docs/records-api.md for what it answers.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "admin.h"
#include "backup.h"
#include "config.h"
#include "options.h"
#include "queue.h"
#include "remeasure.h"
#include "run_stats_backfill.h"
#include "replay/recorder.h"
#include "map_facts.h"
#include "replay/world_facts.h"
#include "routes.h"
#include "storage.h"
#include "verifier.h"

static int Fail(const std::string& why) {
    fprintf(stderr, "quorb-records: %s\n", why.c_str());
    return 1;
}

static std::string DefaultVerifier() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "quorb-records-verify";
    std::string path(self, (size_t)n);
    return path.substr(0, path.rfind('/') + 1) + "quorb-records-verify";
}

// The course hash is read from the media as the verifiers will see them; false when they are not there.
static bool ReadGameFacts(const std::string& media, GameFacts* facts) {
    std::string probe = media + "/Media/Game/map.dat";
    struct stat info;
    if (stat(probe.c_str(), &info) != 0) return false;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here) || chdir(media.c_str()) != 0) return false;
    facts->courseHash = CourseHash();
    facts->gameVersion = GameVersion;
    return chdir(here) == 0;
}

static bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The server goes on from the folder holding Media/, as its verifiers do: the maps' checker,
// identity and pictures read the masks and tiles there. The paths read later are made whole
// first (the database's files are open already).
static bool RunFromMedia(const char* realMedia, RecordsOptions* options, std::string* why) {
    char site[PATH_MAX];
    if (!options->site.empty() && realpath(options->site.c_str(), site)) options->site = site;
    options->media = realMedia;
    if (chdir(realMedia) != 0) return *why = std::string("cannot work from ") + realMedia, false;
    if (!OpenMapFacts(why)) return *why = "cannot check maps with the media in " + options->media + ": " + *why, false;
    return true;
}

// SIGINT and SIGTERM stop the server; the workers finish the verifications they hold.
static void StopOnSignals(httplib::Server* server) {
    std::thread([server] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        int received = 0;
        sigwait(&signals, &received);
        server->stop();
    }).detach();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (argc > 1 && args[1] == "admin") return AdminMain(argc - 1, argv + 1);
    if (argc > 1 && (args[1] == "backup" || args[1] == "restore")) return RunDatabaseCommand(args);
    RecordsOptions options;
    std::string why;
    if (!ReadOptionsAndConfig(args, &options, &why)) return Fail(why);
    if (options.help) {
        fputs(RecordsUsage(), stdout);
        return 0;
    }
    if (options.verifier.empty()) options.verifier = DefaultVerifier();
    if (!Executable(options.verifier)) return Fail("cannot run the verifier " + options.verifier);
    std::string adminTokenHash;
    if (!options.adminTokenFile.empty() && !ReadAdminToken(options.adminTokenFile, &adminTokenHash, &why)) return Fail(why);
    GameFacts facts;
    if (!ReadGameFacts(options.media, &facts)) return Fail("no game media in " + options.media + "/Media (see --media)");
    char realMedia[PATH_MAX];
    if (!realpath(options.media.c_str(), realMedia)) return Fail("cannot resolve " + options.media);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Storage* storage = nullptr;
    // HTTP threads beyond these wait for a connection: a PostgreSQL shared by several servers has
    // only so many to give.
    int connections = options.workers + (options.threads < 8 ? options.threads : 8) + 1;
    if (!OpenStorage(options.db, connections, true, &storage, &why)) return Fail(why);
    if (!RunFromMedia(realMedia, &options, &why)) return Fail(why);
    httplib::Server server;
    ApplyServerLimits(&server, options);
    int port = options.listenPort;
    bool bound = port == 0 ? (port = server.bind_to_any_port(options.listenHost)) > 0
                           : server.bind_to_port(options.listenHost, port);
    if (!bound) return Fail("cannot listen on " + options.listenHost + ":" + std::to_string(options.listenPort));
    WidenListenBacklog(port);

    std::string isolation;
    bool isolate = CanIsolateNetwork(&isolation);
    if (!isolate) fprintf(stderr, "quorb-records: %s\n", isolation.c_str());
    static Metrics metrics{};
    static VerifyQueue queue;
    VerifierSetup verifier = {options.verifier, realMedia, options.verifyBaseSeconds, options.verifyFramesPerSecond,
                              (long long)options.verifyMemoryMb << 20, isolate};
    StartQueue(&queue, QueueSetup{storage, &metrics, verifier, options.workers, options.leaseSeconds * 1000LL,
                                  NewServerId()});
    static RecordsContext context;
    context.storage = storage;
    context.metrics = &metrics;
    context.queue = &queue;
    context.facts = facts;
    context.options = options;
    context.adminTokenHash = adminTokenHash;
    InstallRoutes(&server, &context);
    StopOnSignals(&server);
    static Remeasurer remeasurer;
    // Measuring old runs is a one-off task in the background: its claims are not renewed, so their
    // lease outlasts any verification by far, and a dead server's share waits a while longer.
    StartRemeasurer(&remeasurer, storage, verifier, std::max(options.leaseSeconds, 600) * 1000LL);
    static Remeasurer statsBackfill;  // the figures of runs verified before the server kept any
    StartRemeasurer(&statsBackfill, storage, verifier, std::max(options.leaseSeconds, 600) * 1000LL, FillNextRunStats);
    printf("quorb-records: listening on %s:%d\n", options.listenHost.c_str(), port);
    fflush(stdout);
    server.listen_after_bind();
    StopRemeasurer(&statsBackfill);
    StopRemeasurer(&remeasurer);
    StopQueue(&queue);
    CloseStorage(storage);
    return 0;
}
