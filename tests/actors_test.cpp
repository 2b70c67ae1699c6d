/*
 * Exercises the per-cell actor bins by creating, removing, rebinning and clearing actors and then
 * reading the global ActorBins directly. The tests often write an actor's x or y in place, which
 * leaves it in its old bin until RebinActors runs. Creation divides the position by 50 and
 * truncates, while rebinning adds 25 first, so the two can choose different cells for one
 * position. Exact counts presume that the bins are empty when a test starts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "world/actors.h"
#include "world/tile_map.h"

namespace {

class ActorsTest : public ::testing::Test {
protected:
    // Both sizes start at 0, and LimitCell would then file every actor in cell (0, 0).
    void SetUp() override { MapWidth = MapHeight = 100; }
    // The position of the actor at an index of a cell's list, to follow entries around.
    float XAt(int cx, int cy, int index) { return ActorBins.actors[cx][cy][index]->x; }
};

TEST_F(ActorsTest, CreationPicksTheCellHoldingThePositionLimitedToTheGrid) {
    struct Case {
        float x, y;
        int cx, cy;
    } cases[] = {
        {50.0f, 10.0f, 1, 0},   {49.99f, 10.0f, 0, 0}, {-10.0f, 10.0f, 0, 0},  {5000.0f, 10.0f, 99, 0},
        {1e9f, -1e9f, 99, 0},   {10.0f, 99.9f, 0, 1},  {10.0f, 4999.9f, 0, 99}, {NAN, NAN, 0, 0},
        {2988.0f, 3852.0f, 59, 77},
    };
    for (const Case& c : cases) {
        // Three cases land in cell (0, 0), so the count is compared with its earlier value, which
        // is also the new actor's index.
        int before = ActorBins.count[c.cx][c.cy];
        CreateActor(Zombie, c.x, c.y, 0.5f);
        ASSERT_EQ(ActorBins.count[c.cx][c.cy], before + 1) << c.x << "," << c.y;
        const Actor* a = ActorBins.actors[c.cx][c.cy][before];
        EXPECT_EQ(a->type, Zombie);
        EXPECT_EQ(a->angle, 0.5f);
    }
}

TEST_F(ActorsTest, ANewActorStartsAtRestWithFullHealth) {
    CreateActor(Player, 2988.0f, 3852.0f, 0.25f);
    ASSERT_EQ(ActorBins.count[59][77], 1);
    const Actor& a = *ActorBins.actors[59][77][0];
    EXPECT_EQ(a.type, Player);
    EXPECT_EQ(a.x, 2988.0f);
    EXPECT_EQ(a.y, 3852.0f);
    EXPECT_EQ(a.angle, 0.25f);
    EXPECT_EQ(a.vx, 0.0f);
    EXPECT_EQ(a.vy, 0.0f);
    EXPECT_EQ(a.turnRate, 0.0f);
    EXPECT_EQ(a.cooldown, 0.0f);
    EXPECT_EQ(a.health, 100.0f);
    EXPECT_EQ(a.maxHealth, 100.0f);
    // Creation leaves the flag at 0 even for type Player; FindPlayer sets it during a new game.
    EXPECT_EQ(a.isPlayer, 0);
}

TEST_F(ActorsTest, AFullCellTakesNoTwentySixthActor) {
    for (int i = 0; i < 26; i++) CreateActor(Zombie, 110.0f + i, 60.0f, 0);
    ASSERT_EQ(ActorBins.count[2][1], 25);
    // The x values run from 110 to 135, all in column 2; the refused last one leaves 110 + 24 =
    // 134 at the end.
    EXPECT_EQ(XAt(2, 1, 24), 134.0f);
}

TEST_F(ActorsTest, RemovingKeepsTheOrderOfTheOthers) {
    for (int i = 0; i < 5; i++) CreateActor(Zombie, 10.0f + i, 10.0f, 0);
    RemoveActor(0, 0, 2);
    ASSERT_EQ(ActorBins.count[0][0], 4);
    float expected[] = {10, 11, 13, 14};
    for (int k = 0; k < 4; k++) EXPECT_EQ(XAt(0, 0, k), expected[k]);
    // Index 3 is now the last entry, x = 14, so nothing has to shift; removing index 0 next shifts
    // both remaining entries.
    RemoveActor(0, 0, 3);
    RemoveActor(0, 0, 0);
    ASSERT_EQ(ActorBins.count[0][0], 2);
    EXPECT_EQ(XAt(0, 0, 0), 11.0f);
    EXPECT_EQ(XAt(0, 0, 1), 13.0f);
}

// A removal that names no actor leaves the bins alone.
TEST_F(ActorsTest, RemovingOutsideTheListsDoesNothing) {
    CreateActor(Zombie, 10.0f, 10.0f, 0);
    // Index 1 equals the count, the first value past the list, as row 100 is the first past the
    // grid.
    RemoveActor(0, 0, 1);
    RemoveActor(0, 0, -1);
    RemoveActor(-1, 0, 0);
    RemoveActor(0, 100, 0);
    EXPECT_EQ(ActorBins.count[0][0], 1);
}

// The target is (x + 25) / 50 truncated: 24.9 gives 0.998 and stays in column 0, while 75 gives
// exactly 2.
TEST_F(ActorsTest, RebinningMovesToTheCellWithTheNearestCorner) {
    struct Case {
        float x, y;
        int cx, cy;
    } cases[] = {
        {30.0f, 10.0f, 1, 0},    {24.9f, 10.0f, 0, 0},    {4990.0f, 10.0f, 99, 0}, {10.0f, 4990.0f, 0, 99},
        {-30.0f, -30.0f, 0, 0},  {74.9f, 75.0f, 1, 2},    {6000.0f, 6000.0f, 99, 99},
    };
    for (const Case& c : cases) {
        ClearActors();
        CreateActor(Zombie, 10.0f, 10.0f, 0);
        ActorBins.actors[0][0][0]->x = c.x;
        ActorBins.actors[0][0][0]->y = c.y;
        RebinActors();
        ASSERT_EQ(ActorBins.count[c.cx][c.cy], 1) << c.x << "," << c.y;
        EXPECT_EQ(ActorBins.actors[c.cx][c.cy][0]->x, c.x);
    }
}

// When the first of two actors leaves, the second slides into its place and is still examined.
TEST_F(ActorsTest, TheEntrySlidingIntoAVacatedPlaceIsExamined) {
    CreateActor(Zombie, 10.0f, 10.0f, 0);
    CreateActor(Zombie, 11.0f, 10.0f, 0);
    CreateActor(Zombie, 12.0f, 10.0f, 0);
    ActorBins.actors[0][0][0]->x = 60.0f;
    ActorBins.actors[0][0][1]->x = 61.0f;
    RebinActors();
    // Had the index advanced after the first move, the actor at 61 would still be here and the
    // count would be 2.
    ASSERT_EQ(ActorBins.count[0][0], 1);
    EXPECT_EQ(XAt(0, 0, 0), 12.0f);
    ASSERT_EQ(ActorBins.count[1][0], 2);
    EXPECT_EQ(XAt(1, 0, 0), 60.0f);
    EXPECT_EQ(XAt(1, 0, 1), 61.0f);
}

// An actor moved into a cell that the pass reaches later stays there when examined again,
// and a move into a full cell waits for a pass after room is made.
TEST_F(ActorsTest, MovesAheadStayAndMovesIntoFullCellsWait) {
    for (int i = 0; i < 25; i++) CreateActor(Zombie, 60.0f + i * 0.1f, 10.0f, 0);
    CreateActor(Zombie, 10.0f, 10.0f, 0);
    ActorBins.actors[0][0][0]->x = 30.0f;  // its target, column 1, is full
    CreateActor(Zombie, 10.0f, 60.0f, 0);
    ActorBins.actors[0][1][0]->x = 100.0f;  // moves to column 2 of row 1, not visited yet
    RebinActors();
    EXPECT_EQ(ActorBins.count[0][0], 1);
    EXPECT_EQ(ActorBins.count[1][0], 25);
    // Occupied cells are marked before any move, so this cell, empty at that moment, is not
    // visited in the same pass.
    ASSERT_EQ(ActorBins.count[2][1], 1);
    EXPECT_EQ(XAt(2, 1, 0), 100.0f);

    ActorBins.actors[1][0][0]->x = 10.0f;  // leaves column 1, after column 0 has had its turn
    RebinActors();
    // Cell (0, 0) is visited first, while column 1 is still full, so 30 stays; 10 then arrives
    // from column 1 and is appended behind it.
    ASSERT_EQ(ActorBins.count[0][0], 2);
    EXPECT_EQ(XAt(0, 0, 0), 30.0f);
    EXPECT_EQ(XAt(0, 0, 1), 10.0f);
    EXPECT_EQ(ActorBins.count[1][0], 24);

    // Column 1 now holds 24, so the waiting actor fits and takes the last index, 24.
    RebinActors();
    ASSERT_EQ(ActorBins.count[0][0], 1);
    EXPECT_EQ(XAt(0, 0, 0), 10.0f);
    ASSERT_EQ(ActorBins.count[1][0], 25);
    EXPECT_EQ(XAt(1, 0, 24), 30.0f);
}

TEST_F(ActorsTest, ClearActorsEmptiesOnlyTheMapsCells) {
    CreateActor(Zombie, 10.0f, 10.0f, 0);
    CreateActor(Zombie, 4990.0f, 4990.0f, 0);
    // With a size of 0 the clearing loops reach no cell, so both actors survive until the size is
    // restored.
    MapWidth = MapHeight = 0;
    ClearActors();
    EXPECT_EQ(ActorBins.count[0][0], 1);
    MapWidth = MapHeight = 100;
    ClearActors();
    EXPECT_EQ(ActorBins.count[0][0], 0);
    EXPECT_EQ(ActorBins.count[99][99], 0);
}

}  // namespace
