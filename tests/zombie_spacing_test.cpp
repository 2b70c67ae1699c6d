// The zombie pass passes over cells that cannot hold anybody within reach; it must still move
// every body exactly as the plain walk over all nine cells around each zombie does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/frame_timing.h"
#include "shell/trig.h"
#include "sim/collision.h"
#include "sim/game_update.h"
#include "sim/zombies.h"
#include "sim_fixture.h"

namespace {

// The pass written out plainly, as the rules give it, for bodies that all stay alive.
void PlainZombiePass() {
    // A reference, not a copy: when the neighbour loop pushes a player filed in the bins, the
    // zombies visited later aim at and measure from its new place.
    const Actor& p = *PlayerActor;
    float s = FrameTimeScale;
    for (int cy = 0; cy < MapHeight; cy++) {
        for (int cx = 0; cx < MapWidth; cx++) {
            for (int j = 0; j < ActorBins.count[cx][cy]; j++) {
                Actor& a = *ActorBins.actors[cx][cy][j];
                if (a.isPlayer) continue;
                // NaN is cleared before the aim is computed, since it would otherwise spread
                // through the angle into both coordinates.
                if (std::isnan(a.x)) a.x = 0;
                if (std::isnan(a.y)) a.y = 0;
                if (std::isnan(a.angle)) a.angle = 0;
                a.angle = Atan2F(p.y - a.y, p.x - a.x);
                a.x += CosF(a.angle) * 0.4f * s;
                a.y += SinF(a.angle) * 0.4f * s;
                // Measured after the step and not again after a respawn, so contact and respawn
                // both depend on this one distance.
                float d = std::sqrt((a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y));
                if (d < 25) ContactDamage += s * 0.2f;
                if (d > 800) {
                    // One of 1000 directions on a circle of 750 around the player: a draw of 250
                    // is a quarter turn, which lands at (p.x, p.y + 750). The draw is used up even
                    // when the spot is blocked and the zombie stays put, so both passes must call
                    // rand equally often.
                    float angle = (float)(rand() % 1000) * 0.001f * 6.2831855f;
                    float x = p.x + 750 * CosF(angle), y = p.y + 750 * SinF(angle);
                    if (!IsTerrainBlocked(x, y, 12)) a.x = x, a.y = y;
                }
                // Rows outside, columns inside: each push changes the positions that the next test
                // reads, so another order would give other results.
                for (int r = cy - 1; r <= cy + 1; r++) {
                    for (int c = cx - 1; c <= cx + 1; c++) {
                        if (r < 0 || r >= MapHeight || c < 0 || c >= MapWidth) continue;
                        for (int k = 0; k < ActorBins.count[c][r]; k++) {
                            if (c == cx && r == cy && k == j) continue;
                            Actor& b = *ActorBins.actors[c][r][k];
                            // Written so that a neighbour whose position is still NaN fails the
                            // test and is passed over.
                            if (!(a.x < b.x + 25 && a.y < b.y + 25 && b.x - 25 < a.x && b.y - 25 < a.y)) continue;
                            float dist = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
                            if (!(dist < 24) || dist == 0) continue;
                            // Each body gives way by a quarter of the overlap: at distance 20 the
                            // push is 1, leaving them 22 apart. Distance 0 was skipped above
                            // because it has no direction and would divide by zero.
                            float ux = (b.x - a.x) / dist, uy = (b.y - a.y) / dist, push = (24 - dist) * 0.25f;
                            a.x -= push * ux;
                            a.y -= push * uy;
                            b.x += push * ux;
                            b.y += push * uy;
                        }
                    }
                }
                PushOutOfTerrain(a.x, a.y, 12);
            }
        }
    }
}

// Three floats with no padding between them, which lets whole arrays be compared with memcmp.
struct Body {
    float x, y, angle;
};

std::vector<Body> Bodies() {
    std::vector<Body> bodies;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                bodies.push_back({a->x, a->y, a->angle});
            }
    return bodies;
}

// Walks the bins in the same order as Bodies(), so entry i returns to its own actor only while the
// bins keep their contents and order.
void SetBodies(const std::vector<Body>& bodies) {
    size_t i = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            for (int k = 0; k < ActorBins.count[x][y]; k++, i++) {
                Actor* a = ActorBins.actors[x][y][k];
                a->x = bodies[i].x, a->y = bodies[i].y, a->angle = bodies[i].angle;
            }
}

// Stricter than comparing floats: 0 and -0 differ, while a NaN matches itself if its bits are the
// same.
bool SameBits(const std::vector<Body>& a, const std::vector<Body>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(Body)) == 0;
}

}  // namespace

class ZombieSpacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseOpenMap();
        ClearActors();
        ClearTerrain();
        GroundCanvas = nullptr;
        FrameTimeScale = 1.0f;
    }
    void TearDown() override {
        ClearActors();
        ClearTerrain();
    }
    // Each test gets a new fixture and so starts from 5, which makes its crowd the same on every
    // run without touching rand.
    Uint32 seed = 5;
    float Random(float span) {
        seed = seed * 1664525u + 1013904223u;
        // Ranges from 0 to just under span: for 49.9 the largest result is about 49.895, still
        // inside a cell of 50.
        return (seed >> 8) % 10000 * span / 10000;
    }
    // Runs both passes from the same start and compares every body bit for bit.
    void ExpectSameAsPlainPass(const char* what) {
        std::vector<Body> start = Bodies();
        srand(3);
        ContactDamage = 0;
        PlainZombiePass();
        std::vector<Body> plain = Bodies();
        float plainDamage = ContactDamage;
        SetBodies(start);
        // The same seed as before the plain pass, so that respawns draw the same directions.
        srand(3);
        ContactDamage = 0;
        UpdateZombies();
        EXPECT_TRUE(SameBits(Bodies(), plain)) << what;
        EXPECT_EQ(ContactDamage, plainDamage) << what;
    }
};

TEST_F(ZombieSpacingTest, CrowdsMoveAsUnderThePlainPass) {
    PlacePlayer(2500, 2500);
    for (int cell = 0; cell < 25; cell++) {
        float left = 2400 + 50 * (cell % 5), top = 2400 + 50 * (cell / 5);
        for (int k = 0; k < 20; k++) PlaceZombie(left + Random(49.9f), top + Random(49.9f));
    }
    ExpectSameAsPlainPass("five by five cells of twenty");
}

// Bodies moved since their filing, beyond their cell, as a respawn or a knock-back leaves them.
TEST_F(ZombieSpacingTest, BodiesAwayFromTheirCellMoveAsUnderThePlainPass) {
    PlacePlayer(1000, 1000);
    std::vector<Actor*> zombies;
    for (int k = 0; k < 120; k++) zombies.push_back(PlaceZombie(900 + Random(200), 900 + Random(200)));
    // Forty of the bodies move by up to 80 on each axis, more than a cell's width, while their bin
    // entries stay as they were.
    for (int k = 0; k < 120; k += 3) {
        zombies[k]->x += Random(160) - 80;
        zombies[k]->y += Random(160) - 80;
    }
    zombies[7]->x = 5000;  // beyond the ring: moved next to the player during the pass
    zombies[8]->x = zombies[9]->x, zombies[8]->y = zombies[9]->y;
    // Reset to 0 by the pass, which puts it about 1000 from the player and so sends it to the ring
    // as well.
    zombies[10]->x = NAN;
    PlayerActor->y = 1012;  // the player too stands off its filing
    ExpectSameAsPlainPass("bodies off their cells");
}

TEST_F(ZombieSpacingTest, CrowdsAgainstTheMapsEdgeMoveAsUnderThePlainPass) {
    PlacePlayer(30, 4970);
    // Fills columns 0 to 2 and rows 97 to 99, so the nine-cell walk reaches past the map on two
    // sides.
    for (int k = 0; k < 150; k++) PlaceZombie(Random(120), 4880 + Random(119));
    ExpectSameAsPlainPass("the bottom-left corner");
}
