// The game records itself through its real frame loop: the run it writes verifies, the best
// run follows the best time, and files that cannot be written change nothing but a line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "frontend/run_timer.h"
#include "overlay/pause_overlay.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "sim_fixture.h"

class ReplayRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterTempDir();
        WriteFixtureMap('A');
        WriteFixtureMasks({}, {});
        ASSERT_TRUE(StartTestGame());
    }

    // A game set up through the frame loop as the main menu would start it.
    static void StartGame() {
        ScreenState = NewGame;
        RunFrame();
        ASSERT_EQ(ScreenState, Playing);
        ASSERT_TRUE(IsRecording());
    }

    static void RunFrames(int count) {
        for (int i = 0; i < count; i++) RunFrame();
    }

    // What the game would see at the end of a won game: the update has left the game.
    static void EndGameNow() {
        ScreenState = MainMenu;
        RunFrame();
    }

    static std::string Verify(const char* path) {
        std::vector<uint8_t> bytes;
        ReplayFile file;
        char line[256];
        if (!LoadReplayFile(path, &bytes, &file, line, sizeof line)) return line;
        VerifyReplay(file, line, sizeof line);
        return line;
    }

    static bool Exists(const char* path) {
        struct stat info;
        return stat(path, &info) == 0;
    }
};

// Moving, firing, the overlay opened and closed with Escape, then the window closed.
TEST_F(ReplayRecordingTest, ARunPlayedThroughTheFrameLoopVerifies) {
    StartGame();
    PushKey(SDL_KEYDOWN, SDLK_d);
    SDL_WarpMouse(500, 100);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    RunFrames(40);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    RunFrames(10);
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    RunFrame();
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    RunFrames(45);
    ASSERT_EQ(OverlayOpenness, 0);
    PushKey(SDL_KEYUP, SDLK_d);
    RunFrames(20);
    PushQuit();
    RunFrame();
    int runTime = RunTimeMs;
    ASSERT_TRUE(QuitRequested);
    ReplayProgramEnds();
    ASSERT_TRUE(Exists("lastrun.qreplay"));
    EXPECT_FALSE(Exists("bestrun.qreplay"));
    std::string verdict = Verify("lastrun.qreplay");
    EXPECT_EQ(verdict.rfind("valid: left in " + FormatRunTime(runTime), 0), 0u) << verdict;
}

TEST_F(ReplayRecordingTest, ANewBestTimeAlsoKeepsTheRunAsTheBestRun) {
    StartGame();
    RunFrames(5);
    RunTimeMs = 5000;
    SaveBestTime();
    EndGameNow();
    std::string last = ReadFileBytes("lastrun.qreplay"), best = ReadFileBytes("bestrun.qreplay");
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(best, last);
    EXPECT_EQ(ReadFileBytes("besttime.dat"), "5000\n");

    // A slower run is only the last run.
    StartGame();
    RunFrames(3);
    RunTimeMs = 9000;
    SaveBestTime();
    EndGameNow();
    EXPECT_NE(ReadFileBytes("lastrun.qreplay"), last);
    EXPECT_EQ(ReadFileBytes("bestrun.qreplay"), best);
}

// A folder in the way of each file: neither can be replaced.
TEST_F(ReplayRecordingTest, FilesThatCannotBeWrittenChangeNothingAndAreToldOnce) {
    ASSERT_EQ(mkdir("lastrun.qreplay", 0755), 0);
    WriteTextFile("besttime.dat", "7000\n");
    LoadBestTime();
    testing::internal::CaptureStderr();
    for (int game = 0; game < 2; game++) {
        StartGame();
        RunFrames(3);
        RunTimeMs = 6000 - game;
        SaveBestTime();
        EndGameNow();
        EXPECT_EQ(ScreenState, MainMenu);
    }
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "quorb: the replay could not be written (lastrun.qreplay/bestrun.qreplay)\n");
    EXPECT_EQ(ReadFileBytes("besttime.dat"), "5999\n");
    EXPECT_EQ(BestTimeMs, 5999);
    EXPECT_FALSE(Exists("bestrun.qreplay"));
    // Nothing half-written beside them.
    for (const std::string& name : FolderNames()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(ReplayRecordingTest, NoBestRunWhenTheBestTimeCouldNotBeStored) {
    ASSERT_EQ(mkdir("besttime.dat", 0755), 0);
    StartGame();
    RunFrames(3);
    RunTimeMs = 4000;
    SaveBestTime();
    EndGameNow();
    EXPECT_TRUE(Exists("lastrun.qreplay"));
    EXPECT_FALSE(Exists("bestrun.qreplay"));
}

// Watching or verifying a stranger's winning run never touches this player's record.
TEST_F(ReplayRecordingTest, APlayedBackRunNeverStoresABestTime) {
    ReplayPlayingBack = true;
    RunTimeMs = 3000;
    SaveBestTime();
    EXPECT_EQ(BestTimeMs, 3000);
    EXPECT_FALSE(Exists("besttime.dat"));
}
