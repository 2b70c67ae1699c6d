#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include "frontend/run_timer.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "test_support.h"

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterTempDir();
        ASSERT_TRUE(StartTestGame());
    }
};

TEST_F(FrameLoopTest, QuitEventEndsTheLoopAfterItsFrame) {
    RunFrame();
    EXPECT_EQ(QuitRequested, 0);
    PushQuit();
    RunFrame();
    EXPECT_EQ(QuitRequested, 1);
}

TEST_F(FrameLoopTest, FrameLastsAtLeastSixteenMilliseconds) {
    RunFrame();
    Uint32 before = SDL_GetTicks();
    RunFrame();
    RunFrame();
    EXPECT_GE(SDL_GetTicks() - before, 32u);
}

TEST_F(FrameLoopTest, UnknownStateRunsNoScreenButKeepsTheFrameGoing) {
    ScreenState = 42;
    RunFrame();
    RunFrame();
    EXPECT_EQ(ScreenState, 42);
    EXPECT_EQ(QuitRequested, 0);
}

TEST_F(FrameLoopTest, ScreenStepIsSkippedWhileOverlayIsNotClosed) {
    OverlayOpenness = 0.001f;
    FrameTimeScale = 0.5f;
    FrameTimeMs = 100;
    RunScreen();  // runs the timer step directly: scale follows FrameTimeMs
    EXPECT_FLOAT_EQ(FrameTimeScale, 3.0f);
    FrameTimeScale = 0.5f;
    RunFrame();  // the overlay is open: no screen step, so no scale update
    EXPECT_FLOAT_EQ(FrameTimeScale, 0.5f);
}

// The game shuts down after its loop and after a failed start-up; neither may leave the audio
// running, and shutting down what is already down does nothing.
TEST_F(FrameLoopTest, ShutDownClosesTheAudioAndSdlAndMayBeRepeated) {
    RunFrame();
    ASSERT_GT(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "start-up opens the audio";
    ShutDown();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_EQ(ScreenSurface, nullptr);
    ShutDown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

#ifdef _WIN32
// Windows has no X: the game starts with neither DISPLAY nor a chosen video driver, on the
// system's own display, where the Linux build would refuse for want of an X display.
TEST(WindowsStartUpTest, NeedsNoXDisplay) {
    // Wine shows its windows on the X server it was started with (test-windows gives it one).
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "Wine has no X server to show a window on";
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    ASSERT_EQ(_putenv_s("DISPLAY", ""), 0);
    ASSERT_EQ(_putenv_s("SDL_VIDEODRIVER", ""), 0);
    ASSERT_EQ(_putenv_s("SDL_AUDIODRIVER", "dummy"), 0);
    EXPECT_TRUE(StartUp(32));
    ASSERT_NE(ScreenSurface, nullptr);
    EXPECT_EQ(ScreenSurface->w, 640);
}
#endif
