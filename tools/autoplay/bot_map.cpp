#include "bot_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "sim/collision.h"
#include "world/terrain.h"
#include "world/tile_map.h"

enum { GridCell = 10, GridSize = 500 };

static const float BodyRadius = 13.0f;     // the player's 12 with a pixel to spare
static const float WideRadius = 17.0f;     // a body this wide passes no door
static const int WallReach = 25;           // cells: how far a wall counts as enclosing a cell
static const int MaxShelterCells = 2500;   // bigger enclosed places are not buildings
static const int CrowdReach = 4;           // cells round a zombie that a route avoids
static const int CrowdPenalty = 8;         // per cell nearer the zombie, against 10 per step

Shelter Shelters[MaxShelters];
int ShelterCount;

static bool CellFree[GridSize][GridSize];     // a body fits
static bool CellWide[GridSize][GridSize];     // a body too wide for any door fits
static bool CellWall[GridSize][GridSize];
static bool CellOutside[GridSize][GridSize];  // reached from open ground without a door
static bool CellGrown[GridSize][GridSize];
static bool CellInside[GridSize][GridSize];   // already given to a shelter
static int RouteDistance[GridSize][GridSize];
static Uint8 CrowdCost[GridSize][GridSize];
static short Openness[GridSize][GridSize];
static int GridQueue[GridSize * GridSize];

static const int Sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

static bool OnGrid(int x, int y) { return x >= 0 && y >= 0 && x < GridSize && y < GridSize; }

static float CellCentre(int cell) { return cell * GridCell + GridCell / 2.0f; }

// Every cell a wall rectangle touches.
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

// How many of the eight directions from the cell meet a wall within WallReach.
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

// A two-pass distance transform: how far each cell is from terrain and from the map's edge.
static void MeasureOpenness() {
    const int side = GridCell, diagonal = GridCell * 14 / 10;
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) {
            bool inMap = x * GridCell < MapWidth * 50 && y * GridCell < MapHeight * 50;
            Openness[x][y] = CellFree[x][y] && inMap ? 30000 : 0;
        }
    }
    auto relax = [](int x, int y, int nx, int ny, int step) {
        if (!OnGrid(nx, ny)) {
            if (Openness[x][y] > step) Openness[x][y] = (short)step;
        } else if (Openness[nx][ny] + step < Openness[x][y]) {
            Openness[x][y] = (short)(Openness[nx][ny] + step);
        }
    };
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) {
            relax(x, y, x - 1, y, side);
            relax(x, y, x, y - 1, side);
            relax(x, y, x - 1, y - 1, diagonal);
            relax(x, y, x + 1, y - 1, diagonal);
        }
    }
    for (int y = GridSize - 1; y >= 0; y--) {
        for (int x = GridSize - 1; x >= 0; x--) {
            relax(x, y, x + 1, y, side);
            relax(x, y, x, y + 1, side);
            relax(x, y, x + 1, y + 1, diagonal);
            relax(x, y, x - 1, y + 1, diagonal);
        }
    }
}

float OpennessAt(float x, float y) {
    int cx = (int)(x / GridCell), cy = (int)(y / GridCell);
    return OnGrid(cx, cy) && x >= 0 && y >= 0 ? Openness[cx][cy] : 0;
}

// An inside cell next to the outside: part of a door.
static bool IsExit(int x, int y) {
    for (const auto& side : Sides) {
        int nx = x + side[0], ny = y + side[1];
        if (OnGrid(nx, ny) && CellOutside[nx][ny]) return true;
    }
    return false;
}

bool WallBetween(float x0, float y0, float x1, float y1) {
    float d = Length(x1 - x0, y1 - y0);
    for (float t = 0; t < d; t += 5) {
        if (IsInsideWall(x0 + (x1 - x0) * t / d, y0 + (y1 - y0) * t / d)) return true;
    }
    return false;
}

bool StraightWalk(float x0, float y0, float x1, float y1, bool avoidCrowd) {
    float d = Length(x1 - x0, y1 - y0);
    for (float t = 0; t < d; t += 8) {
        float x = x0 + (x1 - x0) * t / d, y = y0 + (y1 - y0) * t / d;
        int cx = (int)(x / GridCell), cy = (int)(y / GridCell);
        if (avoidCrowd && t > 40 && OnGrid(cx, cy) && CrowdCost[cx][cy] > 0) return false;
        if (IsTerrainBlocked(x, y, BodyRadius)) return false;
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
        float px = CellCentre(x), py = CellCentre(y);
        if (IsTerrainBlocked(px, py, 40)) continue;
        float nearestExit = 1e9f;
        bool seesExit = false;
        for (int j = first; j < last; j++) {
            int ex = GridQueue[j] / GridSize, ey = GridQueue[j] % GridSize;
            if (!IsExit(ex, ey)) continue;
            float ox = CellCentre(ex), oy = CellCentre(ey);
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

// Every enclosed place of building size with a door is a shelter.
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

// Dijkstra over the free cells from the goal: 10 a step, more near zombies.
void MakeRoute(float goalX, float goalY) {
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) RouteDistance[x][y] = -1;
    }
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<std::pair<int, int>>> open;
    int sx = (int)(goalX / GridCell), sy = (int)(goalY / GridCell);
    if (!OnGrid(sx, sy)) return;
    RouteDistance[sx][sy] = 0;
    open.push({0, sx * GridSize + sy});
    while (!open.empty()) {
        auto [distance, cell] = open.top();
        open.pop();
        int x = cell / GridSize, y = cell % GridSize;
        if (distance > RouteDistance[x][y]) continue;
        for (const auto& side : Sides) {
            int nx = x + side[0], ny = y + side[1];
            if (!OnGrid(nx, ny) || !CellFree[nx][ny]) continue;
            int next = distance + 10 + CrowdCost[nx][ny];
            if (RouteDistance[nx][ny] >= 0 && RouteDistance[nx][ny] <= next) continue;
            RouteDistance[nx][ny] = next;
            open.push({next, nx * GridSize + ny});
        }
    }
}

// The nearer a cell to a zombie, the more a step into it costs.
void MarkCrowd(const Seen* zombies, int count) {
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) CrowdCost[x][y] = 0;
    }
    for (int i = 0; i < count; i++) {
        int zx = (int)(zombies[i].x / GridCell), zy = (int)(zombies[i].y / GridCell);
        for (int dy = -CrowdReach; dy <= CrowdReach; dy++) {
            for (int dx = -CrowdReach; dx <= CrowdReach; dx++) {
                int cost = (CrowdReach + 1 - std::max(std::abs(dx), std::abs(dy))) * CrowdPenalty;
                if (OnGrid(zx + dx, zy + dy)) CrowdCost[zx + dx][zy + dy] = (Uint8)std::min(250, CrowdCost[zx + dx][zy + dy] + cost);
            }
        }
    }
}

static bool RouteKnown(int x, int y) { return OnGrid(x, y) && RouteDistance[x][y] >= 0; }

// The route's cell for (x, y): a body pressed against terrain may stand in a cell the route does
// not know, so then the best known cell around it.
static bool NearestRouteCell(float x, float y, int& cx, int& cy) {
    int px = (int)(x / GridCell), py = (int)(y / GridCell);
    cx = -1;
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
            if (!RouteKnown(px + dx, py + dy)) continue;
            if (cx < 0 || RouteDistance[px + dx][py + dy] < RouteDistance[cx][cy]) {
                cx = px + dx;
                cy = py + dy;
            }
        }
    }
    if (RouteKnown(px, py)) {
        cx = px;
        cy = py;
    }
    return cx >= 0;
}

bool RouteTarget(float x, float y, int steps, float& tx, float& ty) {
    int cx, cy;
    if (!NearestRouteCell(x, y, cx, cy)) return false;
    for (int step = 0; step < steps; step++) {
        int bx = cx, by = cy;
        for (const auto& side : Sides) {
            if (RouteKnown(cx + side[0], cy + side[1]) && RouteDistance[cx + side[0]][cy + side[1]] < RouteDistance[bx][by]) {
                bx = cx + side[0];
                by = cy + side[1];
            }
        }
        cx = bx;
        cy = by;
    }
    tx = CellCentre(cx);
    ty = CellCentre(cy);
    return true;
}

void SurveyMap() {
    MarkWalls();
    for (int y = 0; y < GridSize; y++) {
        for (int x = 0; x < GridSize; x++) {
            CellFree[x][y] = !IsTerrainBlocked(CellCentre(x), CellCentre(y), BodyRadius);
            CellWide[x][y] = !IsTerrainBlocked(CellCentre(x), CellCentre(y), WideRadius);
            CellGrown[x][y] = false;
            CellInside[x][y] = false;
        }
    }
    MarkOutside();
    MeasureOpenness();
    FindShelters();
}
