#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "sim/weapon.h"
#include "sim_fixture.h"

// A whole game through the real frame loop: menu click, set-up, firing, moving, defeat.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterTempDir();
        WriteFixturePlayMedia();
        ASSERT_TRUE(StartTestGame());
        srand(2024);
    }

    static void ClickFirstMenuButton() {
        SDL_WarpMouse(100, 290);
        ASSERT_TRUE(RunFramesUntil([] { return MenuButtonSlide[0] > 120; }, 200));
        PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        RunFrame();
        ASSERT_EQ(ScreenState, NewGame);
        RunFrame();  // the set-up frame
        ASSERT_EQ(ScreenState, Playing);
    }
};

TEST_F(PlayTest, GameFromTheMenuEndsInDefeatAmongZombies) {
    ClickFirstMenuButton();
    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_EQ(PlayerActor->x, 2988.0f);
    EXPECT_EQ(PlayerActor->y, 3852.0f);

    // The left button is still down: the first game frame fires at once.
    RunFrame();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Held);
    EXPECT_EQ(ShotTraces.count, 1);
    EXPECT_GT(RunTimeMs, 0);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);

    // Walk right with d for a while.
    float startX = PlayerActor->x;
    PushKey(SDL_KEYDOWN, SDLK_d);
    for (int frame = 0; frame < 30; frame++) RunFrame();
    PushKey(SDL_KEYUP, SDLK_d);
    RunFrame();
    EXPECT_GT(PlayerActor->x, startX + 20);
    EXPECT_EQ(ScreenState, Playing);
    ASSERT_EQ(ShotTraces.count, 0);

    // Five zombies close round the player: the health runs down to exactly 0.
    for (int i = 0; i < 5; i++) {
        float a = i * 1.2566371f;
        CreateActor(Zombie, PlayerActor->x + 18 * std::cos(a), PlayerActor->y + 18 * std::sin(a), 0);
    }
    Actor* player = PlayerActor;
    ASSERT_TRUE(RunFramesUntil([] { return ScreenState != Playing; }, 1000));
    EXPECT_EQ(ScreenState, MainMenu);
    EXPECT_EQ(player->health, 0.0f);
    EXPECT_EQ(BestTimeMs, 0);
    EXPECT_FALSE(std::ifstream("besttime.dat").good());

    // The menu runs again, and a second game starts fresh.
    RunFrame();
    EXPECT_EQ(ScreenState, MainMenu);
    EXPECT_EQ(QuitRequested, 0);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    RunFrame();
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    RunFrame();
    ASSERT_EQ(ScreenState, Playing);
    EXPECT_EQ(PlayerActor->health, 100.0f);
    EXPECT_EQ(RunTimeMs, 0);
    EXPECT_LE(CountActors(), 1001);
}
