#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#include <windows.h>
#endif

#include "frontend/game_fonts.h"
#include "frontend/run_timer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "best_time_check.h"
#include "test_support.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name in the current folder, sorted, joined by spaces.
std::string FolderListing() {
    std::string listing;
    for (const std::string& name : FolderNames()) listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

class RunTimerTest : public ::testing::Test {
protected:
    void SetUp() override { EnterTempDir(); }
};

}  // namespace

TEST(FormatRunTimeTest, HoursMinutesSecondsMilliseconds) {
    struct Case {
        int ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00:000"},        {9, "00:00:00:009"},          {10, "00:00:00:010"},
        {99, "00:00:00:099"},       {100, "00:00:00:100"},        {59999, "00:00:59:999"},
        {60000, "00:01:00:000"},    {83456, "00:01:23:456"},      {3599999, "00:59:59:999"},
        {3723004, "01:02:03:004"},  {36000000, "10:00:00:000"},   {INT_MAX, "596:31:23:647"},
        {-5, "00:00:00:000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRunTime(c.ms), c.text) << c.ms;
}

TEST_F(RunTimerTest, LoadReadsTheLeadingNumberOrNothing) {
    struct Case {
        const char* content;  // null: no file
        int best;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"  90500\nand more text\n", 90500},
        {"42", 42},
        {"+7\n", 7},
        {"1234abc\n", 1234},
        {"2147483647\n", INT_MAX},
        {"2147483648\n", 0},
        {"99999999999999999999999\n", 0},
        {"-5\n", 0},
        {"0\n", 0},
        {"abc\n", 0},
        {"\n\n", 0},
    };
    for (const Case& c : cases) {
        unlink("besttime.dat");
        if (c.content) WriteTextFile("besttime.dat", c.content);
        RunTimeMs = 777;
        BestTimeMs = 555;
        LoadBestTime();
        EXPECT_EQ(BestTimeMs, c.best) << (c.content ? c.content : "(no file)");
        EXPECT_EQ(RunTimeMs, 0);
    }
}

TEST_F(RunTimerTest, SaveKeepsOnlyAFasterWin) {
    struct Case {
        const char* stored;  // null: no file
        int best, run;
        int newBest;
        const char* file;    // null: no file
    } cases[] = {
        {nullptr, 0, 5000, 5000, "5000\n"},                      // the first win always counts
        {nullptr, 0, 99999999, 99999999, "99999999\n"},
        {"9000\nkeep\n", 9000, 8000, 8000, "8000\n"},           // faster
        {"9000\nkeep\n", 9000, 9000, 9000, "9000\nkeep\n"},     // a tie leaves the file alone
        {"9000\nkeep\n", 9000, 12000, 9000, "9000\nkeep\n"},    // slower
        {nullptr, 9000, 12000, 9000, nullptr},
    };
    for (const Case& c : cases) {
        unlink("besttime.dat");
        if (c.stored) WriteTextFile("besttime.dat", c.stored);
        BestTimeMs = c.best;
        RunTimeMs = c.run;
        SaveBestTime();
        EXPECT_EQ(BestTimeMs, c.newBest) << c.best << " vs " << c.run;
        EXPECT_EQ(FolderListing(), c.file ? "besttime.dat" : "") << "no temporary file is left";
        if (c.file) {
            EXPECT_EQ(ReadFile("besttime.dat"), c.file) << c.best << " vs " << c.run;
        }
    }
}

// Each better time replaces the one before: a second record must replace the file the first
// one made (Windows' own rename refuses to replace a file, which kept only the first).
TEST_F(RunTimerTest, ImprovingRecordsInARowAllReachTheFile) {
    BestTimeMs = 0;
    for (int run : {9000, 8000, 7000}) {
        RunTimeMs = run;
        SaveBestTime();
        EXPECT_EQ(ReadFile("besttime.dat"), std::to_string(run) + "\n");
        EXPECT_EQ(FolderListing(), "besttime.dat") << "no temporary file is left";
    }
    LoadBestTime();
    EXPECT_EQ(BestTimeMs, 7000);
}

// The record is replaced by a new file, never rewritten in place: a second name for the old file
// still holds the old record, so a failure half-way could not have emptied it.
TEST_F(RunTimerTest, SaveReplacesTheFileWhole) {
    WriteTextFile("besttime.dat", "9000\n");
    ASSERT_EQ(link("besttime.dat", "old-record"), 0);
    BestTimeMs = 9000;
    RunTimeMs = 4321;
    SaveBestTime();
    EXPECT_EQ(ReadFile("besttime.dat"), "4321\n");
    EXPECT_EQ(ReadFile("old-record"), "9000\n");
    LoadBestTime();
    EXPECT_EQ(BestTimeMs, 4321);
}

TEST_F(RunTimerTest, UnwritableRecordStaysInMemory) {
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    ASSERT_EQ(mkdir("besttime.dat", 0755), 0);  // cannot be replaced by a file
    BestTimeMs = 0;
    RunTimeMs = 700;
    SaveBestTime();
    EXPECT_EQ(BestTimeMs, 700);
    EXPECT_EQ(FolderListing(), "besttime.dat");

#ifdef _WIN32
    GTEST_SKIP() << "Windows cannot remove the working folder of a running program";
#endif
    ASSERT_EQ(rmdir("besttime.dat"), 0);
    ASSERT_EQ(rmdir(folder), 0);  // the working folder itself is gone
    RunTimeMs = 600;
    SaveBestTime();
    EXPECT_EQ(BestTimeMs, 600);
}

TEST_F(RunTimerTest, DrawsBothTimesAndUpdatesTheTimeScale) {
    OpenTestScreen();
    ASSERT_TRUE(SaveTestFont("Media/Game/fonts/normal.png", 40));
    LoadGameFonts();
    SDL_FillRect(ScreenSurface, nullptr, 0);
    FrameTimeMs = 25;
    DrawRunTimer();
    EXPECT_FLOAT_EQ(FrameTimeScale, 1.5f);
    // The first glyph's dot of each of the four texts.
    for (SDL_Rect at : {SDL_Rect{10, 30, 0, 0}, {205, 30, 0, 0}, {10, 60, 0, 0}, {205, 60, 0, 0}}) {
        Uint8 r, g, b;
        ScreenRgb(at.x, at.y, &r, &g, &b);
        EXPECT_EQ(g, 255) << at.x << "," << at.y;
    }
}

#ifdef _WIN32
namespace {

// The saver of the kill test below: this program started again, told through the environment
// which folder to save ever better times in until it is killed.
TEST(RunTimerSaver, SavesUntilKilled) {
    const char* folder = getenv("QUORB_TEST_SAVER_FOLDER");
    if (!folder) GTEST_SKIP() << "only run by the kill test";
    ASSERT_EQ(chdir(folder), 0);
    LoadBestTime();
    for (RunTimeMs = BestTimeMs - 1;; RunTimeMs--) SaveBestTime();
}

// A saver process is killed at random moments: after every kill the file holds one whole
// record, the last one saved or the one before it, never an empty or cut one.
TEST_F(RunTimerTest, KillDuringSaveLeavesTheOldOrTheNewRecordWhole) {
    const int start = 2000000000;
    WriteTextFile("besttime.dat", std::to_string(start) + "\n");
    char folder[MAX_PATH], self[MAX_PATH];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    ASSERT_EQ(_putenv_s("QUORB_TEST_SAVER_FOLDER", folder), 0);
    srand(99);
    int previous = start;
    for (int kill = 0; kill < 40; kill++) {
        intptr_t saver = _spawnl(_P_NOWAIT, self, self, "--gtest_filter=RunTimerSaver.SavesUntilKilled", nullptr);
        ASSERT_NE(saver, -1);
        // A program takes a while to start (longer under Wine): the first saver is let write
        // once, the others are given a moment to start and killed at random moments of their
        // saving (one killed before it saves leaves the record as it was, which holds too).
        bool first = previous == start, saving = !first || WaitForFirstSave(start);
        Sleep(rand() % 60 + (first ? 0 : 150));
        ASSERT_TRUE(TerminateProcess((HANDLE)saver, 9));
        WaitForSingleObject((HANDLE)saver, INFINITE);
        CloseHandle((HANDLE)saver);
        ASSERT_TRUE(saving) << "the first saver wrote no record in two minutes";

        ASSERT_NO_FATAL_FAILURE(ExpectWholeRecordAfterKill(kill, &previous));
    }
    ExpectOnlyRecordsLeft(previous, start);
}

}  // namespace
#endif
