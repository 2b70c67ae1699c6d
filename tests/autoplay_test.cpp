// The autoplay tool: a short bot game on the generated media that stays consistent and plays
// the same way again from the same seed, and the consistency check and world hash themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "autoplay.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

static bool StartOnGeneratedMedia() { return EnterGeneratedMediaRoot() && StartAutoplay(); }

static AutoplayOptions ShortGame(unsigned seed) {
    AutoplayOptions options;
    options.seed = seed;
    options.frameLimit = 300;
    options.checkEveryFrame = true;
    return options;
}

TEST(AutoplayTest, BotPlaysAShortGameAndTheWorldStaysConsistent) {
    if (!StartOnGeneratedMedia()) GTEST_SKIP() << "the media have not been generated";
    GameSummary game = PlayGame(ShortGame(1));
    EXPECT_EQ(game.inconsistency, "");
    EXPECT_EQ(game.frames, 300);
    EXPECT_FALSE(game.won || game.lost);
    // It fires, hits and kills, and has left the start for somewhere else.
    EXPECT_GT(game.shots, 20);
    EXPECT_GT(game.hits, game.shots / 2);
    EXPECT_LE(game.hits, game.shots);
    EXPECT_LT(game.zombiesLeft, 1000 - 5);
    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_GT(std::hypot(PlayerActor->x - 2988.0f, PlayerActor->y - 3852.0f), 100.0f);
}

TEST(AutoplayTest, SameSeedPlaysTheSameGame) {
    if (!StartOnGeneratedMedia()) GTEST_SKIP() << "the media have not been generated";
    GameSummary first = PlayGame(ShortGame(1));
    GameSummary other = PlayGame(ShortGame(2));
    GameSummary again = PlayGame(ShortGame(1));
    EXPECT_EQ(again.worldHash, first.worldHash);
    EXPECT_EQ(again.shots, first.shots);
    EXPECT_EQ(again.hits, first.hits);
    EXPECT_EQ(again.zombiesLeft, first.zombiesLeft);
    EXPECT_NE(other.worldHash, first.worldHash);
    // Each began from a fresh world: the map's own terrain and one player among the zombies.
    for (const GameSummary* game : {&first, &other, &again}) {
        EXPECT_EQ(game->startActors, 1 + game->startZombies);
        EXPECT_GE(game->startZombies, 950);
        EXPECT_EQ(game->startTerrainHash, first.startTerrainHash);
    }
}

// A bare 100 by 100 world without terrain, holding what a case puts in it.
class AutoplayWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapWidth = 100;
        MapHeight = 100;
        ClearActors();
        ClearTerrain();
    }
    void TearDown() override {
        ClearActors();
        ClearTerrain();
    }
    // Creates a zombie at (x, y), filed as a new actor is, and returns it.
    Actor* AddZombie(float x, float y) {
        int cx = LimitCell(x / 50, MapWidth), cy = LimitCell(y / 50, MapHeight);
        CreateActor(Zombie, x, y, 0);
        return ActorBins.actors[cx][cy][ActorBins.count[cx][cy] - 1];
    }
};

TEST_F(AutoplayWorldTest, ConsistencyCheckFindsActorsOutOfTheirCell) {
    struct Case {
        const char* what;
        float moveX, moveY;  // how far the actors are moved after being filed
        int moved;           // how many of the two actors are moved
        bool consistent;
    };
    // The actors stand at the centre of their cell's span, 25 pixels from its borders.
    const Case cases[] = {
        {"in place", 0, 0, 0, true},
        {"moved within the cell", 20, -20, 2, true},
        {"one knocked back past the border by a shot", 34, 0, 1, true},
        {"one knocked farther than a shot does", 36, 0, 1, false},
        {"two past the border", 30, 0, 2, false},
        {"one a cell away", 0, 60, 1, false},
    };
    for (const Case& c : cases) {
        ClearActors();
        Actor* actors[2] = {AddZombie(1000, 1000), AddZombie(2000, 3000)};
        for (int i = 0; i < c.moved; i++) {
            actors[i]->x += c.moveX;
            actors[i]->y += c.moveY;
        }
        std::string why;
        EXPECT_EQ(WorldIsConsistent(&why), c.consistent) << c.what << ": " << why;
        EXPECT_EQ(why.empty(), c.consistent) << c.what;
    }
}

TEST_F(AutoplayWorldTest, ConsistencyCheckLetsAnActorWaitForAFullCell) {
    for (int i = 0; i < 25; i++) AddZombie(1000 + i, 1000);
    Actor* waiting = AddZombie(1000, 1060);
    waiting->y = 1000;
    std::string why;
    EXPECT_TRUE(WorldIsConsistent(&why)) << why;
    ActorBins.count[20][21] = 26;
    EXPECT_FALSE(WorldIsConsistent(&why));
    EXPECT_NE(why.find("26 actors"), std::string::npos) << why;
    ActorBins.count[20][21] = 1;
}

TEST_F(AutoplayWorldTest, HashFollowsEveryActorAndRectangle) {
    Actor* zombie = AddZombie(1000, 1000);
    AddTerrainRect(3, 4, Wall, 150, 200, 10, 40);
    Uint64 before = WorldHash();
    EXPECT_EQ(WorldHash(), before);
    zombie->health -= 40;
    EXPECT_NE(WorldHash(), before);
    zombie->health += 40;
    EXPECT_EQ(WorldHash(), before);
    TerrainBins.rects[3][4][0]->w = 9.5f;
    EXPECT_NE(WorldHash(), before);
}
