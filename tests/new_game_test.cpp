#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "frontend/run_timer.h"
#include "sim/carving.h"
#include "sim/collision.h"
#include "sim_fixture.h"

class NewGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        FillTileAtlasRects();
    }
};

static int CountZombies() {
    int zombies = 0;
    for (int x = 0; x < 100; x++)
        for (int y = 0; y < 100; y++)
            for (int k = 0; k < ActorBins.count[x][y]; k++) zombies += ActorBins.actors[x][y][k]->type == Zombie;
    return zombies;
}

TEST_F(NewGameTest, FirstGameStartsThePlayerAndCameraAtTheFixedPoint) {
    WriteFixtureMap('A');
    WriteFixtureMasks({}, {});
    RunTimeMs = 12345;
    CameraZoom = 0.4f;
    ViewAngle = 1.0f;
    SetUpNewGame();

    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_EQ(MapWidth, 100);
    EXPECT_EQ(PlayerActor->type, Player);
    EXPECT_EQ(PlayerActor->isPlayer, 1);
    EXPECT_EQ(PlayerActor->x, 2988.0f);
    EXPECT_EQ(PlayerActor->y, 3852.0f);
    EXPECT_EQ(PlayerActor->angle, 0.0f);
    EXPECT_EQ(PlayerActor->health, 100.0f);
    EXPECT_EQ(ActorBins.actors[59][77][0], PlayerActor);
    EXPECT_EQ(CameraX, 2988.0f);
    EXPECT_EQ(CameraY, 3852.0f);
    EXPECT_EQ(CameraZoom, 1.0f);
    EXPECT_EQ(ViewAngle, 0.0f);
    EXPECT_EQ(RunTimeMs, 0);
    EXPECT_EQ(CountZombies(), 1000);  // with this seed no cell of the open map fills up
    EXPECT_EQ(CountActors(), 1001);
}

TEST_F(NewGameTest, ZombiesTakeTheRandomPositionsInDrawOrderAndAvoidTerrain) {
    // Column 0 and row 0 are wall ('B') and a block in the middle is water ('C').
    WriteFixtureMap([](int x, int y) {
        if (x == 0 || y == 0) return 'B';
        if ((x == 50 || x == 51) && (y == 50 || y == 51)) return 'C';
        return 'A';
    });
    WriteFixtureMasks({2}, {1});
    srand(7);
    SetUpNewGame();

    // The first draw that is clear of the terrain is the first zombie: x first, then y.
    srand(7);
    float firstX, firstY;
    do {
        firstX = (float)(rand() % 5000);
        firstY = (float)(rand() % 5000);
    } while (IsTerrainBlocked(firstX, firstY, 12.0f));
    bool foundFirst = false;
    for (int x = 0; x < 100; x++) {
        for (int y = 0; y < 100; y++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                if (a->isPlayer) continue;
                EXPECT_EQ(a->x, std::floor(a->x));
                EXPECT_EQ(a->y, std::floor(a->y));
                EXPECT_GE(a->x, 62.0f);  // the wall column and the clearance radius
                EXPECT_GE(a->y, 62.0f);
                EXPECT_LE(a->x, 4999.0f);
                EXPECT_LE(a->y, 4999.0f);
                EXPECT_FALSE(IsTerrainBlocked(a->x, a->y, 12.0f));
                if (a->x == firstX && a->y == firstY) foundFirst = true;
            }
        }
    }
    EXPECT_TRUE(foundFirst);
    EXPECT_EQ(CountZombies(), 1000);
}

TEST_F(NewGameTest, NothingOfTheOldGameSurvivesANewOne) {
    WriteFixtureMap([](int x, int y) { return y == 10 && (x == 10 || x == 11) ? 'B' : 'A'; });
    WriteFixtureMasks({}, {1});
    SetUpNewGame();
    int rects = CountRects();
    ASSERT_EQ(rects, 2);
    CarveWalls(520, 520, 10, 10);  // splits a wall: the old game ends with more rectangles
    ASSERT_GT(CountRects(), rects);
    PlayerActor->health = 3;
    PlayerActor->x = 100;
    CameraX = 7;
    CameraZoom = 0.5f;
    RunTimeMs = 999;

    SetUpNewGame();
    EXPECT_EQ(CountRects(), rects);
    EXPECT_EQ(CountActors(), 1001);
    EXPECT_EQ(CountZombies(), 1000);
    EXPECT_EQ(PlayerActor->health, 100.0f);
    EXPECT_EQ(PlayerActor->x, 2988.0f);
    EXPECT_EQ(CameraX, 2988.0f);
    EXPECT_EQ(CameraZoom, 1.0f);
    EXPECT_EQ(RunTimeMs, 0);
}

TEST_F(NewGameTest, MapWithoutFreeRoomStartsWithoutZombies) {
    WriteFixtureMap('B');
    WriteFixtureMasks({}, {1});
    SetUpNewGame();  // must come back although no position is ever free
    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_EQ(CountZombies(), 0);
    EXPECT_EQ(CountActors(), 1);
    EXPECT_EQ(CameraX, 2988.0f);
}

TEST_F(NewGameTest, PositionInAFullCellIsUsedUpWithoutAZombie) {
    // Only a block of two by two cells is open: the draws keep landing there, each cell takes
    // 25 zombies and the remaining accepted positions create nothing.
    WriteFixtureMap([](int x, int y) { return (x == 20 || x == 21) && (y == 20 || y == 21) ? 'A' : 'B'; });
    WriteFixtureMasks({}, {1});
    srand(3);
    SetUpNewGame();
    EXPECT_EQ(CountZombies(), 100);
    EXPECT_EQ(ActorBins.count[20][20], 25);
    EXPECT_EQ(ActorBins.count[21][21], 25);
    // Exactly 1000 positions were accepted: the next draws come after them.
    srand(3);
    int accepted = 0;
    while (accepted < 1000) {
        float x = (float)(rand() % 5000);
        float y = (float)(rand() % 5000);
        if (!IsTerrainBlocked(x, y, 12.0f)) accepted++;
    }
    int expectedNext = rand();
    srand(3);
    SetUpNewGame();
    EXPECT_EQ(rand(), expectedNext);
}
