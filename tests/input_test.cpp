/*
 * Checks how SampleInput turns queued SDL events into the Up, Pressed and Held states of KeyState
 * and MouseButtonState. A test pushes events or writes a state directly, calls SampleInput once
 * for each simulated frame, then reads the tables.
 */
#include <gtest/gtest.h>

#include "shell/input.h"
#include "test_support.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestScreen(); }
};

TEST_F(InputTest, KeyHeldOverFramesReadsPressedThenHeldThenUp) {
    PushKey(SDL_KEYDOWN, SDLK_w);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Pressed);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Held);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Held);
    PushKey(SDL_KEYUP, SDLK_w);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Up);
}

// Within one sample every down event is applied before every up event,
// whatever their order in the queue.
TEST_F(InputTest, DownEventsApplyBeforeUpEventsWithinOneFrame) {
    struct Case {
        const char* name;
        Uint8 first, second;
        // Written straight into KeyState, so each case starts from a known state. Taken in queue
        // order, the second case would end Pressed; with the down applied first, the up has the
        // last word and leaves Up.
        int before;
    } cases[] = {
        {"press then release", SDL_KEYDOWN, SDL_KEYUP, Up},
        {"release then press", SDL_KEYUP, SDL_KEYDOWN, Held},
    };
    for (const Case& c : cases) {
        KeyState[SDLK_a] = c.before;
        PushKey(c.first, SDLK_a);
        PushKey(c.second, SDLK_a);
        SampleInput();
        EXPECT_EQ(KeyState[SDLK_a], Up) << c.name;
    }
}

// A second down without an up between restarts the press, so code that waits for Pressed sees it
// again.
TEST_F(InputTest, DownEventOnHeldKeyPressesAgain) {
    KeyState[SDLK_ESCAPE] = Held;
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_ESCAPE], Pressed);
}

TEST_F(InputTest, MouseButtonsFollowTheSameRules) {
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    SampleInput();
    // The table is indexed by SDL's button numbers: left is 1, wheel up 4, wheel down 5.
    EXPECT_EQ(MouseButtonState[1], Pressed);
    SampleInput();
    EXPECT_EQ(MouseButtonState[1], Held);

    // Two clicks within one frame count as none.
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    SampleInput();
    EXPECT_EQ(MouseButtonState[1], Up);
}

TEST_F(InputTest, WheelStepsEndEverySampleUp) {
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN);
    SampleInput();
    EXPECT_EQ(MouseButtonState[4], Up);
    EXPECT_EQ(MouseButtonState[5], Up);
}

TEST_F(InputTest, OutOfRangeSymbolsAndButtonsAreIgnored) {
    int keysBefore[500];
    int buttonsBefore[10];
    memcpy(keysBefore, KeyState, sizeof(KeyState));
    memcpy(buttonsBefore, MouseButtonState, sizeof(MouseButtonState));
    // 600 and 65535 lie beyond every SDLKey value: reading them must stay defined.
    for (int sym : {500, 511, 600, 65535}) PushKey(SDL_KEYDOWN, sym);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 10);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 255);
    // Sampling also ages Pressed to Held, so the comparison needs no entry to be Pressed when the
    // copies are taken.
    SampleInput();
    EXPECT_EQ(0, memcmp(keysBefore, KeyState, sizeof(KeyState)));
    EXPECT_EQ(0, memcmp(buttonsBefore, MouseButtonState, sizeof(MouseButtonState)));
}

TEST_F(InputTest, MotionEventsStayQueuedAndPositionIsRead) {
    SDL_WarpMouse(123, 45);
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    // Pushed by hand so that a motion event is queued whatever the warp itself produces.
    SDL_PushEvent(&motion);
    SampleInput();
    EXPECT_EQ(MouseX, 123);
    EXPECT_EQ(MouseY, 45);
    SDL_Event left;
    // SDL_GETEVENT takes at most one event here, so 1 means at least one motion event survived the
    // sample.
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_MOUSEMOTIONMASK), 1);
}
