#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "shell/frame_timing.h"
#include "sim/collision.h"
#include "sim/weapon.h"
#include "sim_fixture.h"

class WeaponTest : public ::testing::Test {
protected:
    Actor* player = nullptr;

    void SetUp() override {
        OpenTestScreen();
        UseOpenMap();
        FrameTimeScale = 1.0f;
        player = PlacePlayer(900, 1000);
        SeedForSpread(0);
    }

    // Seeds rand so that the next shot's spread is the given number of 0.01 radian steps.
    static void SeedForSpread(int steps) {
        unsigned seed = 1;
        for (;; seed++) {
            srand(seed);
            if (rand() % 6 - 3 == steps) break;
        }
        srand(seed);
    }

    void ExpectTrace(int startX, int startY, int endX, int endY) {
        ASSERT_EQ(ShotTraces.count, 1);
        const ShotTrace& t = *ShotTraces.traces[0];
        EXPECT_EQ(t.startX, startX);
        EXPECT_EQ(t.startY, startY);
        EXPECT_EQ(t.endX, endX);
        EXPECT_EQ(t.endY, endY);
    }
};

TEST_F(WeaponTest, HeldButtonFiresWhenTheCooldownRunsOut) {
    struct Case {
        float s;
        std::vector<int> shotFrames;
    } cases[] = {
        {1.0f, {1, 6, 11}},  // cooldown 4, 3, 2, 1, 0 (no shot at exactly 0), then -1
        {2.5f, {1, 3, 5, 7, 9, 11}},
        {0.2f, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        FrameTimeScale = c.s;
        player->cooldown = 0;
        std::vector<int> shots;
        for (int frame = 1; frame <= 12; frame++) {
            FireWeapon(true);
            if (ShotTraces.count) shots.push_back(frame);
            EXPECT_LE(ShotTraces.count, 1);  // only this frame's shot is kept
        }
        EXPECT_EQ(shots, c.shotFrames);
    }
}

TEST_F(WeaponTest, CooldownRunsDownWhileTheButtonIsUp) {
    for (int frame = 0; frame < 10; frame++) FireWeapon(false);
    EXPECT_EQ(ShotTraces.count, 0);
    EXPECT_FLOAT_EQ(player->cooldown, -10);
    FireWeapon(true);  // pressing after a pause fires at once
    EXPECT_EQ(ShotTraces.count, 1);
    EXPECT_EQ(player->cooldown, 4.0f);
    FireWeapon(false);
    EXPECT_EQ(ShotTraces.count, 0);  // last frame's trace is gone
}

TEST_F(WeaponTest, ShotRunsFromTheMuzzleTowardsTheSpreadEndPoint) {
    struct Case {
        float angle;
        int spread;
        int startX, startY, endX, endY;
    } cases[] = {
        {0, 0, 910, 1000, 1600, 1000},
        {0, 2, 910, 1000, 1599, 1013},   // 0.02 radians
        {0, -3, 910, 1000, 1599, 979},   // -0.03 radians
        {1.5707964f, 0, 900, 1010, 899, 1700},  // cos is just below 0: the end is truncated to 899
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endY);
        player->angle = c.angle;
        player->cooldown = 0;
        SeedForSpread(c.spread);
        FireWeapon(true);
        ExpectTrace(c.startX, c.startY, c.endX, c.endY);
        EXPECT_EQ(player->health, 100.0f);  // the player's own shot passes it by
    }
}

TEST_F(WeaponTest, ZombieCloserThanFourteenPixelsToTheLineIsHit) {
    MakeFixtureCanvas(500, 500);
    MakeFixtureSheet(PersonSheets[3], 10);
    Actor* hit = PlaceZombie(1000, 1013.9f);
    FireWeapon(true);
    // first point within reach is (999, 1000); the line steps once more before it stops
    ExpectTrace(910, 1000, 1000, 1000);
    EXPECT_EQ(hit->health, 60.0f);
    EXPECT_FLOAT_EQ(hit->x, 1009.5f);  // knocked back along the shot
    EXPECT_FLOAT_EQ(hit->y, 1013.9f);
    EXPECT_EQ(CanvasPixel(1009 - 500, 1013 - 500), FrameColour(0));  // a mark where it now is

    hit->health = 100;
    hit->x = 1000;
    hit->y = 1014;  // exactly 14 from (1000, 1000): missed
    player->cooldown = 0;
    SeedForSpread(0);
    FireWeapon(true);
    ExpectTrace(910, 1000, 1600, 1000);
    EXPECT_EQ(hit->health, 100.0f);
}

TEST_F(WeaponTest, LastZombieFoundColumnsFirstTakesTheHit) {
    // Both are 13.6 from (1040, 1000), the first point in reach of either; searched by
    // columns, then rows, the zombie of column 21 comes last.
    Actor* column20 = PlaceZombie(1048, 1011);
    Actor* column21 = PlaceZombie(1051, 992);
    ASSERT_EQ(ActorBins.actors[20][20][0], column20);
    ASSERT_EQ(ActorBins.actors[21][19][0], column21);
    FireWeapon(true);
    ExpectTrace(910, 1000, 1041, 1000);
    EXPECT_EQ(column21->health, 60.0f);
    EXPECT_EQ(column20->health, 100.0f);
    EXPECT_EQ(column20->x, 1048.0f);
}

TEST_F(WeaponTest, WallStopsTheShotAndEachShotDigsDeeper) {
    player->y = 1010;
    AddTerrainRect(Wall, 1100, 1000, 50, 50);
    FireWeapon(true);
    ExpectTrace(910, 1010, 1101, 1010);  // one point past the wall's edge
    EXPECT_FALSE(IsInsideWall(1101, 1010));
    EXPECT_FALSE(IsInsideWall(1100, 1010));
    EXPECT_TRUE(IsInsideWall(1100, 1004));  // the cut is 10 by 10 around the end
    EXPECT_TRUE(IsInsideWall(1106, 1010));
    EXPECT_TRUE(IsInsideWall(1105, 1015));

    player->cooldown = 0;
    SeedForSpread(0);
    FireWeapon(true);
    ExpectTrace(910, 1010, 1107, 1010);
    EXPECT_FALSE(IsInsideWall(1111, 1010));
    EXPECT_TRUE(IsInsideWall(1112, 1010));
}

TEST_F(WeaponTest, WaterDoesNotStopAShot) {
    AddTerrainRect(Water, 1100, 950, 50, 100);
    FireWeapon(true);
    ExpectTrace(910, 1000, 1600, 1000);
    EXPECT_EQ(CountRects(), 1);
}

TEST_F(WeaponTest, ShotLeavingTheMapRunsToItsEnd) {
    player->x = 30;
    player->angle = 3.1415927f;
    PlaceZombie(20, 1040);  // in the edge column, out of reach of the line
    FireWeapon(true);
    ExpectTrace(20, 1000, -670, 999);
}
