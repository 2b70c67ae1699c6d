// Recording a running game allocates nothing per frame: every frame, the hashed ones included,
// goes into the recorder's fixed tables. Counts every C++ allocation of this test program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "test_support.h"
#include "world/new_game.h"

static long Allocations = 0;

void* operator new(size_t size) {
    Allocations++;
    void* p = malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

TEST(ReplayAllocationTest, RecordingFramesAllocatesNothing) {
    if (GeneratedMediaRoot().empty()) GTEST_SKIP() << "the media have not been generated";
    ASSERT_TRUE(EnterTempDirWithMedia());
    ASSERT_TRUE(StartTestGame());
    ScreenState = NewGame;
    SetUpNewGame();
    ScreenState = Playing;
    BeginRecording();
    long before = Allocations;
    for (int frame = 0; frame < 600; frame++) {
        MouseX = 320 + frame % 90;
        KeyState[SDLK_w] = frame / 20 % 2 ? Held : Up;
        MouseButtonState[SDL_BUTTON_LEFT] = frame / 7 % 2 ? Pressed : Up;
        RecordInput();
        RecordFrameTime(16 + frame % 3);
    }
    EXPECT_EQ(Allocations - before, 0);
    EXPECT_TRUE(IsRecording());
}
