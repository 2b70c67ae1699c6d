#include "bot.h"

#include <cmath>

#include "bot_map.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/trig.h"
#include "sim/collision.h"
#include "sim/player.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// How the bot plays. Zombies walk straight at the player and slide along whatever stops them,
// so inside a building the walls hold back all but the few that find the door, and those come
// in one after the other into the line of fire. The bot therefore picks the building with the
// narrowest doors, goes there round the crowds (waiting to shoot down any zombie in its way),
// and holds it, shooting whatever comes in sight, nearest first. When nothing has come in sight
// for a while, the rest are stuck outside against the walls: it goes out and runs at top speed
// without turning back, for a player who keeps running meets a thin stream of zombies (those
// left far behind come back on a ring around the player) rather than a closing crowd, and cuts
// its lane through that stream with the weapon.

enum Mode { Travelling, Holding, Running };

enum { MaxSeen = 1000, Headings = 32, RollFrames = 120, RollStep = 4, RollPoints = RollFrames / RollStep };

static const float TwoPi = 6.2831855f;
static const float TopSpeed = 2.5f;
static const float ZombieSpeed = 0.4f;
static const float BodyRadius = 13.0f;      // the player's 12 with a pixel to spare
static const float SeeRadius = 820.0f;      // the zombies farther away are moved near anyway
static const float ShotRange = 680.0f;      // a little short of the weapon's 700
static const float DodgeRadius = 420.0f;    // zombies farther away cannot reach a rolled path
static const float SafeDistance = 44.0f;    // zombies nearer than this to a path make it costly
static const float LaneWidth = 45.0f;       // half the width of the lane a run sweeps
static const float LaneLength = 650.0f;
static const float EdgeKeepOff = 700.0f;    // respawns beyond the map's edge pile up on it
static const float OpenWanted = 200.0f;     // ground narrower than this corners a run
static const int CourseRethinkFrames = 30;
static const float CourseKeep = 3.0f;       // how much better a new course must be
static const int RerouteFrames = 15;
static const int IdleFramesBeforeSortie = 180;
static const float WayBlockedWidth = 36.0f; // a zombie this near the way ahead blocks it

struct Path {
    float x[RollPoints], y[RollPoints];
    int points;  // how many were reached before the terrain stopped the roll
    float cost;
};

static Seen SeenZombies[MaxSeen];
static int SeenCount;
static Mode BotMode;
static int ChosenShelter;
static float Course;        // the heading the bot runs on, or the way to the shelter
static bool HasCourse;
static int FramesToRethink;
static int FramesToReroute;
static float LastHeading;
static int IdleFrames;      // frames since the bot last had a zombie to shoot

static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

static float AngleBetween(float a, float b) {
    float d = std::fmod(std::fabs(a - b), TwoPi);
    return d > 3.1415927f ? TwoPi - d : d;
}

static float StepScale() {
    float s = FrameTimeScale;
    return s < 0.2f ? 0.2f : (s > 2.5f ? 2.5f : s);
}

static void GatherZombies(const Actor& player) {
    SeenCount = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                if (a->isPlayer || a->health <= 0 || SeenCount == MaxSeen) continue;
                if (Length(a->x - player.x, a->y - player.y) < SeeRadius) SeenZombies[SeenCount++] = {a->x, a->y, a->health};
            }
        }
    }
}

// ---- Keys ----

static void SetKey(int sym, bool down) { KeyState[sym] = down ? Held : Up; }

// The key direction (-1..1 each) whose thrust turns the velocity most towards the wanted one.
static void SteerKeys(float vx, float vy, float wantX, float wantY, float s, int& kx, int& ky) {
    float needX = wantX - vx * (1 - 0.1f * s), needY = wantY - vy * (1 - 0.1f * s);
    kx = 0;
    ky = 0;
    if (Length(needX, needY) < 0.05f) return;
    static const int Keys[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int octant = ((int)std::lround(Atan2F(needY, needX) / 0.7853982f) + 8) % 8;
    kx = Keys[octant][0];
    ky = Keys[octant][1];
}

static void Steer(const Actor& player, float wantX, float wantY) {
    int kx, ky;
    SteerKeys(player.vx, player.vy, wantX, wantY, StepScale(), kx, ky);
    SetKey(SDLK_d, kx > 0);
    SetKey(SDLK_a, kx < 0);
    SetKey(SDLK_s, ky > 0);
    SetKey(SDLK_w, ky < 0);
}

// ---- Running ----

// The zombies a run along the heading would meet within LaneLength: those in a lane that
// widens ahead, since they walk towards the player while it comes; nearer ones count more.
static float LaneCrowd(const Actor& player, float heading) {
    float hx = CosF(heading), hy = SinF(heading);
    float crowd = 0;
    for (int i = 0; i < SeenCount; i++) {
        float rx = SeenZombies[i].x - player.x, ry = SeenZombies[i].y - player.y;
        float along = rx * hx + ry * hy;
        if (along < -20 || along > LaneLength) continue;
        float side = std::fabs(rx * hy - ry * hx);
        if (side < LaneWidth + ZombieSpeed / TopSpeed * std::fmax(along, 0.0f)) crowd += 1 + (LaneLength - along) / LaneLength;
    }
    return crowd;
}

// What stops a run along the heading: terrain ahead, the map's edge, narrow ground.
static float RunBlockCost(const Actor& player, float heading) {
    float hx = CosF(heading), hy = SinF(heading);
    float cost = 0;
    for (float t = 25; t <= LaneLength; t += 25) {
        if (IsTerrainBlocked(player.x + hx * t, player.y + hy * t, 20)) {
            // A course into terrain close by would pin the player against it: never take one.
            cost += t < 250 ? 500.0f : 30.0f * (LaneLength - t) / LaneLength;
            break;
        }
    }
    float x = player.x + hx * 400, y = player.y + hy * 400;
    float margin = std::fmin(std::fmin(x, y), std::fmin(MapWidth * 50.0f - x, MapHeight * 50.0f - y));
    if (margin < EdgeKeepOff) cost += (EdgeKeepOff - margin) * 0.05f;
    for (float t = 150; t <= 450; t += 150) {
        float open = OpennessAt(player.x + hx * t, player.y + hy * t);
        if (open < OpenWanted) cost += (OpenWanted - open) / OpenWanted * 8.0f;
    }
    return cost;
}

// Turning back runs into the trail of zombies that follow, and dithering lets them close in.
static float CourseScore(const Actor& player, float heading) {
    float turn = 0;
    if (Length(player.vx, player.vy) > 1) turn = 1 - CosF(AngleBetween(heading, Atan2F(player.vy, player.vx)));
    return LaneCrowd(player, heading) + RunBlockCost(player, heading) + 10.0f * turn;
}

// Keeps the course unless another heading is clearly better.
static void ChooseCourse(const Actor& player) {
    if (HasCourse && --FramesToRethink > 0) return;
    FramesToRethink = CourseRethinkFrames;
    float best = HasCourse ? CourseScore(player, Course) - CourseKeep : 1e9f;
    for (int h = 0; h < Headings; h++) {
        float heading = h * TwoPi / Headings;
        float score = CourseScore(player, heading);
        if (score < best) {
            best = score;
            Course = heading;
        }
    }
    HasCourse = true;
}

// The player's positions every RollStep frames while the bot steers at top speed along a
// heading, moved as the player step moves it; a position the terrain blocks ends the roll.
static void RollPlayer(const Actor& player, float heading, Path& path) {
    float s = StepScale();
    float wantX = CosF(heading) * TopSpeed, wantY = SinF(heading) * TopSpeed;
    float x = player.x, y = player.y, vx = player.vx, vy = player.vy;
    path.points = 0;
    for (int frame = 1; frame <= RollFrames; frame++) {
        int kx, ky;
        SteerKeys(vx, vy, wantX, wantY, s, kx, ky);
        float k = (kx && ky) ? 0.70710677f : 1.0f;
        vx = vx - 0.1f * vx * s + kx * k * 0.25f * s;
        vy = vy - 0.1f * vy * s + ky * k * 0.25f * s;
        x += vx * s;
        y += vy * s;
        if (frame % RollStep) continue;
        if (IsTerrainBlocked(x, y, BodyRadius)) return;
        path.x[path.points] = x;
        path.y[path.points] = y;
        path.points++;
    }
}

// How close one zombie comes to the path and when, as it walks at the player's predicted place.
static void ClosestApproach(const Seen& z, const Path& path, float& nearest, int& when) {
    float step = ZombieSpeed * StepScale() * RollStep;
    float x = z.x, y = z.y;
    nearest = 1e9f;
    when = 0;
    for (int i = 0; i < path.points; i++) {
        float dx = path.x[i] - x, dy = path.y[i] - y;
        float d = Length(dx, dy);
        if (d < nearest) {
            nearest = d;
            when = i;
        }
        if (d > 1) {
            x += dx / d * step;
            y += dy / d * step;
        }
    }
}

static float PathCost(const Actor& player, float heading, Path& path) {
    RollPlayer(player, heading, path);
    float cost = (RollPoints - path.points) * 1.5f;
    for (int i = 0; i < SeenCount; i++) {
        const Seen& z = SeenZombies[i];
        if (Length(z.x - player.x, z.y - player.y) > DodgeRadius) continue;
        float nearest;
        int when;
        ClosestApproach(z, path, nearest, when);
        if (nearest < SafeDistance) cost += (SafeDistance - nearest) / SafeDistance * 10.0f / (1.0f + when * 0.1f);
    }
    cost += 6.0f * (1 - CosF(AngleBetween(heading, Course)));
    cost += 0.5f * (1 - CosF(AngleBetween(heading, LastHeading)));
    return cost;
}

// Steers at top speed along the cheapest of a fan of headings: near the course, away from what
// would come close.
static void RunOn(const Actor& player, Path& chosen) {
    ChooseCourse(player);
    float bestHeading = 0;
    for (int h = 0; h < Headings; h++) {
        float heading = h * TwoPi / Headings;
        Path path;
        path.cost = PathCost(player, heading, path);
        if (h == 0 || path.cost < chosen.cost) {
            chosen = path;
            bestHeading = heading;
        }
    }
    LastHeading = bestHeading;
    Steer(player, CosF(bestHeading) * TopSpeed, SinF(bestHeading) * TopSpeed);
}

// ---- Going to the shelter and holding it ----

// The building with the narrowest doors, the nearer of equals.
static int ChooseShelter(const Actor& player) {
    int chosen = -1;
    float best = 1e9f;
    for (int i = 0; i < ShelterCount; i++) {
        const Shelter& s = Shelters[i];
        float score = s.exitCells * 100.0f + Length(s.x - player.x, s.y - player.y) * 0.05f;
        if (score < best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

// How fast to go on along a direction, from 0 to 1: a zombie standing in the way has to be
// shot down first, so the bot waits for that unless something closes in from elsewhere.
static float Advance(const Actor& player, float hx, float hy) {
    float blocked = 1e9f;
    for (int i = 0; i < SeenCount; i++) {
        float rx = SeenZombies[i].x - player.x, ry = SeenZombies[i].y - player.y;
        float along = rx * hx + ry * hy, side = std::fabs(rx * hy - ry * hx);
        if (along > 0 && side < WayBlockedWidth) blocked = std::fmin(blocked, along);
        else if (Length(rx, ry) < 80) return 1;
    }
    float a = (blocked - 80) / 150;
    return a < 0 ? 0 : (a > 1 ? 1 : a);
}

// Walks down the route to the shelter, slowing to a stop on the spot.
static void WalkToShelter(const Actor& player) {
    const Shelter& shelter = Shelters[ChosenShelter];
    float tx, ty;
    if (!RouteTarget(player.x, player.y, 6, tx, ty)) return;
    // Cut the corners of the grid's staircase: head for the farthest point down the route that
    // a body reaches in a straight line.
    for (int steps = 60; steps > 6; steps -= 6) {
        float fx, fy;
        if (RouteTarget(player.x, player.y, steps, fx, fy) && StraightWalk(player.x, player.y, fx, fy, BotMode == Travelling)) {
            tx = fx;
            ty = fy;
            break;
        }
    }
    float dx = tx - player.x, dy = ty - player.y;
    float d = Length(dx, dy);
    if (d < 1) return Steer(player, 0, 0);
    float speed = std::fmin(Length(shelter.x - player.x, shelter.y - player.y) * 0.1f, TopSpeed);
    if (BotMode == Travelling) speed *= Advance(player, dx / d, dy / d);
    Steer(player, dx / d * speed, dy / d * speed);
}

static void GoToShelter(const Actor& player) {
    const Shelter& shelter = Shelters[ChosenShelter];
    if (--FramesToReroute <= 0) {
        FramesToReroute = RerouteFrames;
        MarkCrowd(SeenZombies, SeenCount);
        MakeRoute(shelter.x, shelter.y);
    }
    WalkToShelter(player);
    float tx, ty;
    if (RouteTarget(player.x, player.y, 30, tx, ty)) Course = Atan2F(ty - player.y, tx - player.x);
    if (Length(shelter.x - player.x, shelter.y - player.y) < 15) {
        BotMode = Holding;
        MarkCrowd(nullptr, 0);
        MakeRoute(shelter.x, shelter.y);
    }
}

// ---- Shooting ----

// Whether a shot from the player would reach the point without a wall stopping it.
static bool InLineOfFire(const Actor& player, float x, float y) {
    float dx = x - player.x, dy = y - player.y;
    float d = Length(dx, dy);
    for (float t = 12; t < d; t += 6) {
        if (IsInsideWall(player.x + dx / d * t, player.y + dy / d * t)) return false;
    }
    return true;
}

// Which zombie to shoot: one about to touch the player, then (when running) the one the chosen
// path meets first, then (when on the move) the nearest in the lane of the course, then the
// nearest of all; only zombies in the line of fire, so that no shot cuts a wall open.
static const Seen* ChooseTarget(const Actor& player, const Path* path, bool lane) {
    const Seen* best = nullptr;
    float bestScore = 1e9f;
    float hx = CosF(Course), hy = SinF(Course);
    for (int i = 0; i < SeenCount; i++) {
        const Seen& z = SeenZombies[i];
        float rx = z.x - player.x, ry = z.y - player.y;
        float d = Length(rx, ry);
        if (d > ShotRange) continue;
        float score = 3000 + d;
        if (d < 60) {
            score = d;
        } else if (path) {
            float nearest;
            int when;
            ClosestApproach(z, *path, nearest, when);
            if (nearest < SafeDistance * 1.5f) score = 100 + when * 20.0f + z.health * 0.1f;
        }
        float along = rx * hx + ry * hy, side = std::fabs(rx * hy - ry * hx);
        if (score > 2000 && lane && along > 0 && side < LaneWidth + 0.16f * along) score = 2000 + d;
        if (score < bestScore && InLineOfFire(player, z.x, z.y)) {
            best = &z;
            bestScore = score;
        }
    }
    return best;
}

// Points at the target as it will stand when the next frame's shot leaves: the shot of the next
// frame faces the aim point that this frame's pointer gives.
static void AimAt(const Actor& player, const Seen& target) {
    float s = StepScale();
    float px = player.x + player.vx * s * 2, py = player.y + player.vy * s * 2;
    float tx = target.x, ty = target.y;
    float d = Length(px - tx, py - ty);
    if (d > 1) {
        tx += (px - tx) / d * 2 * ZombieSpeed * s;
        ty += (py - ty) / d * 2 * ZombieSpeed * s;
    }
    // The camera of this frame, as the player step will move it.
    float camX = CameraX + (0.7f * (player.x + player.vx * s) + 0.3f * AimX - CameraX) * 0.05f * s;
    float camY = CameraY + (0.7f * (player.y + player.vy * s) + 0.3f * AimY - CameraY) * 0.05f * s;
    // Pull the aim point in along the same line until it lies within the window.
    for (float pull = 1.0f; pull > 0.05f; pull *= 0.8f) {
        float ax = px + (tx - px) * pull, ay = py + (ty - py) * pull;
        int mx = 320 + (int)std::lround((ax - camX) / CameraZoom);
        int my = 240 + (int)std::lround((ay - camY) / CameraZoom);
        if (mx >= 0 && mx < 640 && my >= 0 && my < 480) {
            MouseX = mx;
            MouseY = my;
            return;
        }
    }
}

// ---- Deciding ----

void ResetBot() {
    SurveyMap();
    BotMode = Travelling;
    ChosenShelter = -1;
    HasCourse = false;
    FramesToRethink = 0;
    FramesToReroute = 0;
    LastHeading = 0;
    IdleFrames = 0;
}

void BotStep() {
    if (!PlayerActor) return;
    const Actor& player = *PlayerActor;
    GatherZombies(player);
    if (BotMode == Travelling && ChosenShelter < 0) ChosenShelter = ChooseShelter(player);
    if (ChosenShelter < 0) BotMode = Running;
    if (BotMode == Holding && IdleFrames > IdleFramesBeforeSortie) BotMode = Running;
    Path path;
    if (BotMode == Travelling) GoToShelter(player);
    if (BotMode == Holding) WalkToShelter(player);
    if (BotMode == Running) RunOn(player, path);
    const Seen* target = ChooseTarget(player, BotMode == Running ? &path : nullptr, BotMode != Holding);
    if (target) AimAt(player, *target);
    MouseButtonState[SDL_BUTTON_LEFT] = target ? Held : Up;
    IdleFrames = target ? 0 : IdleFrames + 1;
}
