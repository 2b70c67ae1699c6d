// Whole sessions played with a pad through SDL's event queue, no device needed: the events a
// pad would send are pushed into the queue, and the game is run as the frame loop runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "autoplay.h"
#include "devices/gamepad.h"
#include "devices/joystick.h"
#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim/weapon.h"
#include "sim_fixture.h"

// An unknown pad gets the Xbox arrangement: these are its numbers.
enum { StickX = 0, StickY = 1, AimStickX = 3, AimStickY = 4, FireAxis = 5, ButtonA = 0, ButtonStart = 7 };

// The pad is device 0; stick and trigger values from -1 to 1.
static void PushAxis(int axis, float value) { PushJoyAxis(0, axis, (int)std::lround(value * 32767)); }
static void PushButton(int button, bool down) { PushJoyButton(0, button, down); }
static void PushHat(int value) { PushJoyHat(0, 0, value); }

class JoystickSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QUORB_PAD_LAYOUT");
        unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
        EnterTempDir();
        WriteFixturePlayMedia();
        ASSERT_TRUE(StartTestGame());
        srand(2024);
        // The camera eases after the player by the frames' lengths and the pad places the pointer
        // from where the camera stands: a session of measured frames aims wherever a slow
        // frame carried the view.
        FixFrameTime(16);
    }

    static void RunFrames(int count) {
        for (int i = 0; i < count; i++) RunFrame();
    }

    // Steers the pointer with the left stick as a player would, slowing down near the place.
    static bool SteerPointerTo(int x, int y) {
        for (int frame = 0; frame < 400; frame++) {
            float dx = (float)(x - MouseX), dy = (float)(y - MouseY);
            float distance = std::sqrt(dx * dx + dy * dy);
            if (distance <= 2) {
                PushAxis(StickX, 0);
                PushAxis(StickY, 0);
                RunFrame();
                return std::abs(x - MouseX) <= 2 && std::abs(y - MouseY) <= 2;
            }
            float push = distance > 40 ? 1.0f : 0.45f;
            PushAxis(StickX, dx / distance * push);
            PushAxis(StickY, dy / distance * push);
            RunFrame();
        }
        return false;
    }

    static void Click() {
        PushButton(ButtonA, true);
        RunFrame();
        PushButton(ButtonA, false);
    }

    // Leaves the player alone with one zombie far away, so that the game goes on undisturbed.
    static void ClearZombies() {
        for (int x = 0; x < 100; x++)
            for (int y = 0; y < 100; y++)
                for (int i = ActorBins.count[x][y] - 1; i >= 0; i--)
                    if (!ActorBins.actors[x][y][i]->isPlayer) RemoveActor(x, y, i);
        PlaceZombie(60, 60);
    }
};

TEST_F(JoystickSessionTest, WholeSessionWithAPad) {
    // The menu: the stick takes the pointer to New Game, A clicks it.
    ASSERT_TRUE(RunFramesUntil([] { return MenuButtonSlide[0] > 120; }, 200));
    ASSERT_TRUE(SteerPointerTo(100, 290));
    Click();
    ASSERT_EQ(ScreenState, NewGame);
    RunFrame();
    ASSERT_EQ(ScreenState, Playing);
    ASSERT_NE(PlayerActor, nullptr);
    ClearZombies();
    RunFrame();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Up);  // A held into the game does not fire
    EXPECT_EQ(ShotTraces.count, 0);

    // Walking: the left stick in each of the eight directions, then the d-pad.
    for (int direction = 0; direction < 8; direction++) {
        SCOPED_TRACE(direction);
        float a = direction * (float)M_PI / 4;
        float x0 = PlayerActor->x, y0 = PlayerActor->y;
        PushAxis(StickX, std::cos(a));
        PushAxis(StickY, std::sin(a));
        RunFrames(12);
        PushAxis(StickX, 0);
        PushAxis(StickY, 0);
        RunFrames(25);
        float dx = PlayerActor->x - x0, dy = PlayerActor->y - y0;
        float along = dx * std::cos(a) + dy * std::sin(a);
        float across = -dx * std::sin(a) + dy * std::cos(a);
        EXPECT_GT(along, 15);
        EXPECT_LT(std::fabs(across), along * 0.1f);
    }
    float y0 = PlayerActor->y;
    PushHat(SDL_HAT_UP);
    RunFrames(12);
    PushHat(SDL_HAT_CENTERED);
    RunFrames(25);
    EXPECT_LT(PlayerActor->y, y0 - 15);

    // Aiming: the right stick up and to the left turns the player that way; let go, it stays.
    PushAxis(AimStickX, -0.7071f);
    PushAxis(AimStickY, -0.7071f);
    RunFrames(5);
    EXPECT_NEAR(PlayerActor->angle, -3 * M_PI / 4, 0.1);
    float playerScreenX = 320 + (PlayerActor->x - CameraX) / CameraZoom;
    float playerScreenY = 240 + (PlayerActor->y - CameraY) / CameraZoom;
    // The pointer was placed before this frame's camera step, which moved the view a little.
    EXPECT_NEAR(MouseX, playerScreenX - PadAimFar * 0.7071f, 8);
    EXPECT_NEAR(MouseY, playerScreenY - PadAimFar * 0.7071f, 8);
    PushAxis(AimStickX, 0);
    PushAxis(AimStickY, 0);
    int aimX = MouseX, aimY = MouseY;
    RunFrames(5);
    EXPECT_EQ(MouseX, aimX);
    EXPECT_EQ(MouseY, aimY);
    EXPECT_NEAR(PlayerActor->angle, -3 * M_PI / 4, 0.1);

    // Firing while the right trigger is pulled.
    PushAxis(FireAxis, 1);
    RunFrame();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Pressed);
    int framesWithShots = 0;
    for (int frame = 0; frame < 30; frame++) {
        RunFrame();
        framesWithShots += ShotTraces.count > 0;
    }
    EXPECT_GE(framesWithShots, 3);
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Held);
    PushAxis(FireAxis, -1);
    RunFrame();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Up);
    RunFrames(3);
    EXPECT_EQ(ShotTraces.count, 0);

    // Start opens the pause overlay; the game stands still under it.
    PushButton(ButtonStart, true);
    RunFrame();
    PushButton(ButtonStart, false);
    EXPECT_EQ(OverlayRequested, 1);
    ASSERT_TRUE(RunFramesUntil([] { return OverlayOpenness == 100; }, 300));
    int runTime = RunTimeMs;
    float playerX = PlayerActor->x;
    PushAxis(StickX, 1);  // in the overlay the stick moves the pointer, not the player
    RunFrames(5);
    EXPECT_EQ(RunTimeMs, runTime);
    EXPECT_EQ(PlayerActor->x, playerX);

    // Resume game, by pointer and A.
    ASSERT_TRUE(SteerPointerTo(320, 115));
    Click();
    EXPECT_EQ(OverlayRequested, 0);
    ASSERT_TRUE(RunFramesUntil([] { return OverlayOpenness == 0; }, 300));
    RunFrames(3);
    EXPECT_EQ(ScreenState, Playing);
    EXPECT_GT(RunTimeMs, runTime);

    // Start again opens it, and Start closes it.
    PushButton(ButtonStart, true);
    RunFrame();
    PushButton(ButtonStart, false);
    RunFrames(3);
    EXPECT_EQ(OverlayRequested, 1);
    PushButton(ButtonStart, true);
    RunFrame();
    PushButton(ButtonStart, false);
    EXPECT_EQ(OverlayRequested, 0);
    ASSERT_TRUE(RunFramesUntil([] { return OverlayOpenness == 0; }, 300));
    EXPECT_EQ(QuitRequested, 0);
}

// The pad makes no game of its own: the keys, button and pointer it turned into, played back
// as keyboard and mouse events, give the same world.
TEST_F(JoystickSessionTest, PadGameIsTheGameOfTheKeysAndPointerItBecame) {
    struct FrameInput {
        int w, a, s, d, click, x, y;
        bool operator==(const FrameInput& o) const {
            return w == o.w && a == o.a && s == o.s && d == o.d && click == o.click && x == o.x && y == o.y;
        }
    };
    auto sampled = [] {
        return FrameInput{KeyState[SDLK_w], KeyState[SDLK_a], KeyState[SDLK_s], KeyState[SDLK_d],
                          MouseButtonState[SDL_BUTTON_LEFT], MouseX, MouseY};
    };
    auto startGame = [] {
        srand(7);
        AimX = 0;
        AimY = 0;
        FrameTimeMs = 16;
        UpdateFrameTimeScale();
        ScreenState = NewGame;
        SetUpNewGame();
        ScreenState = Playing;
    };
    auto step = [] {
        SDL_Event event;  // what the frame loop drains at the end of a frame (the pointer's moves)
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        }
        FrameTimeMs = 16;
        UpdateFrameTimeScale();
        UpdateGame();
    };
    const int frames = 600;

    // The pad: the left stick goes round, the right stick sweeps with a changing push, the
    // trigger is pulled now and then and the d-pad joins in.
    startGame();
    std::vector<FrameInput> inputs;
    long shots = 0;
    float startX = PlayerActor->x, startY = PlayerActor->y;
    for (int f = 0; f < frames && ScreenState == Playing; f++) {
        float move = f * 0.05f, aim = -f * 0.09f, push = 0.3f + 0.7f * (f % 50) / 49.0f;
        PushAxis(StickX, std::cos(move));
        PushAxis(StickY, std::sin(move));
        PushAxis(AimStickX, f % 120 < 100 ? std::cos(aim) * push : 0);
        PushAxis(AimStickY, f % 120 < 100 ? std::sin(aim) * push : 0);
        PushAxis(FireAxis, (f / 40) % 2 ? 0.9f : -1);
        PushHat(f % 100 >= 50 && f % 100 < 60 ? SDL_HAT_LEFT : SDL_HAT_CENTERED);
        SampleInput();
        inputs.push_back(sampled());
        step();
        shots += ShotTraces.count;
    }
    Uint64 padWorld = WorldHash();
    EXPECT_GT(shots, 10);
    EXPECT_GT(std::hypot(PlayerActor->x - startX, PlayerActor->y - startY), 20);
    PushAxis(StickX, 0);
    PushAxis(StickY, 0);
    PushAxis(FireAxis, -1);
    PushHat(SDL_HAT_CENTERED);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w] | KeyState[SDLK_a] | KeyState[SDLK_s] | KeyState[SDLK_d], Up);
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Up);

    // The same game from the keyboard and the mouse.
    ResetPads();
    ResetJoysticks();
    startGame();
    FrameInput before = sampled();
    before.x = before.y = 0;
    const int keys[4] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
    for (size_t f = 0; f < inputs.size(); f++) {
        const FrameInput& in = inputs[f];
        const int now[4] = {in.w, in.a, in.s, in.d}, was[4] = {before.w, before.a, before.s, before.d};
        for (int k = 0; k < 4; k++) {
            if (now[k] == Pressed) PushKey(SDL_KEYDOWN, keys[k]);
            if (now[k] == Up && was[k] != Up) PushKey(SDL_KEYUP, keys[k]);
        }
        if (in.click == Pressed) PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        if (in.click == Up && before.click != Up) PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        SDL_WarpMouse((Uint16)in.x, (Uint16)in.y);
        SampleInput();
        FrameInput got = sampled();
        ASSERT_TRUE(got == in) << "frame " << f << ": w a s d click x y " << got.w << got.a << got.s << got.d
                               << got.click << " " << got.x << "," << got.y << " against " << in.w << in.a << in.s
                               << in.d << in.click << " " << in.x << "," << in.y;
        step();
        before = in;
    }
    EXPECT_EQ(WorldHash(), padWorld);
}
