#include "bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/collision.h"
#include "sim/player.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// How the bot plays. Zombies walk straight at the player and slide along whatever stops them,
// so inside a building the walls hold back all but the few that find the door, and those come
// in one after the other into the line of fire. The bot therefore looks for the building with
// the narrowest doors, runs there (dodging and shooting what stands in the way), and holds the
// room, shooting whatever comes in sight, nearest first. When nothing has come in sight for a
// while, the rest are stuck outside against the walls: it then goes out and runs, at top speed
// and without turning back, through the thin stream of zombies that running makes of them
// (those left far behind come back on a ring around the player), cutting its lane with the
// weapon.

static float Param(const char* name, float value) {
    const char* v = getenv(name);
    return v ? (float)atof(v) : value;
}

enum { MaxSeen = 1000, Headings = 32, RollFrames = 120, RollStep = 4, RollPoints = RollFrames / RollStep };
enum { GridCell = 10, GridSize = 500, MaxShelters = 64 };

static const float TwoPi = 6.2831855f;
static const float TopSpeed = 2.5f;
static const float ZombieSpeed = 0.4f;
static const float BodyRadius = 13.0f;      // the player's 12 with a pixel to spare
static const float ShotRange = 680.0f;      // a little short of the weapon's 700
static const float DodgeRadius = 420.0f;    // zombies farther away cannot reach a rolled path
static const float SafeDistance = 44.0f;    // zombies nearer than this to the path cost
static const float LaneWidth = 45.0f;       // half width of the lane a run sweeps
static const float LaneLength = 650.0f;
static const float EdgeKeepOff = 700.0f;    // respawns beyond the map's edge pile up on it
static const int CourseRethinkFrames = 30;
static const float CourseKeep = 3.0f;       // how much better a new course must be
static const float CourseWeight = 6.0f;
static const float TurnWeight = 10.0f;
static const float DodgeWeight = 10.0f;
static const int WallReach = 25;            // cells: how far a wall counts as enclosing
static const float WideRadius = 17.0f;      // a body this wide passes no door
static const int MaxShelterCells = 2500;
static const int IdleFramesBeforeSortie = (int)Param("IDLE", 180);

enum Mode { Travel, Hold, Run };

struct Seen {
    float x, y, health;
};

struct Path {
    float x[RollPoints], y[RollPoints];
    int points;  // how many were reached before the terrain stopped the roll
    float cost;
};

struct Shelter {
    float x, y;     // where to stand
    int exitCells;  // how wide its doors to the outside are, in grid cells
    int cells;      // how big it is inside
};

static Seen SeenZombies[MaxSeen];
static int SeenCount;

// The walking grid: which cells a body fits in, which hold walls, how many of the eight
// directions meet a wall within WallReach, and walking distances to the chosen shelter.
static bool CellFree[GridSize][GridSize];     // a body fits
static bool CellWide[GridSize][GridSize];     // a body too wide for any door fits
static bool CellWall[GridSize][GridSize];
static bool CellOutside[GridSize][GridSize];
static bool CellGrown[GridSize][GridSize];
static bool CellInside[GridSize][GridSize];   // already given to a shelter
static short FlowDistance[GridSize][GridSize];
static int GridQueue[GridSize * GridSize];

static Shelter Shelters[MaxShelters];
static int ShelterCount;
static int ChosenShelter = -1;

static Mode BotMode;
static float Course;
static bool HasCourse;
static int FramesToRethink;
static float LastHeading;
static int IdleFrames;

static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

static float AngleBetween(float a, float b) {
    float d = std::fmod(std::fabs(a - b), TwoPi);
    return d > 3.1415927f ? TwoPi - d : d;
}

static float StepScale() {
    float s = FrameTimeScale;
    return s < 0.2f ? 0.2f : (s > 2.5f ? 2.5f : s);
}

static bool OnGrid(int x, int y) { return x >= 0 && y >= 0 && x < GridSize && y < GridSize; }

// ---- The walking grid and shelters ----

static void MarkWalls() {
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) CellWall[x][y] = false;
    }
    for (int cy = 0; cy < MapHeight; cy++) {
        for (int cx = 0; cx < MapWidth; cx++) {
            for (int k = 0; k < TerrainBins.count[cx][cy]; k++) {
                const TerrainRect* r = TerrainBins.rects[cx][cy][k];
                if (r->layer != Wall) continue;
                for (int y = (int)(r->y / GridCell); y <= (int)((r->y + r->h) / GridCell); y++) {
                    for (int x = (int)(r->x / GridCell); x <= (int)((r->x + r->w) / GridCell); x++) {
                        if (OnGrid(x, y)) CellWall[x][y] = true;
                    }
                }
            }
        }
    }
}

static int CountEnclosingWalls(int x, int y) {
    static const int Rays[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int walls = 0;
    for (const auto& ray : Rays) {
        for (int step = 1; step <= WallReach; step++) {
            int rx = x + ray[0] * step, ry = y + ray[1] * step;
            if (!OnGrid(rx, ry)) break;
            if (CellWall[rx][ry]) {
                walls++;
                break;
            }
        }
    }
    return walls;
}

static const int Sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Floods the grid from the queued cells through the cells the test lets in, marking them.
template <typename Test>
static int Flood(int head, int tail, bool (&marked)[GridSize][GridSize], Test lets) {
    while (head < tail) {
        int x = GridQueue[head] / GridSize, y = GridQueue[head] % GridSize;
        head++;
        for (const auto& side : Sides) {
            int nx = x + side[0], ny = y + side[1];
            if (!OnGrid(nx, ny) || marked[nx][ny] || !lets(nx, ny)) continue;
            marked[nx][ny] = true;
            GridQueue[tail++] = nx * GridSize + ny;
        }
    }
    return tail;
}

// Outside is what a body too wide for any door reaches from open ground, and the strip along
// the walls that only a slimmer body reaches; everything else a body fits in is inside.
static void MarkOutside() {
    int tail = 0;
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) {
            CellOutside[x][y] = CellWide[x][y] && CountEnclosingWalls(x, y) <= 3;
            if (CellOutside[x][y]) GridQueue[tail++] = x * GridSize + y;
        }
    }
    Flood(0, tail, CellOutside, [](int x, int y) { return CellWide[x][y]; });
    for (int grow = 0; grow < 2; grow++) {
        tail = 0;
        for (int y = 0; y < GridSize; y++) {
            for (int x = 0; x < GridSize; x++) {
                if (CellOutside[x][y]) GridQueue[tail++] = x * GridSize + y;
            }
        }
        for (int i = 0; i < tail; i++) {
            int x = GridQueue[i] / GridSize, y = GridQueue[i] % GridSize;
            for (const auto& side : Sides) {
                int nx = x + side[0], ny = y + side[1];
                if (OnGrid(nx, ny) && CellFree[nx][ny] && !CellWide[nx][ny]) CellGrown[nx][ny] = true;
            }
        }
        for (int y = 0; y < GridSize; y++) {
            for (int x = 0; x < GridSize; x++) CellOutside[x][y] = CellOutside[x][y] || CellGrown[x][y];
        }
    }
}

static void SurveyGrid() {
    MarkWalls();
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) {
            CellFree[x][y] = !IsTerrainBlocked(x * GridCell + 5.0f, y * GridCell + 5.0f, BodyRadius);
            CellWide[x][y] = !IsTerrainBlocked(x * GridCell + 5.0f, y * GridCell + 5.0f, WideRadius);
            CellGrown[x][y] = false;
            CellInside[x][y] = false;
        }
    }
    MarkOutside();
}

static bool IsExit(int x, int y) {
    for (const auto& side : Sides) {
        int nx = x + side[0], ny = y + side[1];
        if (OnGrid(nx, ny) && CellOutside[nx][ny]) return true;
    }
    return false;
}

// Whether a wall stands on the straight line between two points.
static bool WallBetween(float x0, float y0, float x1, float y1) {
    float d = Length(x1 - x0, y1 - y0);
    for (float t = 0; t < d; t += 5) {
        if (IsInsideWall(x0 + (x1 - x0) * t / d, y0 + (y1 - y0) * t / d)) return true;
    }
    return false;
}

// Whether a body walks the straight line between two points without touching terrain.
static bool StraightWalk(float x0, float y0, float x1, float y1) {
    float d = Length(x1 - x0, y1 - y0);
    for (float t = 0; t < d; t += 8) {
        if (IsTerrainBlocked(x0 + (x1 - x0) * t / d, y0 + (y1 - y0) * t / d, BodyRadius)) return false;
    }
    return true;
}

// How far a body standing at (x, y) is from terrain, in steps of 5 pixels up to 80.
static float Clearance(float x, float y) {
    float r = 40;
    while (r < 80 && !IsTerrainBlocked(x, y, r + 5)) r += 5;
    return r;
}

// Stands the shelter where a body is clear of the walls, sees a door, and has the most time to
// shoot what comes in through it.
static void PlaceShelter(int first, int last, Shelter& shelter) {
    float best = -1;
    for (int i = first; i < last; i++) {
        int x = GridQueue[i] / GridSize, y = GridQueue[i] % GridSize;
        float px = x * GridCell + 5.0f, py = y * GridCell + 5.0f;
        if (IsTerrainBlocked(px, py, 40)) continue;
        float nearestExit = 1e9f;
        bool seesExit = false;
        for (int j = first; j < last; j++) {
            int ex = GridQueue[j] / GridSize, ey = GridQueue[j] % GridSize;
            if (!IsExit(ex, ey)) continue;
            float ox = ex * GridCell + 5.0f, oy = ey * GridCell + 5.0f;
            nearestExit = std::fmin(nearestExit, Length(ox - px, oy - py));
            if (!seesExit) seesExit = !WallBetween(px, py, ox, oy);
        }
        if (!seesExit) continue;
        float score = std::fmin(nearestExit, 150.0f) + Clearance(px, py);
        if (score > best) {
            best = score;
            shelter.x = px;
            shelter.y = py;
        }
    }
    if (best < 0) shelter.cells = 0;
}

static void FindShelters() {
    ShelterCount = 0;
    for (int y = 0; y < GridSize && ShelterCount < MaxShelters; y++) {
        for (int x = 0; x < GridSize && ShelterCount < MaxShelters; x++) {
            if (!CellFree[x][y] || CellOutside[x][y] || CellInside[x][y]) continue;
            CellInside[x][y] = true;
            GridQueue[0] = x * GridSize + y;
            int cells = Flood(0, 1, CellInside, [](int cx, int cy) { return CellFree[cx][cy] && !CellOutside[cx][cy]; });
            Shelter shelter = {0, 0, 0, cells};
            for (int i = 0; i < cells; i++) shelter.exitCells += IsExit(GridQueue[i] / GridSize, GridQueue[i] % GridSize);
            if (cells < 100 || cells > MaxShelterCells || shelter.exitCells == 0) continue;
            PlaceShelter(0, cells, shelter);
            if (shelter.cells > 0) Shelters[ShelterCount++] = shelter;
        }
    }
}

static void MakeFlow(float gx, float gy) {
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) FlowDistance[x][y] = -1;
    }
    int head = 0, tail = 0;
    int sx = (int)(gx / GridCell), sy = (int)(gy / GridCell);
    FlowDistance[sx][sy] = 0;
    GridQueue[tail++] = sx * GridSize + sy;
    while (head < tail) {
        int x = GridQueue[head] / GridSize, y = GridQueue[head] % GridSize;
        head++;
        for (const auto& side : Sides) {
            int nx = x + side[0], ny = y + side[1];
            if (!OnGrid(nx, ny) || !CellFree[nx][ny] || FlowDistance[nx][ny] >= 0) continue;
            FlowDistance[nx][ny] = FlowDistance[x][y] + 1;
            GridQueue[tail++] = nx * GridSize + ny;
        }
    }
}

static bool FlowKnown(int x, int y) { return OnGrid(x, y) && FlowDistance[x][y] >= 0; }

// The walking distance in cells from (x, y) to the shelter; a body pressed against terrain may
// stand in a cell the flow does not know, so the nearest known cell around it is taken.
static bool NearestFlowCell(float x, float y, int& cx, int& cy) {
    int px = (int)(x / GridCell), py = (int)(y / GridCell);
    cx = -1;
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
            if (!FlowKnown(px + dx, py + dy)) continue;
            if (cx < 0 || FlowDistance[px + dx][py + dy] < FlowDistance[cx][cy]) {
                cx = px + dx;
                cy = py + dy;
            }
        }
    }
    if (FlowKnown(px, py)) {
        cx = px;
        cy = py;
    }
    return cx >= 0;
}

// The point some cells down the flow from (x, y).
static bool FlowTarget(float x, float y, int steps, float& tx, float& ty) {
    int cx, cy;
    if (!NearestFlowCell(x, y, cx, cy)) return false;
    for (int step = 0; step < steps; step++) {
        int bx = cx, by = cy;
        for (const auto& side : Sides) {
            if (FlowKnown(cx + side[0], cy + side[1]) && FlowDistance[cx + side[0]][cy + side[1]] < FlowDistance[bx][by]) {
                bx = cx + side[0];
                by = cy + side[1];
            }
        }
        cx = bx;
        cy = by;
    }
    tx = cx * GridCell + 5.0f;
    ty = cy * GridCell + 5.0f;
    return true;
}

// The shelter with the narrowest doors, the nearer of equals; the flow then leads to it.
static void ChooseShelter(const Actor& player) {
    ChosenShelter = -1;
    float best = 1e9f;
    for (int i = 0; i < ShelterCount; i++) {
        const Shelter& s = Shelters[i];
        float score = s.exitCells * Param("EXITW", 100.0f) + Length(s.x - player.x, s.y - player.y) * 0.05f;
        if (getenv("SHELTERDEBUG")) fprintf(stderr, "shelter %.0f %.0f exits %d cells %d\n", s.x, s.y, s.exitCells, s.cells);
        if (score < best) {
            best = score;
            ChosenShelter = i;
        }
    }
    if (ChosenShelter >= 0) MakeFlow(Shelters[ChosenShelter].x, Shelters[ChosenShelter].y);
}

// ---- Seeing and moving ----

static void GatherZombies(const Actor& player) {
    SeenCount = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                if (a->isPlayer || a->health <= 0 || SeenCount == MaxSeen) continue;
                if (Length(a->x - player.x, a->y - player.y) < 820) SeenZombies[SeenCount++] = {a->x, a->y, a->health};
            }
        }
    }
}

// The zombies a run along the heading would meet within LaneLength: those in a lane that
// widens ahead, since they walk towards the player while it comes; nearer ones count more.
static float LaneCrowd(const Actor& player, float heading) {
    float hx = std::cos(heading), hy = std::sin(heading);
    float crowd = 0;
    float closing = ZombieSpeed / TopSpeed;
    for (int i = 0; i < SeenCount; i++) {
        float rx = SeenZombies[i].x - player.x, ry = SeenZombies[i].y - player.y;
        float along = rx * hx + ry * hy;
        if (along < -20 || along > LaneLength) continue;
        float side = std::fabs(rx * hy - ry * hx);
        if (side < LaneWidth + closing * (along > 0 ? along : 0)) crowd += 1.0f + (LaneLength - along) / LaneLength;
    }
    return crowd;
}

// What stops a run along the heading: terrain within LaneLength and the map's edge.
static float RunBlockCost(const Actor& player, float heading) {
    float hx = std::cos(heading), hy = std::sin(heading);
    float cost = 0;
    for (float t = 25; t <= LaneLength; t += 25) {
        if (IsTerrainBlocked(player.x + hx * t, player.y + hy * t, 20)) {
            cost += 30.0f * (LaneLength - t) / LaneLength;
            break;
        }
    }
    float x = player.x + hx * 400, y = player.y + hy * 400;
    float margin = std::fmin(std::fmin(x, y), std::fmin(MapWidth * 50.0f - x, MapHeight * 50.0f - y));
    if (margin < EdgeKeepOff) cost += (EdgeKeepOff - margin) * 0.05f;
    return cost;
}

// Turning back runs into the trail of zombies that follow, and dithering lets the crowd close in.
static float CourseScore(const Actor& player, float heading) {
    float turn = 0;
    if (Length(player.vx, player.vy) > 1) turn = 1 - std::cos(AngleBetween(heading, std::atan2(player.vy, player.vx)));
    return LaneCrowd(player, heading) + RunBlockCost(player, heading) + TurnWeight * turn;
}

// Keeps the course unless another heading is clearly better.
static void ChooseRunCourse(const Actor& player) {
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

// The key direction (-1..1 each) whose thrust turns the velocity most towards the wanted one.
static void SteerKeys(float vx, float vy, float wantX, float wantY, float s, int& kx, int& ky) {
    float needX = wantX - vx * (1 - 0.1f * s), needY = wantY - vy * (1 - 0.1f * s);
    kx = 0;
    ky = 0;
    if (Length(needX, needY) < 0.05f) return;
    static const int Keys[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int octant = ((int)std::lround(std::atan2(needY, needX) / 0.7853982f) + 8) % 8;
    kx = Keys[octant][0];
    ky = Keys[octant][1];
}

static void SetKey(int sym, bool down) { KeyState[sym] = down ? Held : Up; }

static void PressKeys(int kx, int ky) {
    SetKey(SDLK_d, kx > 0);
    SetKey(SDLK_a, kx < 0);
    SetKey(SDLK_s, ky > 0);
    SetKey(SDLK_w, ky < 0);
}

// The player's positions every RollStep frames while the bot steers at top speed along a
// heading, moved as the player step moves it; a position the terrain blocks ends the roll.
static void RollPlayer(const Actor& player, float heading, Path& path) {
    float s = StepScale();
    float wantX = std::cos(heading) * TopSpeed, wantY = std::sin(heading) * TopSpeed;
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
        if (nearest < SafeDistance) cost += (SafeDistance - nearest) / SafeDistance * DodgeWeight / (1.0f + when * 0.1f);
    }
    cost += CourseWeight * (1 - std::cos(AngleBetween(heading, Course)));
    cost += 0.5f * (1 - std::cos(AngleBetween(heading, LastHeading)));
    return cost;
}

// Steers at top speed along the cheapest of a fan of headings around the course.
static void RunAlongCourse(const Actor& player, Path& chosen) {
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
    int kx, ky;
    SteerKeys(player.vx, player.vy, std::cos(bestHeading) * TopSpeed, std::sin(bestHeading) * TopSpeed, StepScale(),
              kx, ky);
    PressKeys(kx, ky);
}

// How fast to go on along a direction, from 0 to 1: a zombie standing in the way has to be
// shot down first, so the bot waits for that unless something closes in from elsewhere.
static float Advance(const Actor& player, float hx, float hy) {
    float blocked = 1e9f;
    for (int i = 0; i < SeenCount; i++) {
        float rx = SeenZombies[i].x - player.x, ry = SeenZombies[i].y - player.y;
        float along = rx * hx + ry * hy, side = std::fabs(rx * hy - ry * hx);
        if (along > 0 && side < Param("ADVW", 36.0f)) blocked = std::fmin(blocked, along);
        else if (Length(rx, ry) < Param("ADVNEAR", 80.0f)) return 1;
    }
    float a = (blocked - Param("ADV0", 80.0f)) / Param("ADVR", 150.0f);
    return a < 0 ? 0 : (a > 1 ? 1 : a);
}

// Walks down the flow to the shelter, slowing to a stop on the spot.
static void WalkToShelter(const Actor& player) {
    const Shelter& shelter = Shelters[ChosenShelter];
    float tx, ty;
    if (!FlowTarget(player.x, player.y, 6, tx, ty)) return;
    // Cut the corners of the grid's staircase: head for the farthest point down the flow that
    // a body reaches in a straight line.
    for (int steps = 60; steps > 6; steps -= 6) {
        float fx, fy;
        if (FlowTarget(player.x, player.y, steps, fx, fy) && StraightWalk(player.x, player.y, fx, fy)) {
            tx = fx;
            ty = fy;
            break;
        }
    }
    float left = Length(shelter.x - player.x, shelter.y - player.y);
    float dx = tx - player.x, dy = ty - player.y;
    float d = Length(dx, dy);
    float speed = left * 0.1f < TopSpeed ? left * 0.1f : TopSpeed;
    if (BotMode == Travel && d > 1) speed *= Advance(player, dx / d, dy / d);
    int kx, ky;
    SteerKeys(player.vx, player.vy, d > 1 ? dx / d * speed : 0, d > 1 ? dy / d * speed : 0, StepScale(), kx, ky);
    PressKeys(kx, ky);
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

// Which zombie to shoot: one about to touch the player, then (when on the move) the one the
// chosen path meets first, then the nearest in the lane of the course, then the nearest of all;
// only zombies in the line of fire.
static const Seen* ChooseTarget(const Actor& player, const Path* path, bool lane) {
    const Seen* best = nullptr;
    float bestScore = 1e9f;
    float hx = std::cos(Course), hy = std::sin(Course);
    for (int i = 0; i < SeenCount; i++) {
        const Seen& z = SeenZombies[i];
        float rx = z.x - player.x, ry = z.y - player.y;
        float d = Length(rx, ry);
        if (d > ShotRange) continue;
        float score = 3000 + d;
        float along = rx * hx + ry * hy, side = std::fabs(rx * hy - ry * hx);
        if (d < 60) score = d;
        else if (path) {
            float nearest;
            int when;
            ClosestApproach(z, *path, nearest, when);
            if (nearest < SafeDistance * 1.5f) score = 100 + when * 20.0f + z.health * 0.1f;
        }
        if (score > 2000 && lane && along > 0 && side < LaneWidth + 0.16f * along) score = 2000 + d;
        if (score < bestScore && InLineOfFire(player, z.x, z.y)) {
            best = &z;
            bestScore = score;
        }
    }
    return best;
}

// Points at the target as it will stand when the next frame's shot leaves: the shot of the
// next frame faces the aim point this frame's pointer gives.
static void AimAt(const Actor& player, const Seen& target) {
    float s = StepScale();
    float px = player.x + player.vx * s * 2, py = player.y + player.vy * s * 2;
    float tx = target.x, ty = target.y;
    float dx = px - tx, dy = py - ty;
    float d = Length(dx, dy);
    if (d > 1) {
        tx += dx / d * 2 * ZombieSpeed * s;
        ty += dy / d * 2 * ZombieSpeed * s;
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
    SurveyGrid();
    FindShelters();
    if (getenv("GRIDDUMP")) {
        int x0, y0, x1, y1;
        sscanf(getenv("GRIDDUMP"), "%d,%d,%d,%d", &x0, &y0, &x1, &y1);
        for (int y = y0 / 10; y < y1 / 10; y++) {
            for (int x = x0 / 10; x < x1 / 10; x++) {
                char c = CellWall[x][y] ? '#' : (!CellFree[x][y] ? '+' : (CellOutside[x][y] ? '.' : 'i'));
                if (c == 'i' && IsExit(x, y)) c = 'E';
                fputc(c, stderr);
            }
            fputc('\n', stderr);
        }
    }
    BotMode = Travel;
    ChosenShelter = -1;
    HasCourse = false;
    FramesToRethink = 0;
    LastHeading = 0;
    IdleFrames = 0;
}

static void Decide(const Actor& player, Path& path, bool& running) {
    if (ChosenShelter < 0 && BotMode != Run) ChooseShelter(player);
    if (ChosenShelter < 0) BotMode = Run;
    running = false;
    if (BotMode == Travel) {
        const Shelter& shelter = Shelters[ChosenShelter];
        if (Length(shelter.x - player.x, shelter.y - player.y) < 15) BotMode = Hold;
        WalkToShelter(player);
        float tx, ty;
        if (FlowTarget(player.x, player.y, 30, tx, ty)) Course = std::atan2(ty - player.y, tx - player.x);
        return;
    }
    if (BotMode == Hold) {
        WalkToShelter(player);
        if (IdleFrames > IdleFramesBeforeSortie) BotMode = Run;
        return;
    }
    running = true;
    ChooseRunCourse(player);
    RunAlongCourse(player, path);
}

void BotStep() {
    if (!PlayerActor) return;
    const Actor& player = *PlayerActor;
    GatherZombies(player);
    Path path;
    bool running;
    Decide(player, path, running);
    const Seen* target = ChooseTarget(player, running ? &path : nullptr, BotMode != Hold);
    if (target) AimAt(player, *target);
    MouseButtonState[1] = target ? Held : Up;
    IdleFrames = target ? 0 : IdleFrames + 1;
}
