/*
 * Runs the player's gun for one frame. FireWeapon empties the trace list, counts the reload down
 * and, when a shot is due, has Shoot walk a line of points from the muzzle until one lies in a
 * wall or near a zombie. A zombie is pushed and loses health; otherwise the walls are cut at the
 * end point. Each shot leaves a trace in ShotTraces, which stays valid until the next call.
 */
#include "sim/weapon.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "render/rotation_sheets.h"
#include "shell/frame_timing.h"
#include "shell/sound_hooks.h"
#include "shell/trig.h"
#include "sim/carving.h"
#include "sim/collision.h"
#include "sim/game_update.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

ShotTraceList ShotTraces;

static const float Reload = 4.0f;
static const float MuzzleOffset = 10.0f;
static const float SpreadStep = 0.01f;
static const float Range = 700.0f;
static const float HitDistance = 14.0f;
static const float KnockBack = 9.5f;
static const float Damage = 40.0f;
static const int CutSize = 10;
// Must not exceed the length of the traces array in ShotTraceList.
static const int MaxTraces = 10;

static void DropShotTraces() {
    for (int i = 0; i < ShotTraces.count; i++) delete ShotTraces.traces[i];
    ShotTraces.count = 0;
}

// A full list gives up its oldest trace.
static void AddShotTrace(int startX, int startY, int endX, int endY) {
    ShotTrace* trace = new (std::nothrow) ShotTrace{startX, startY, endX, endY};
    if (!trace) return;
    if (ShotTraces.count == MaxTraces) {
        delete ShotTraces.traces[0];
        for (int i = 1; i < MaxTraces; i++) ShotTraces.traces[i - 1] = ShotTraces.traces[i];
        ShotTraces.count--;
    }
    ShotTraces.traces[ShotTraces.count++] = trace;
}

// Rounds down where plain division rounds towards zero: -1 gives -(50 / 50) = -1, not cell 0.
static int FloorDiv50(int v) {
    return v >= 0 ? v / 50 : -((-v + 49) / 50);
}

// The last zombie, in the order columns then rows then list, closer than the hit distance.
static Actor* FindTarget(int qx, int qy) {
    Actor* target = nullptr;
    int kx = FloorDiv50(qx);
    int ky = FloorDiv50(qy);
    // HitDistance is less than a 50-pixel cell, so one cell to each side is enough.
    for (int c = kx - 1; c <= kx + 1; c++) {
        if (c < 0 || c >= MapWidth) continue;
        for (int r = ky - 1; r <= ky + 1; r++) {
            if (r < 0 || r >= MapHeight) continue;
            for (int k = 0; k < ActorBins.count[c][r]; k++) {
                Actor* actor = ActorBins.actors[c][r][k];
                float dx = actor->x - (float)qx;
                float dy = actor->y - (float)qy;
                if (!actor->isPlayer && std::sqrt(dx * dx + dy * dy) < HitDistance) target = actor;
            }
        }
    }
    return target;
}

// Fires one shot from the player along angle a; the muzzle point itself is never tested.
static void Shoot(const Actor& player, float a) {
    int sx = (int)(player.x + MuzzleOffset * CosF(player.angle));
    int sy = (int)(player.y + MuzzleOffset * SinF(player.angle));
    // The spread bends only the line's far end; the muzzle follows the player's facing.
    int ex = (int)(player.x + Range * CosF(a));
    int ey = (int)(player.y + Range * SinF(a));
    StartLine(sx, sy, ex, ey);
    int qx = sx;
    int qy = sy;
    bool hit = false;
    Actor* target = nullptr;
    // The step comes before the test, so the line ends one point past the point that hit.
    bool stepped = StepLine(qx, qy, ex, ey);
    while (stepped && !hit) {
        // The wall is tested first, so a zombie is not hit at a point inside one.
        if (IsInsideWall((float)qx, (float)qy)) {
            hit = true;
        } else {
            target = FindTarget(qx, qy);
            hit = target != nullptr;
        }
        stepped = StepLine(qx, qy, ex, ey);
    }
    AddShotTrace(sx, sy, qx, qy);
    AnnounceSoundAt(SoundShot, (float)sx, (float)sy);
    if (target) AnnounceSoundAt(SoundHit, target->x, target->y);
    else if (hit) AnnounceSoundAt(SoundWall, (float)qx, (float)qy);
    if (target) {
        target->x += KnockBack * CosF(a);
        target->y += KnockBack * SinF(a);
        target->health -= Damage;
        // Stamped after the push, so the mark lies where the zombie ends up, while the hit sound
        // came from where it stood.
        StampMark(PersonSheets[3], target->angle, target->x, target->y);
    } else {
        CarveWalls((float)(qx - CutSize / 2), (float)(qy - CutSize / 2), (float)CutSize, (float)CutSize);
    }
}

void FireWeapon(bool fire) {
    Actor& player = *PlayerActor;
    DropShotTraces();
    player.cooldown -= FrameTimeScale;
    // Zero is not yet ready: at a time scale of 1, the 4 set by a shot lets the fifth call after
    // it fire.
    if (!fire || !(player.cooldown < 0)) return;
    // The random step runs from -3 to 2, turning the shot by -0.03 to 0.02 radians.
    float a = player.angle + SpreadStep * (float)(rand() % 6 - 3);
    Shoot(player, a);
    player.cooldown = Reload;
}
