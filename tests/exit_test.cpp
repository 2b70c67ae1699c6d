// The real game, quit again and again on its main menu while every core is busy, ends with
// status 0 every time. An audio thread still mixing while the process ended made such quits
// crash with SIGSEGV on sdl12-compat: seldom on an idle machine, often on a loaded one, so the
// test loads every core itself and quits at varied moments.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const int Quits = 16;
const int PollMs = 10;
const int PatienceMs = 60000;  // a sanitizer build on a loaded machine starts slowly

// Children die with the test, so nothing is left running if it is stopped half way.
bool DieWithParent(pid_t parent) {
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

// The cores this process may run on: a run pinned to two cores has two, however many the
// machine has.
long UsableCores() {
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) return CPU_COUNT(&usable);
    return sysconf(_SC_NPROCESSORS_ONLN);
}

// One spinning process per usable core, for the test's lifetime.
struct BusyCores {
    std::vector<pid_t> spinners;
    BusyCores() {
        pid_t parent = getpid();
        for (long core = 0; core < UsableCores(); core++) {
            pid_t child = fork();
            if (child == 0) {
                if (!DieWithParent(parent)) _exit(1);
                for (volatile unsigned long turns = 0;; turns++) {
                }
            }
            if (child > 0) spinners.push_back(child);
        }
    }
    ~BusyCores() {
        for (pid_t spinner : spinners) {
            kill(spinner, SIGKILL);
            waitpid(spinner, nullptr, 0);
        }
    }
};

pid_t StartGame(const std::string& program) {
    pid_t parent = getpid();
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (!DieWithParent(parent)) _exit(126);
        execl(program.c_str(), program.c_str(), (char*)nullptr);
        _exit(127);
    }
    return child;
}

// The music track is opened at the end of start-up, when SDL already turns SIGTERM into a quit
// event and the audio thread runs.
bool MusicIsOpen(pid_t game) {
    std::string fds = "/proc/" + std::to_string(game) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) return false;
    bool open = false;
    while (dirent* entry = readdir(dir)) {
        char target[4096];
        ssize_t length = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, (size_t)length).find("Nimbrel.ogg") != std::string::npos) open = true;
    }
    closedir(dir);
    return open;
}

// Waits for the game to end, killing it after the patience runs out; its wait status, or -1
// when it had to be killed.
int WaitForEnd(pid_t game) {
    for (int waited = 0; waited < PatienceMs; waited += PollMs) {
        int status = 0;
        if (waitpid(game, &status, WNOHANG) == game) return status;
        usleep(PollMs * 1000);
    }
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    return -1;
}

std::string Describe(int status) {
    if (status == -1) return "did not end and was killed";
    if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

TEST(ExitTest, GameQuitOnTheMainMenuAlwaysEndsWithStatusZero) {
    std::string media = GeneratedMediaRoot();
    ASSERT_FALSE(media.empty()) << "the build writes Media before the tests run";
    std::string program = BuildDir() + "/quorb";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    // The game writes only into the folder it starts from: a fresh one, with the media linked in.
    EnterTempDir();
    ASSERT_EQ(symlink((media + "/Media").c_str(), "Media"), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    BusyCores busy;
    srand(5);
    for (int quit = 1; quit <= Quits; quit++) {
        pid_t game = StartGame(program);
        ASSERT_GT(game, 0);
        int status = 0;
        bool ended = false;
        for (int waited = 0; !MusicIsOpen(game); waited += PollMs) {
            ended = waitpid(game, &status, WNOHANG) == game;
            if (ended || waited > PatienceMs) break;
            usleep(PollMs * 1000);
        }
        if (!ended) {
            // Anywhere from the last steps of start-up to some frames into the main menu.
            usleep((useconds_t)(rand() % 300) * 1000);
            kill(game, SIGTERM);
            status = WaitForEnd(game);
        }
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "quit " << quit << " of " << Quits << ": the game " << (ended ? "ended before it was quit and " : "")
            << Describe(status);
    }
    EXPECT_TRUE(FolderNames() == std::vector<std::string>{"Media"}) << "quitting writes nothing";
}
