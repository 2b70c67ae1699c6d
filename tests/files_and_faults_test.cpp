// The files the game writes, under faults: folders it may not write to, files it may not read,
// and a crash in the middle of saving the best time.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/run_timer.h"
#include "overlay/kit.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/settings.h"
#include "best_time_check.h"
#include "test_support.h"

namespace {

const int NoOrdinaryUser = 77;

// Runs a step in a child process as an ordinary user, for whom file permissions hold (they do
// not hold for root); the child's exit status is 0 when the step returned true.
int RunAsOrdinaryUser(const std::function<bool()>& step) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(NoOrdinaryUser);
        }
        _exit(step() ? 0 : 1);  // no exit handlers: the temporary folder belongs to the parent
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

#define EXPECT_STEP_AS_ORDINARY_USER(step)                                      \
    do {                                                                        \
        int status = RunAsOrdinaryUser(step);                                   \
        if (status == NoOrdinaryUser) GTEST_SKIP() << "no ordinary user here";  \
        EXPECT_EQ(status, 0);                                                   \
    } while (0)

class RecordFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = EnterTempDir();
        chmod(folder.c_str(), 0755);
    }
    std::string folder;
};

// A record the game may not read counts as none, and the next win replaces it whole.
TEST_F(RecordFaultsTest, UnreadableRecordCountsAsNoneAndAWinReplacesIt) {
    WriteTextFile("besttime.dat", "5000\n");
    chmod("besttime.dat", 0);
    chmod(folder.c_str(), 0777);
    EXPECT_STEP_AS_ORDINARY_USER([] {
        LoadBestTime();
        if (BestTimeMs != 0) return false;
        RunTimeMs = 9000;
        SaveBestTime();
        LoadBestTime();
        return BestTimeMs == 9000;
    });
    EXPECT_EQ(ReadFileBytes("besttime.dat"), "9000\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"besttime.dat"});
}

// In a folder the game may not write to, the record is read, a better time is kept for the rest
// of the run, and the file stays as it was, with nothing left beside it.
TEST_F(RecordFaultsTest, ReadOnlyFolderKeepsTheFileAndTheNewTimeInMemory) {
    WriteTextFile("besttime.dat", "5000\n");
    chmod(folder.c_str(), 0555);
    EXPECT_STEP_AS_ORDINARY_USER([] {
        LoadBestTime();
        if (BestTimeMs != 5000) return false;
        RunTimeMs = 4000;
        SaveBestTime();
        return BestTimeMs == 4000;
    });
    EXPECT_EQ(ReadFileBytes("besttime.dat"), "5000\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"besttime.dat"});
}

// A process saving ever better times is killed at random moments, two hundred times: after
// every kill the file holds one whole record, the last one saved or the one before it, never
// an empty or cut one. A killed save may leave its unfinished temporary file, never the record.
TEST_F(RecordFaultsTest, KillDuringSaveLeavesTheOldOrTheNewRecordWhole) {
    const int start = 2000000000;
    WriteTextFile("besttime.dat", std::to_string(start) + "\n");
    srand(99);
    int previous = start;
    for (int kill = 0; kill < 200; kill++) {
        pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            LoadBestTime();
            for (RunTimeMs = BestTimeMs - 1;; RunTimeMs--) SaveBestTime();
        }
        // A loaded machine (or a sanitizer build) can be slow to start the saver: the first one
        // is let write once, then every saver is killed at a random moment.
        bool saving = previous != start || WaitForFirstSave(start);
        usleep(rand() % 4000);
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(saving) << "the first saver wrote no record in two minutes";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

        ASSERT_NO_FATAL_FAILURE(ExpectWholeRecordAfterKill(kill, &previous));
    }
    ExpectOnlyRecordsLeft(previous, start);
}

class ScreenshotFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = EnterTempDir();
        chmod(folder.c_str(), 0777);
        OpenTestScreen();
        InitOverlayKit();
        SDL_FillRect(GameSnapshot, nullptr, SDL_MapRGB(GameSnapshot->format, 10, 200, 30));
    }
    std::string folder;
};

// Names already taken keep their content, whether the game may read them or not; a folder the
// game may not write to gets no file at all.
TEST_F(ScreenshotFaultsTest, ExistingShotsAreNeverOverwritten) {
    struct Case {
        const char* name;
        mode_t folderMode;
        std::vector<mode_t> existingModes;  // screenshot1.bmp, screenshot2.bmp, ...
        const char* created;               // null: nothing may be created
    } cases[] = {
        {"unreadable first", 0777, {0}, "screenshot2.bmp"},
        {"readable, then unreadable", 0777, {0644, 0}, "screenshot3.bmp"},
        {"unreadable, then a gap", 0777, {0, 0644, 0}, "screenshot4.bmp"},
        {"read-only folder", 0555, {0644, 0}, nullptr},
        {"read-only empty folder", 0555, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(folder.c_str(), 0777);
        system("rm -f screenshot*.bmp");
        std::vector<std::string> names;
        for (size_t i = 0; i < c.existingModes.size(); i++) {
            names.push_back("screenshot" + std::to_string(i + 1) + ".bmp");
            WriteTextFile(names.back(), "keep " + names.back());
            chmod(names.back().c_str(), c.existingModes[i]);
        }
        chmod(folder.c_str(), c.folderMode);
        EXPECT_STEP_AS_ORDINARY_USER([] {
            SaveScreenshot();
            return true;
        });
        for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(name), "keep " + name);
        if (c.created) names.push_back(c.created);
        std::vector<std::string> present = FolderNames();
        EXPECT_EQ(present, names);
        if (c.created) {
            SDL_Surface* shot = SDL_LoadBMP(c.created);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->w, 640);
            SDL_FreeSurface(shot);
        }
    }
}

class SettingsFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { EnterTempDir(); }
};

// The file's text for a record, to compare two records by.
std::string SettingsText(const Settings& settings) {
    char text[8192];
    return std::string(text, FormatSettings(settings, text, sizeof text));
}

Settings With(void (*change)(Settings&)) {
    Settings settings = UnsetSettings();
    change(settings);
    return settings;
}

// A save cut off midway, by a process killed for writing too much (the file-size limit) or by a
// write refused for it, leaves the old file whole and readable as before.
TEST_F(SettingsFaultsTest, WriteCutOffMidwayLeavesTheOldFileWhole) {
    Settings old = With([](Settings& s) { s.scale = 2, s.musicMute = 1; });
    ASSERT_TRUE(SaveSettingsFile(SettingsFileName, old));
    std::string oldText = ReadFileBytes(SettingsFileName);
    Settings next = With([](Settings& s) {
        s.scale = 5;
        memset(s.recordsServer, 'x', RecordsServerSize - 1);
    });
    for (bool killed : {true, false}) {
        fflush(nullptr);
        pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            struct rlimit limit = {100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(SaveSettingsFile(SettingsFileName, next) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        }
        EXPECT_EQ(ReadFileBytes(SettingsFileName), oldText) << (killed ? "killed" : "refused");
        EXPECT_EQ(SettingsText(LoadSettingsFile(SettingsFileName)), SettingsText(old));
    }
    // The refused write cleans up after itself; the killed one could not.
    std::vector<std::string> names = FolderNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(SettingsFileName)), 1);
    EXPECT_LE(names.size(), 2u);
    ASSERT_TRUE(SaveSettingsFile(SettingsFileName, next));
    EXPECT_EQ(SettingsText(LoadSettingsFile(SettingsFileName)), SettingsText(next));
}

}  // namespace
