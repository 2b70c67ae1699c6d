#include "sim/zombies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/rotation_sheets.h"
#include "shell/frame_timing.h"
#include "shell/sound_hooks.h"
#include "shell/trig.h"
#include "sim/collision.h"
#include "sim/game_update.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

static const float WalkSpeed = 0.4f;
static const float ContactDistance = 25.0f;
static const float ContactRate = 0.2f;
static const float FarDistance = 800.0f;
static const float RespawnRing = 750.0f;
static const float TwoPi = 6.2831855f;
static const float SpacingBox = 25.0f;
static const float SpacingDistance = 24.0f;
static const float SpacingPush = 0.25f;
static const float BodyRadius = 12.0f;

static float Distance(float ax, float ay, float bx, float by) {
    float dx = ax - bx;
    float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// A zombie left behind is moved to a random point of the ring around the player, if it is free.
static void Respawn(Actor& zombie, const Actor& player) {
    float a = (float)(rand() % 1000) * 0.001f * TwoPi;
    float x = player.x + RespawnRing * CosF(a);
    float y = player.y + RespawnRing * SinF(a);
    if (IsTerrainBlocked(x, y, BodyRadius)) return;
    zombie.x = x;
    zombie.y = y;
}

// Each body of a crowded pair moves a quarter of the overlap apart, per frame. The box test is
// worked out whole, without early exits: in a crowd its outcome is hard to guess.
// True when it pushed.
static bool PushApart(float& ax, float& ay, float& bx, float& by) {
    int sides = (int)(ax < bx + SpacingBox) + (int)(ay < by + SpacingBox) + (int)(bx - SpacingBox < ax) + (int)(by - SpacingBox < ay);
    if (sides != 4) return false;
    float dx = ax - bx, dy = ay - by, squared = dx * dx + dy * dy;
    // The square root rounds correctly and never falls as its argument grows, and that of 576
    // is 24 exactly: from 576 on the distance is at least 24, without taking the root.
    if (squared >= SpacingDistance * SpacingDistance) return false;
    float dist = std::sqrt(squared);
    // Two bodies on the same point give no direction; pushing them would make both positions
    // not a number, which would spread from the player to the camera and the view.
    if (!(dist < SpacingDistance) || dist == 0) return false;
    float ux = (bx - ax) / dist;
    float uy = (by - ay) / dist;
    float push = (SpacingDistance - dist) * SpacingPush;
    ax -= push * ux;
    ay -= push * uy;
    bx += push * ux;
    by += push * uy;
    return true;
}

// A box around every position the actors of a cell have held since the pass began: a cell
// whose box lies beyond a zombie's spacing box holds nobody the zombie could be pushed by, and
// is passed over whole. The boxes only grow, so they stay true however the actors move.
struct CellBox {
    float minX, minY, maxX, maxY;
};

static CellBox CellBoxes[100][100];

// The positions of each cell's actors, entry by entry, beside the bins through the pass: the
// spacing reads them side by side instead of through each actor's record. Every change the pass
// makes to a position is made to both, so they always hold the records' own values.
struct Spot {
    float x, y;
};

static Spot CellSpots[100][100][25];

static void Grow(CellBox& box, float x, float y) {
    box.minX = std::min(box.minX, x);
    box.minY = std::min(box.minY, y);
    box.maxX = std::max(box.maxX, x);
    box.maxY = std::max(box.maxY, y);
}

// Only the cells holding actors are measured: the box of an empty cell is never read, since the
// spacing passes over empty cells first.
static void MeasureCellBox(int cx, int cy) {
    CellBox& box = CellBoxes[cx][cy];
    box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int k = 0; k < ActorBins.count[cx][cy]; k++) {
        const Actor* actor = ActorBins.actors[cx][cy][k];
        CellSpots[cx][cy][k] = {actor->x, actor->y};
        Grow(box, actor->x, actor->y);
    }
}

// False only when the spacing box test fails for every position within the cell's box: float
// sums keep their order, so bx + 25 <= maxX + 25 <= x for every bx up to maxX, and alike for
// the other three sides. A position that is not a number never grows a box, and never passes.
static bool MayCrowd(const CellBox& box, float x, float y) {
    return !(x >= box.maxX + SpacingBox || y >= box.maxY + SpacingBox || x <= box.minX - SpacingBox ||
             y <= box.minY - SpacingBox);
}

// Spaces the zombie at entry j of cell (cx, cy) from every body of the nine cells around it.
// No other entry holds the zombie itself, so its position stays in registers through the scan.
static void SpaceOut(Actor& zombie, int cx, int cy, int j) {
    float x = zombie.x, y = zombie.y;
    for (int r = cy - 1; r <= cy + 1; r++) {
        if (r < 0 || r >= MapHeight) continue;
        for (int c = cx - 1; c <= cx + 1; c++) {
            if (c < 0 || c >= MapWidth) continue;
            int count = ActorBins.count[c][r];
            if (count == 0 || !MayCrowd(CellBoxes[c][r], x, y)) continue;
            Spot* spots = CellSpots[c][r];
            int self = c == cx && r == cy ? j : -1;
            for (int k = 0; k < count; k++) {
                if (k == self || !PushApart(x, y, spots[k].x, spots[k].y)) continue;
                Actor* other = ActorBins.actors[c][r][k];
                other->x = spots[k].x;
                other->y = spots[k].y;
                Grow(CellBoxes[c][r], spots[k].x, spots[k].y);
            }
        }
    }
    zombie.x = x;
    zombie.y = y;
}

// One zombie's frame; false when it died and was removed from its cell.
static bool UpdateZombie(Actor& zombie, int cx, int cy, int j) {
    const Actor& player = *PlayerActor;
    float s = FrameTimeScale;
    if (std::isnan(zombie.x)) zombie.x = 0;
    if (std::isnan(zombie.y)) zombie.y = 0;
    if (std::isnan(zombie.angle)) zombie.angle = 0;
    zombie.angle = Atan2F(player.y - zombie.y, player.x - zombie.x);
    zombie.x += CosF(zombie.angle) * WalkSpeed * s;
    zombie.y += SinF(zombie.angle) * WalkSpeed * s;
    float d = Distance(zombie.x, zombie.y, player.x, player.y);
    if (d < ContactDistance) ContactDamage += s * ContactRate;
    if (d > FarDistance) Respawn(zombie, player);
    SpaceOut(zombie, cx, cy, j);
    PushOutOfTerrain(zombie.x, zombie.y, BodyRadius);
    Grow(CellBoxes[cx][cy], zombie.x, zombie.y);
    CellSpots[cx][cy][j] = {zombie.x, zombie.y};
    if (zombie.health > 0) return true;
    StampMark(PersonSheets[4], zombie.angle, zombie.x, zombie.y);
    AnnounceSoundAt(SoundDeath, zombie.x, zombie.y);
    int later = ActorBins.count[cx][cy] - j - 1;
    RemoveActor(cx, cy, j);
    memmove(&CellSpots[cx][cy][j], &CellSpots[cx][cy][j + 1], later * sizeof(Spot));
    return false;
}

static void UpdateCell(int cx, int cy) {
    int j = 0;
    while (j < ActorBins.count[cx][cy]) {
        Actor& actor = *ActorBins.actors[cx][cy][j];
        if (actor.isPlayer || UpdateZombie(actor, cx, cy, j)) j++;
    }
}

// The pass only removes actors from cells, never adds any, so the cells holding actors at its
// start are all it has to visit, in the same order as the walk over every cell.
void UpdateZombies() {
    OccupiedCellRows occupied;
    FindOccupiedCells(occupied);
    WalkOccupiedCells(occupied, MeasureCellBox);
    // Nothing in the pass cuts or adds terrain.
    BeginTerrainStandstill();
    WalkOccupiedCells(occupied, UpdateCell);
    EndTerrainStandstill();
}
