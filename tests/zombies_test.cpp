#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/trig.h"
#include "sim/collision.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim/zombies.h"
#include "sim_fixture.h"

class ZombiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseOpenMap();
        FrameTimeScale = 1.0f;
        ContactDamage = 0;
    }
};

TEST_F(ZombiesTest, ZombiesTurnToThePlayerAndWalkAtFixedSpeed) {
    Actor* player = PlacePlayer(2500, 2500);
    Actor* right = PlaceZombie(2700, 2500);
    Actor* below = PlaceZombie(2500, 2600);
    Actor* diagonal = PlaceZombie(2300, 2300);
    FrameTimeScale = 2.0f;
    UpdateZombies();
    EXPECT_FLOAT_EQ(right->x, 2699.2f);
    EXPECT_FLOAT_EQ(right->angle, 3.1415927f);
    EXPECT_FLOAT_EQ(below->y, 2599.2f);
    EXPECT_FLOAT_EQ(below->angle, -1.5707964f);
    EXPECT_FLOAT_EQ(diagonal->angle, 0.7853982f);
    EXPECT_NEAR(std::hypot(diagonal->x - 2300, diagonal->y - 2300), 0.8, 1e-4);
    EXPECT_EQ(player->x, 2500.0f);
    EXPECT_EQ(ContactDamage, 0.0f);
}

TEST_F(ZombiesTest, ContactDamageStartsStrictlyBelowTwentyFivePixels) {
    // At s = 1.25 a zombie left of the player walks exactly 0.5 pixels to the right.
    struct Case {
        float startX;
        float damage;
    } cases[] = {{974.5f, 0.0f}, {974.6f, 1.25f * 0.2f}};
    FrameTimeScale = 1.25f;
    PlacePlayer(1000, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startX);
        ContactDamage = 0;
        Actor* zombie = PlaceZombie(c.startX, 1000);
        UpdateZombies();
        EXPECT_EQ(zombie->x, c.startX + 0.5f);
        EXPECT_FLOAT_EQ(ContactDamage, c.damage);
        RemoveActor(CellOf(c.startX), 20, ActorBins.count[CellOf(c.startX)][20] - 1);
        PlayerActor->x = 1000;
        PlayerActor->y = 1000;
    }
}

TEST_F(ZombiesTest, EveryZombieInContactAddsItsShare) {
    PlacePlayer(1000, 1000);
    PlaceZombie(980, 1000);
    PlaceZombie(1000, 980);
    PlaceZombie(1000, 1020);
    PlaceZombie(1100, 1000);  // not in contact
    UpdateZombies();
    EXPECT_FLOAT_EQ(ContactDamage, 0.6f);
}

TEST_F(ZombiesTest, ZombieBeyondEightHundredPixelsIsMovedToTheRingAroundThePlayer) {
    // At s = 1.25 a zombie left of the player walks exactly 0.5 pixels to the right.
    FrameTimeScale = 1.25f;
    Actor* player = PlacePlayer(2500, 2500);
    Actor* atLimit = PlaceZombie(1699.5f, 2500);  // ends exactly 800 away
    Actor* beyond = PlaceZombie(2500, 1699.4f);   // ends 800.1 away
    srand(11);
    float a = (float)(rand() % 1000) * 0.001f * 6.2831855f;
    int nextDraw = rand();
    srand(11);
    UpdateZombies();
    EXPECT_EQ(atLimit->x, 1700.0f);
    EXPECT_EQ(beyond->x, player->x + 750.0f * CosF(a));
    EXPECT_EQ(beyond->y, player->y + 750.0f * SinF(a));
    EXPECT_EQ(rand(), nextDraw);  // one draw, for the one zombie that was far
}

TEST_F(ZombiesTest, BlockedRespawnPointLeavesTheZombieWhereItWalked) {
    Actor* player = PlacePlayer(2500, 2500);
    Actor* zombie = PlaceZombie(2500, 1500);
    srand(5);
    float a = (float)(rand() % 1000) * 0.001f * 6.2831855f;
    float x = player->x + 750.0f * CosF(a);
    float y = player->y + 750.0f * SinF(a);
    AddTerrainRect(Water, std::floor(x / 50) * 50, std::floor(y / 50) * 50, 50, 50);
    srand(5);
    UpdateZombies();
    EXPECT_EQ(zombie->x, 2500.0f);
    EXPECT_FLOAT_EQ(zombie->y, 1500.4f);
}

TEST_F(ZombiesTest, CrowdedPairsArePushedApart) {
    // Without walking (s = 0) only the spacing moves the bodies; the player stays 300 away.
    struct Case {
        float dx, dy;
        float endDistance;
    } cases[] = {
        {20, 0, 23},                         // 1 outwards each, then 0.5 more each
        {0, 20, 23},
        {30, 0, 30},                         // outside the box
        {24, 0, 24},                         // exactly the spacing distance
        {17, 17, std::hypot(17.0f, 17.0f)},  // inside the box, but 24.04 apart
        {10, 10, 24 - (24 - std::hypot(10.0f, 10.0f)) / 4},
    };
    FrameTimeScale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx + c.dy * 100);
        PlacePlayer(1010, 1300);
        Actor* a = PlaceZombie(1000, 1000);
        Actor* b = PlaceZombie(1000 + c.dx, 1000 + c.dy);
        UpdateZombies();
        EXPECT_NEAR(std::hypot(b->x - a->x, b->y - a->y), c.endDistance, 1e-4);
        EXPECT_NEAR((a->x + b->x) / 2, 1000 + c.dx / 2, 1e-4);  // both moved alike
        ClearActors();  // the next case starts from an empty world
    }
}

TEST_F(ZombiesTest, ThePlayerIsPushedByZombiesButNeverPushes) {
    FrameTimeScale = 0;
    Actor* player = PlacePlayer(1000, 1000);
    Actor* zombie = PlaceZombie(1020, 1000);
    UpdateZombies();
    EXPECT_FLOAT_EQ(player->x, 999);  // compared once, from the zombie's side
    EXPECT_FLOAT_EQ(zombie->x, 1021);
}

TEST_F(ZombiesTest, BodiesOnTheSamePointStayFinite) {
    // On the row y = 1000: a zombie 0.4 short of the player walks exactly onto it; one on the
    // player walks 0.4 off it; one walks exactly onto a zombie of the next cell.
    struct Case {
        float playerX;
        std::vector<float> zombieXs;
    } cases[] = {{1000, {999.6f}}, {1000, {1000.0f}}, {1300, {1049.6f, 1050.0f}}};
    ASSERT_EQ(999.6f + 1.0f * 0.4f * 1.0f, 1000.0f);
    ASSERT_EQ(1049.6f + 1.0f * 0.4f * 1.0f, 1050.0f);
    FrameTimeScale = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zombieXs[0]);
        PlacePlayer(c.playerX, 1000);
        for (float x : c.zombieXs) PlaceZombie(x, 1000);
        CameraX = c.playerX;
        CameraY = 1000;
        CameraZoom = 1;
        for (int frame = 0; frame < 3; frame++) {
            ContactDamage = 0;
            UpdateZombies();
            UpdatePlayer();
        }
        for (int x = 0; x < 100; x++) {
            for (int y = 0; y < 100; y++) {
                for (int k = 0; k < ActorBins.count[x][y]; k++) {
                    const Actor* a = ActorBins.actors[x][y][k];
                    EXPECT_TRUE(std::isfinite(a->x) && std::isfinite(a->y) && std::isfinite(a->angle));
                    EXPECT_GT(a->x, 900.0f);  // no zombie was scrubbed to the map's corner
                }
            }
        }
        ClearActors();
        EXPECT_TRUE(std::isfinite(CameraX) && std::isfinite(CameraY) && std::isfinite(CameraZoom));
        EXPECT_TRUE(std::isfinite(AimX) && std::isfinite(AimY));
    }
}

TEST_F(ZombiesTest, ZombieThatIsNotANumberIsScrubbed) {
    PlacePlayer(1000, 1000);
    Actor* zombie = PlaceZombie(100, 100);
    zombie->x = NAN;
    zombie->y = NAN;
    zombie->angle = NAN;
    UpdateZombies();
    EXPECT_TRUE(std::isfinite(zombie->x) && std::isfinite(zombie->y));
    EXPECT_FLOAT_EQ(zombie->angle, 0.7853982f);
}

TEST_F(ZombiesTest, ZombiesAreKeptOutOfTerrainAndInsideTheMap) {
    PlacePlayer(1000, 200);
    Actor* nearWall = PlaceZombie(1100, 200);  // walks left towards the player, into the wall
    AddTerrainRect(Wall, 1050, 150, 38, 100);
    Actor* outside = PlaceZombie(1000, -5);
    UpdateZombies();
    EXPECT_FLOAT_EQ(nearWall->x, 1100);  // pushed back to 12 from the wall's right edge
    EXPECT_FLOAT_EQ(outside->y, 12);
}

TEST_F(ZombiesTest, DeadZombieLeavesAMarkAndTheWalkGoesOnWithTheNextEntry) {
    OpenTestScreen();
    MakeFixtureCanvas(500, 500);
    MakeFixtureSheet(PersonSheets[4], 20);
    PlacePlayer(1500, 1000);
    Actor* dead = PlaceZombie(1000, 1000);
    dead->health = 0;
    Actor* alive = PlaceZombie(1010, 1040);
    alive->health = 0.5f;
    ASSERT_EQ(ActorBins.count[20][20], 2);
    UpdateZombies();
    ASSERT_EQ(ActorBins.count[20][20], 1);
    EXPECT_EQ(ActorBins.actors[20][20][0], alive);
    EXPECT_GT(alive->x, 1010.0f);  // it walked in the same pass
    // the dead zombie walked 0.4 towards the player before its mark was stamped
    EXPECT_EQ(CanvasPixel(1000 - 10 - 500 + 5, 1000 - 10 - 500 + 5), FrameColour(0));
    EXPECT_EQ(CanvasPixel(100, 100), 0u);
}
