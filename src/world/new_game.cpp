#include "world/new_game.h"

#include <cstdlib>

#include "frontend/run_timer.h"
#include "shell/map_hooks.h"
#include "shell/race_hooks.h"
#include "sim/collision.h"
#include "world/terrain.h"
#include "world/tile_map.h"

Actor* PlayerActor = nullptr;
float CameraX = 0, CameraY = 0, CameraZoom = 1, ViewAngle = 0;

static const float PlayerStartX = 2988.0f;
static const float PlayerStartY = 3852.0f;
static const int ZombieCount = 1000;
static const float SpawnClearance = 12.0f;
// A map with no free room would otherwise draw positions for ever, and one with next to none
// for minutes: at most a second of drawing. On any map the checker accepts (a hundredth of it
// free at least, about 100,000 draws at worst) neither bound is ever reached; past one the game
// starts with the zombies placed so far.
static const int MaxRejectedDraws = 1000000;
static const int MaxDraws = 20000000;

// The player is the only actor right after its creation: the last lone actor of any cell.
static void FindPlayer() {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            if (ActorBins.count[x][y] == 1) PlayerActor = ActorBins.actors[x][y][0];
        }
    }
    if (PlayerActor) PlayerActor->isPlayer = 1;
}

static void SpawnZombies() {
    int accepted = 0;
    int rejectedInARow = 0;
    for (int draws = 0; accepted < ZombieCount && rejectedInARow < MaxRejectedDraws && draws < MaxDraws; draws++) {
        float x = (float)(rand() % (MapWidth * 50));
        float y = (float)(rand() % (MapHeight * 50));
        if (IsTerrainBlocked(x, y, SpawnClearance)) {
            rejectedInARow++;
            continue;
        }
        rejectedInARow = 0;
        CreateActor(Zombie, x, y, 0.0f);  // a full cell uses the position up without a zombie
        accepted++;
    }
}

void SetUpNewGame() {
    ClearTerrain();
    ClearActors();
    PlayerActor = nullptr;  // it went with its bin
    if (MapHooks.readMap) MapHooks.readMap();
    else ReadMap();
    BuildTerrain();
    RunTimeMs = 0;
    CreateActor(Player, PlayerStartX, PlayerStartY, 0.0f);
    FindPlayer();
    SpawnZombies();
    if (!PlayerActor) return;
    CameraX = PlayerActor->x;
    CameraY = PlayerActor->y;
    CameraZoom = 1.0f;
    ViewAngle = 0.0f;
    if (RaceHooks.gameSetUp) RaceHooks.gameSetUp();
}
