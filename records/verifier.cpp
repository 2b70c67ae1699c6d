#include "verifier.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "rate_limit.h"
#include "run_stats_wire.h"

// Past its CPU limit a verifier may still be waiting on the machine: the wall clock gets twice
// that and some more before the group is killed.
static const int WallSlackSeconds = 5;
// An hour's figures in hex and the verdict fit with room to spare.
static const size_t MaxOutputBytes = 256 * 1024;

int VerifierCpuSeconds(const VerifierSetup& setup, int frames) {
    int perSecond = setup.framesPerCpuSecond > 0 ? setup.framesPerCpuSecond : 1000;
    return setup.baseCpuSeconds + frames / perSecond;
}

static void Limit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit limit = {soft, hard};
    setrlimit(resource, &limit);
}

static bool EnterOwnNetwork() {
    return unshare(CLONE_NEWNET) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
}

// In the child between fork and exec: only system calls, nothing that allocates. RLIMIT_NPROC
// is left alone: it counts every thread of the user, the game's SDL starts threads of its own,
// and the process group is killed at the end anyway.
[[noreturn]] static void StartChild(const VerifierSetup& setup, pid_t server, int input, int output, int nullFd,
                                    int cpuSeconds, const char* program, const char* workDir, bool carried) {
    setpgid(0, 0);
    // A verifier never outlives the server that started it (kill -9 included).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != server) _exit(125);
    if (setup.isolateNetwork) EnterOwnNetwork();
    dup2(input, 0);
    dup2(output, 1);
    dup2(nullFd, 2);
    syscall(SYS_close_range, 3u, ~0u, 0u);
    if (chdir(workDir) != 0) _exit(126);
    Limit(RLIMIT_CPU, (rlim_t)cpuSeconds, (rlim_t)cpuSeconds + 1);
    Limit(RLIMIT_AS, (rlim_t)setup.memoryBytes, (rlim_t)setup.memoryBytes);
    Limit(RLIMIT_FSIZE, 0, 0);
    Limit(RLIMIT_NOFILE, 32, 32);
    Limit(RLIMIT_CORE, 0, 0);
    char* argv[] = {(char*)program, carried ? (char*)"--carried" : nullptr, nullptr};
    execv(program, argv);
    _exit(127);
}

// The file as the child's standard input: a sealed memory file, so that no pipe can fill up
// while the child is not reading.
static int InputFile(const std::string& bytes) {
    int fd = memfd_create("qreplay", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += (size_t)n;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Reads the child's output until it closes it or the deadline passes; false at the deadline.
static bool ReadUntil(int fd, double deadline, std::string* output) {
    char buffer[4096];
    for (;;) {
        double left = deadline - SteadySeconds();
        if (left <= 0) return false;
        struct pollfd wait = {fd, POLLIN, 0};
        int ready = poll(&wait, 1, (int)(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        if (output->size() < MaxOutputBytes) output->append(buffer, (size_t)n);
    }
}

// Waits for the child to end until the deadline; false when it is still running then.
static bool WaitUntil(pid_t child, double deadline, int* status, struct rusage* usage) {
    for (;;) {
        pid_t ended = wait4(child, status, WNOHANG, usage);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) return true;
        if (SteadySeconds() >= deadline) return false;
        usleep(2000);
    }
}

static void Refuse(VerifierResult* result, const std::string& why) {
    result->state = "invalid";
    result->verdict = "invalid: " + why;
}

// A field that must be a whole number in int's range; -1 when it is anything else.
static int WholeField(const nlohmann::json& line, const char* name) {
    auto found = line.find(name);
    if (found == line.end() || !found->is_number_integer()) return -1;
    long long value = found->get<long long>();
    return value < 0 || value > 0x7fffffff ? -1 : (int)value;
}

// A text field cut to `most` bytes at a character's start; empty when it is not text.
static std::string TextField(const nlohmann::json& line, const char* name, size_t most) {
    auto found = line.find(name);
    if (found == line.end() || !found->is_string()) return std::string();
    std::string text = found->get<std::string>();
    if (text.size() <= most) return text;
    size_t end = most;
    while (end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80) end--;
    return text.substr(0, end);
}

// The bot's mark and the measure that held the run, for a valid one.
static void ReadFairness(const nlohmann::json& line, bool valid, VerifierResult* result) {
    auto mark = line.find("bot_mark");
    result->botMark = valid && mark != line.end() && mark->is_boolean() && mark->get<bool>();
    result->heldBy = valid ? TextField(line, "held_by", 64) : std::string();
    result->holdReason = valid && !result->heldBy.empty() ? TextField(line, "hold_reason", MaxReasonBytes) : std::string();
    if (!result->heldBy.empty() && result->holdReason.empty()) result->holdReason = "Held for review: " + result->heldBy + ".";
}

bool ParseVerifierOutput(const std::string& output, VerifierResult* result) {
    std::string::size_type start = output.rfind("\n{");
    start = start == std::string::npos ? (output.compare(0, 1, "{") == 0 ? 0 : std::string::npos) : start + 1;
    if (start == std::string::npos) return false;
    nlohmann::json line = nlohmann::json::parse(output.substr(start), nullptr, false);
    if (!line.is_object() || !line["state"].is_string()) return false;
    std::string state = line["state"].get<std::string>();
    if (state != "valid" && state != "invalid" && state != "unreadable") return false;
    result->state = state;
    result->verdict = line["verdict"].is_string() ? line["verdict"].get<std::string>() : state;
    result->outcome = WholeField(line, "outcome");
    result->timeMs = WholeField(line, "time_ms");
    result->kills = WholeField(line, "kills");
    result->frames = WholeField(line, "frames");
    // A valid run is ranked by these: without all of them it has no verdict.
    bool complete = result->outcome >= 0 && result->timeMs >= 0 && result->kills >= 0 && result->frames >= 0;
    if (state != "valid") result->outcome = result->timeMs = result->kills = result->frames = 0;
    ReadFairness(line, state == "valid", result);
    auto stats = line.find("stats");
    result->stats = state == "valid" && stats != line.end() && stats->is_string() ? RunStatsFromHex(stats->get<std::string>())
                                                                                 : std::string();
    return state != "valid" || complete;
}

// Why a child that gave no verdict ended as it did.
static void Judge(const VerifierSetup& setup, int status, const struct rusage& usage, bool timedOut, int cpuSeconds,
                  int wallSeconds, VerifierResult* result) {
    long long peakBytes = (long long)usage.ru_maxrss * 1024;
    if (timedOut) return Refuse(result, "the verifier ran past its time limit of " + std::to_string(wallSeconds) + " s");
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return Refuse(result, "the verifier used up its CPU time limit of " + std::to_string(cpuSeconds) + " s");
    if ((WIFEXITED(status) && WEXITSTATUS(status) == VerifierOutOfMemoryStatus) || peakBytes * 4 >= setup.memoryBytes * 3)
        return Refuse(result, "the verifier ran out of memory (limit " + std::to_string(setup.memoryBytes >> 20) + " MB)");
    if (WIFSIGNALED(status))
        return Refuse(result, std::string("the verifier crashed (") + strsignal(WTERMSIG(status)) + ")");
    Refuse(result, "the verifier gave no verdict (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
}

void RunVerifier(const VerifierSetup& setup, const std::string& bytes, int frames, VerifierResult* result, bool carried) {
    *result = VerifierResult{"invalid", "", 0, 0, 0, 0, 0, false, "", "", ""};
    double started = SteadySeconds();
    int cpuSeconds = VerifierCpuSeconds(setup, frames);
    int wallSeconds = cpuSeconds * 2 + WallSlackSeconds;
    int input = InputFile(bytes), pipeFds[2] = {-1, -1};
    int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (input < 0 || nullFd < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        for (int fd : {input, nullFd, pipeFds[0], pipeFds[1]})
            if (fd >= 0) close(fd);
        return Refuse(result, "the verifier could not be started (" + std::string(strerror(errno)) + ")");
    }
    pid_t server = getpid(), child = fork();
    if (child == 0)
        StartChild(setup, server, input, pipeFds[1], nullFd, cpuSeconds, setup.program.c_str(), setup.mediaDir.c_str(),
                   carried);
    close(input), close(nullFd), close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return Refuse(result, "the verifier could not be started (" + std::string(strerror(errno)) + ")");
    }
    setpgid(child, child);  // also here, so that the kill below finds the group either way
    std::string output;
    double deadline = started + wallSeconds;
    bool finished = ReadUntil(pipeFds[0], deadline, &output);
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage = {};
    finished = finished && WaitUntil(child, deadline, &status, &usage);
    if (!finished) {
        kill(-child, SIGKILL), kill(child, SIGKILL);
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    kill(-child, SIGKILL);  // whatever it left behind goes with it
    result->seconds = SteadySeconds() - started;
    bool exitedCleanly = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    if (finished && exitedCleanly && ParseVerifierOutput(output, result)) return;
    Judge(setup, status, usage, !finished, cpuSeconds, wallSeconds, result);
}

bool CanIsolateNetwork(std::string* why) {
    pid_t child = fork();
    if (child == 0) _exit(EnterOwnNetwork() ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "cannot give verifiers a network namespace of their own (unshare refused); they run with the host's network";
        return false;
    }
    return true;
}
