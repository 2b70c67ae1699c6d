/*
 * Drives UpdatePlayer frame by frame on a bare Actor and compares the results with hand-worked
 * numbers. Its inputs are globals: key and mouse states, ContactDamage, FrameTimeScale and the aim
 * point left by the previous frame. Its results land in the actor, the camera, the zoom and the
 * next aim point, and its return value says whether to fire. Since one call changes so much of
 * this shared state, the table tests set the values they depend on again before each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/menus.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim_fixture.h"

class PlayerTest : public ::testing::Test {
protected:
    Actor player = {};

    void SetUp() override {
        OpenTestScreen();
        UseOpenMap();
        player = Actor{Player, 100, 100, 0, 0, 0, 0, 0, 100, 100, 1};
        PlayerActor = &player;
        FrameTimeScale = 1.0f;
        ContactDamage = 0;
        // camera, aim and pointer at rest on the player
        CameraX = AimX = 100;
        CameraY = AimY = 100;
        CameraZoom = 1;
        MouseX = 320;
        MouseY = 240;
        CameraZoomEnabled = 1;
    }

    // Replaces the whole keyboard state, so keys from an earlier case do not linger.
    void Hold(const std::vector<int>& keys) {
        for (int& k : KeyState) k = Up;
        for (int k : keys) KeyState[k] = Held;
    }
};

TEST_F(PlayerTest, ThrustBuildsUpAgainstDrag) {
    Hold({SDLK_d});
    // Each frame keeps 0.9 of the velocity and adds 0.25 of thrust: 0.25, then 0.225 + 0.25 =
    // 0.475, then 0.4275 + 0.25 = 0.6775. The position moves by the new velocity, not the old one.
    // Thrust and drag balance at 0.25 / 0.1 = 2.5.
    float expected[] = {0.25f, 0.475f, 0.6775f};
    float x = 100;
    for (float v : expected) {
        UpdatePlayer();
        x += v;
        EXPECT_NEAR(player.vx, v, 1e-5);
        EXPECT_NEAR(player.x, x, 1e-5);
        EXPECT_EQ(player.vy, 0.0f);
    }
    for (int frame = 0; frame < 200; frame++) UpdatePlayer();
    EXPECT_NEAR(player.vx, 2.5f, 1e-3);  // top speed
}

TEST_F(PlayerTest, KeysGiveTheThrustDirectionAndStrength) {
    const float d = 0.25f * std::sqrt(0.5f);
    struct Case {
        std::vector<int> keys;
        float vx, vy;
    } cases[] = {
        {{SDLK_d}, 0.25f, 0},
        {{SDLK_RIGHT}, 0.25f, 0},
        {{SDLK_a}, -0.25f, 0},
        {{SDLK_LEFT}, -0.25f, 0},
        {{SDLK_w}, 0, -0.25f},
        {{SDLK_UP}, 0, -0.25f},
        {{SDLK_s}, 0, 0.25f},
        {{SDLK_DOWN}, 0, 0.25f},
        {{SDLK_w, SDLK_d}, d, -d},  // diagonal at strength 1, not faster
        {{SDLK_UP, SDLK_LEFT}, -d, -d},
        {{SDLK_s, SDLK_a}, -d, d},
        {{SDLK_a, SDLK_d}, 0, 0},  // opposite keys cancel
        {{SDLK_w, SDLK_s, SDLK_RIGHT}, 0.25f, 0},
        {{SDLK_w, SDLK_UP}, 0, -0.25f},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << " " << c.vy);
        player.x = player.y = 100;
        player.vx = player.vy = 0;
        Hold(c.keys);
        UpdatePlayer();
        EXPECT_NEAR(player.vx, c.vx, 1e-5);
        EXPECT_NEAR(player.vy, c.vy, 1e-5);
    }
    KeyState[SDLK_d] = Pressed;  // a key pressed this frame counts as down too
    player.vx = 0;
    UpdatePlayer();
    EXPECT_NEAR(player.vx, 0.25f, 1e-5);
}

TEST_F(PlayerTest, ReleasedKeysLetTheVelocityDecay) {
    Hold({});
    struct Case {
        // Drag is linear in the frame scale, a factor of 1 - 0.1 * s, so scale 2 gives 0.8 and not
        // 0.9 squared. The scale counts again in the move: 0.8 * 2 = 1.6 pixels.
        float s, vx;
    } cases[] = {{1, 0.9f}, {2, 0.8f}, {0.5f, 0.95f}};
    for (const Case& c : cases) {
        player.vx = 1;
        player.x = 100;
        FrameTimeScale = c.s;
        UpdatePlayer();
        EXPECT_NEAR(player.vx, c.vx, 1e-5);
        EXPECT_NEAR(player.x, 100 + c.vx * c.s, 1e-5);
    }
}

TEST_F(PlayerTest, WallTakesTheVelocityTowardsIt) {
    AddTerrainRect(Wall, 1012, 1000, 38, 50);
    player.x = 1000;
    player.y = 1025;
    // Without the wall this frame would end at 2 * 0.9 + 0.25 = 2.05, so a result near 0 shows
    // that the collision removed both the old speed and the new thrust.
    player.vx = 2;
    Hold({SDLK_d});
    UpdatePlayer();
    EXPECT_FLOAT_EQ(player.x, 1000);  // touching the wall at the body radius
    EXPECT_NEAR(player.vx, 0, 1e-4);
    UpdatePlayer();
    EXPECT_NEAR(player.vx, 0, 1e-4);  // no speed builds up against the wall
}

TEST_F(PlayerTest, HealthHealsWhenUntouchedAndTakesAtMostHalfAPoint) {
    MakeFixtureCanvas(0, 0);
    MakeFixtureSheet(PersonSheets[3], 10);
    struct Case {
        // Healing is 0.1 times the frame scale, so 50 at scale 2.5 becomes 50.25. Contact damage
        // is not scaled: 0.3 at scale 2.5 still takes 0.3. A touched frame does not heal, and
        // health stops at 0 when the damage exceeds what is left.
        float health, contact, s;
        float expected;
        bool marked;
    } cases[] = {
        {99.8f, 0, 1, 100, false},  // snaps to full
        {99.7f, 0, 0.2f, 99.72f, false},
        {50, 0, 2.5f, 50.25f, false},
        {100, 0, 1, 100, false},
        {50, 1.0f, 1, 49.5f, true},  // five zombies: still only 0.5
        {50, 0.3f, 2.5f, 49.7f, true},
        {99.9f, 0.1f, 1, 99.8f, true},
        {0.3f, 0.5f, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        SDL_FillRect(GroundCanvas, nullptr, 0);
        player.x = player.y = 100;
        player.vx = 5;  // the mark shows where the player stood before moving
        player.vy = 0;
        player.angle = 0;
        // UpdatePlayer overwrites the aim point, so it is set again for each case. Straight right
        // of the player it keeps the angle at 0, which the colour of sheet frame 0 relies on.
        AimX = 200;
        player.health = c.health;
        ContactDamage = c.contact;
        FrameTimeScale = c.s;
        UpdatePlayer();
        EXPECT_FLOAT_EQ(player.health, c.expected);
        EXPECT_EQ(CanvasPixel(96, 96), c.marked ? FrameColour(0) : 0u);
        EXPECT_EQ(CanvasPixel(105, 96), 0u);
    }
}

TEST_F(PlayerTest, PlayerFacesThePreviousAimPoint) {
    // The aim point is straight below the player and y grows downwards, so the angle is a positive
    // quarter turn. Turning after the aim moved to the pointer would give a different angle.
    AimX = 100;
    AimY = 300;
    MouseX = 420;
    UpdatePlayer();
    EXPECT_FLOAT_EQ(player.angle, 1.5707964f);
    EXPECT_GT(AimX, 150.0f);  // the new aim point is for the next frame
}

TEST_F(PlayerTest, CameraLeadsTowardsTheAimPoint) {
    struct Case {
        // With the aim 1000 pixels away the camera moves 15 in a frame of scale 1, and twice that
        // at scale 2.
        float s, cameraX;
    } cases[] = {{1, 1015}, {2, 1030}};
    for (const Case& c : cases) {
        player.x = player.y = 1000;
        CameraX = CameraY = 1000;
        AimX = 2000;
        AimY = 1000;
        FrameTimeScale = c.s;
        UpdatePlayer();
        EXPECT_FLOAT_EQ(CameraX, c.cameraX);
        EXPECT_FLOAT_EQ(CameraY, 1000);
    }
}

TEST_F(PlayerTest, ZoomFollowsHealthUnlessTheOptionIsOff) {
    struct Case {
        float health, contact;
        Uint8 option;
        // The target is 0.4 + 0.6 * health / 100, and each frame covers a twentieth of the way to
        // it: 1 - 0.05 * (1 - 0.7006) = 0.98503. Health is updated first, so the third case
        // already aims for 0.4 and gives 0.97.
        float zoom;
    } cases[] = {
        {100, 0, 1, 1},
        {50, 0, 1, 0.98503f},  // healed to 50.1 first: target 0.7006
        {0.5f, 0.5f, 1, 0.97f},  // at 0 health the target is 0.4
        {0.5f, 0.5f, 0, 1},
        {50, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        player.health = c.health;
        ContactDamage = c.contact;
        CameraZoom = 1;
        CameraZoomEnabled = c.option;
        ViewAngle = 1;
        UpdatePlayer();
        EXPECT_FLOAT_EQ(CameraZoom, c.zoom);
        EXPECT_EQ(ViewAngle, 0.0f);
    }
}

TEST_F(PlayerTest, AimPointIsTheWorldPointUnderThePointer) {
    struct Case {
        int mouseX, mouseY;
        float zoom;
        Uint8 option;
        // The aim is the camera point plus the pointer's offset from the centre times the zoom:
        // 100 + 100 * 0.525 = 152.5 and 100 - 140 * 0.525 = 26.5. The zoom eases before this is
        // worked out. With the option off the zoom counts as 1 at once, whatever it was.
        float aimX, aimY;
    } cases[] = {
        {320, 240, 1, 1, 100, 100},  // the window's centre shows the camera point
        {420, 100, 1, 1, 200, -40},
        {420, 100, 0.5f, 1, 152.5f, 26.5f},  // zoom 0.525 after easing
        {420, 100, 0.5f, 0, 200, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        player.x = player.y = 100;
        CameraX = CameraY = AimX = AimY = 100;
        MouseX = c.mouseX;
        MouseY = c.mouseY;
        CameraZoom = c.zoom;
        CameraZoomEnabled = c.option;
        UpdatePlayer();
        EXPECT_FLOAT_EQ(AimX, c.aimX);
        EXPECT_FLOAT_EQ(AimY, c.aimY);
    }
}

TEST_F(PlayerTest, FireFlagFollowsTheLeftButton) {
    struct Case {
        int left, right;
        bool fire;
    } cases[] = {{Up, Up, false}, {Held, Up, true}, {Pressed, Up, true}, {Up, Pressed, false}};
    for (const Case& c : cases) {
        MouseButtonState[SDL_BUTTON_LEFT] = c.left;
        MouseButtonState[SDL_BUTTON_RIGHT] = c.right;
        EXPECT_EQ(UpdatePlayer(), c.fire);
    }
}
