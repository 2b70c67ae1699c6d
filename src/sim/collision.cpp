#include "sim/collision.h"

#include <cmath>

#include "world/terrain.h"
#include "world/tile_map.h"

LineStepperState LineStepper;

// How a body stands against one rectangle.
enum Contact { Apart, CentreInside, Overlapping };

static bool IsPointInRect(const TerrainRect* r, float x, float y) {
    return r->x <= x && x <= r->x + r->w && r->y <= y && y <= r->y + r->h;
}

static float Limit(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}

static bool StopsBodies(const TerrainRect* r) { return r->layer == Water || r->layer == Wall; }

// Only water and walls stop bodies. For an overlap, (nx, ny) is the rectangle's point nearest
// to the centre and d its distance.
static Contact TouchRect(const TerrainRect* r, float x, float y, float radius, float& nx, float& ny, float& d) {
    if (!StopsBodies(r)) return Apart;
    bool near = r->x - radius < x && x < r->x + r->w + radius && r->y - radius < y && y < r->y + r->h + radius;
    if (!near) return Apart;
    if (IsPointInRect(r, x, y)) return CentreInside;
    nx = Limit(x, r->x, r->x + r->w);
    ny = Limit(y, r->y, r->y + r->h);
    d = sqrtf((x - nx) * (x - nx) + (y - ny) * (y - ny));
    return d != 0 && d < radius ? Overlapping : Apart;
}

// The cell of a coordinate, truncated towards zero; far-off and invalid values land just
// outside the grid so that they select no cell rather than overflow.
static int NeighbourCell(float v) {
    float cell = v / 50;
    if (!(cell > -2)) return -2;
    if (cell > 101) return 101;
    return (int)cell;
}

static int Max(int a, int b) { return a > b ? a : b; }
static int Min(int a, int b) { return a < b ? a : b; }

// The entries of a cell's bin that are water or wall, in bin order, noted during the standstill
// it was noted in. Ground rectangles never move or block a body, so a query that looks at these
// entries only, in the same order, gives what a look at every entry gives. The notes and counts
// are kept apart from the entries, small enough to stay in the cache.
static Uint32 BlockingNoted[100][100];
static Uint8 BlockingCount[100][100];
static Uint8 BlockingEntries[100][100][50];
static Uint32 Standstill = 0, LastStandstill = 0;  // 0: the terrain may change

void BeginTerrainStandstill() {
    if (++LastStandstill == 0) LastStandstill = 1;
    Standstill = LastStandstill;
}

void EndTerrainStandstill() { Standstill = 0; }

// How many of the cell's entries stop bodies, noting them first if this standstill has not.
static int CountBlocking(int cx, int cy) {
    if (BlockingNoted[cx][cy] == Standstill) return BlockingCount[cx][cy];
    int count = 0;
    for (int k = 0; k < TerrainBins.count[cx][cy] && k < 50; k++) {
        if (StopsBodies(TerrainBins.rects[cx][cy][k])) BlockingEntries[cx][cy][count++] = (Uint8)k;
    }
    BlockingNoted[cx][cy] = Standstill;
    BlockingCount[cx][cy] = (Uint8)count;
    return count;
}

// Whether no cell of the three by three around (column, row) holds water or wall, noted once per
// standstill: then no push can happen in a scan of those cells, whose bounds change only with a
// push. Most of the open map is like that.
static Uint32 OpenNoted[100][100];
static bool OpenAround[100][100];

static bool IsOpenAround(int column, int row) {
    if (OpenNoted[column][row] == Standstill) return OpenAround[column][row];
    bool open = true;
    for (int cy = Max(row - 1, 0); cy <= Min(row + 1, MapHeight - 1) && open; cy++) {
        for (int cx = Max(column - 1, 0); cx <= Min(column + 1, MapWidth - 1) && open; cx++) open = CountBlocking(cx, cy) == 0;
    }
    OpenNoted[column][row] = Standstill;
    OpenAround[column][row] = open;
    return open;
}

// True when a rectangle pushed the point.
static bool PushOutOfCell(int cx, int cy, float& x, float& y, float radius) {
    int count = Standstill ? CountBlocking(cx, cy) : TerrainBins.count[cx][cy];
    if (count == 0) return false;
    TerrainRect* const* rects = TerrainBins.rects[cx][cy];
    const Uint8* blocking = Standstill ? BlockingEntries[cx][cy] : nullptr;
    bool pushed = false;
    for (int i = 0; i < count; i++) {
        int k = blocking ? blocking[i] : i;
        float nx, ny, d;
        if (TouchRect(rects[k], x, y, radius, nx, ny, d) != Overlapping) continue;
        float qx = (x - nx) / d;
        float qy = (y - ny) / d;
        x = nx + radius * qx;
        y = ny + radius * qy;
        pushed = true;
    }
    return pushed;
}

void PushOutOfTerrain(float& x, float& y, float radius) {
    float px = x, py = y;
    int column = NeighbourCell(px), row = NeighbourCell(py);
    bool inGrid = column >= 0 && column < MapWidth && row >= 0 && row < MapHeight;
    // With nothing around that could push, the scan of the rows is passed over whole.
    bool open = Standstill && inGrid && IsOpenAround(column, row);
    int lastRow = open ? -1 : Min(row + 1, MapHeight - 1);
    // A push moves the point while the scan runs, so every bound but the first row follows it;
    // they are worked out again after each push only, as the same point gives the same bounds.
    for (int cy = Max(row - 1, 0); cy <= lastRow; cy++) {
        int lastColumn = Min(column + 1, MapWidth - 1);
        for (int cx = Max(column - 1, 0); cx <= lastColumn; cx++) {
            if (!PushOutOfCell(cx, cy, px, py, radius)) continue;
            column = NeighbourCell(px);
            row = NeighbourCell(py);
            lastColumn = Min(column + 1, MapWidth - 1);
            lastRow = Min(row + 1, MapHeight - 1);
        }
    }
    x = px;
    y = py;
    float right = MapWidth * 50 - radius, bottom = MapHeight * 50 - radius;
    if (x < radius) x = radius;
    if (x > right) x = right;
    if (y < radius) y = radius;
    if (y > bottom) y = bottom;
}

bool IsRectBlocking(const TerrainRect* rect, float x, float y, float radius) {
    float nx, ny, d;
    return TouchRect(rect, x, y, radius, nx, ny, d) != Apart;
}

static bool IsCellBlocking(int cx, int cy, float x, float y, float radius) {
    for (int k = 0; k < TerrainBins.count[cx][cy]; k++) {
        if (IsRectBlocking(TerrainBins.rects[cx][cy][k], x, y, radius)) return true;
    }
    return false;
}

bool IsTerrainBlocked(float x, float y, float radius) {
    int kx = NeighbourCell(x), ky = NeighbourCell(y);
    for (int cy = Max(ky - 1, 0); cy <= Min(ky + 1, MapHeight - 1); cy++) {
        for (int cx = Max(kx - 1, 0); cx <= Min(kx + 1, MapWidth - 1); cx++) {
            if (IsCellBlocking(cx, cy, x, y, radius)) return true;
        }
    }
    return false;
}

bool IsInsideWall(float x, float y) {
    float fx = floorf(x / 50.0f), fy = floorf(y / 50.0f);
    if (!(fx >= 0 && fx < MapWidth && fy >= 0 && fy < MapHeight)) return false;
    int cx = (int)fx, cy = (int)fy;
    for (int k = 0; k < TerrainBins.count[cx][cy]; k++) {
        const TerrainRect* r = TerrainBins.rects[cx][cy][k];
        if (r->layer == Wall && IsPointInRect(r, x, y)) return true;
    }
    return false;
}

// One axis of the line: the step towards the end and the distance to it.
static Sint8 AxisStep(int from, int to, int& distance) {
    distance = to > from ? to - from : from - to;
    return to > from ? 1 : -1;
}

void StartLine(int x0, int y0, int x1, int y1) {
    int dx, dy;
    LineStepper.stepX = AxisStep(x0, x1, dx);
    LineStepper.stepY = AxisStep(y0, y1, dy);
    LineStepper.twiceDx = 2 * dx;
    LineStepper.twiceDy = 2 * dy;
    LineStepper.error = LineStepper.twiceDx >= LineStepper.twiceDy ? LineStepper.twiceDy - dx : LineStepper.twiceDx - dy;
}

// One step along the main axis (main, mainEnd) with the side axis following the error; the tie
// goes to the side step only when the main step is positive, so both directions walk the same
// points.
static bool StepAxes(int& main, int& side, int mainEnd, Sint8 mainStep, Sint8 sideStep, int twiceMain, int twiceSide) {
    if (main == mainEnd) return false;
    int& error = LineStepper.error;
    if (error > 0 || (error == 0 && mainStep == 1)) {
        side += sideStep;
        error -= twiceMain;
    }
    main += mainStep;
    error += twiceSide;
    return true;
}

bool StepLine(int& x, int& y, int x1, int y1) {
    const LineStepperState& s = LineStepper;
    if (s.twiceDx >= s.twiceDy) return StepAxes(x, y, x1, s.stepX, s.stepY, s.twiceDx, s.twiceDy);
    return StepAxes(y, x, y1, s.stepY, s.stepX, s.twiceDy, s.twiceDx);
}
