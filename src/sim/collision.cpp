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

// Only water and walls stop bodies. For an overlap, (nx, ny) is the rectangle's point nearest
// to the centre and d its distance.
static Contact TouchRect(const TerrainRect* r, float x, float y, float radius, float& nx, float& ny, float& d) {
    if (r->layer != Water && r->layer != Wall) return Apart;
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

static void PushOutOfCell(int cx, int cy, float& x, float& y, float radius) {
    for (int k = 0; k < TerrainBins.count[cx][cy]; k++) {
        float nx, ny, d;
        if (TouchRect(TerrainBins.rects[cx][cy][k], x, y, radius, nx, ny, d) != Overlapping) continue;
        float qx = (x - nx) / d;
        float qy = (y - ny) / d;
        x = nx + radius * qx;
        y = ny + radius * qy;
    }
}

void PushOutOfTerrain(float& x, float& y, float radius) {
    // A push moves the point while the scan runs, so every bound but the first row follows it.
    for (int cy = Max(NeighbourCell(y) - 1, 0); cy <= Min(NeighbourCell(y) + 1, MapHeight - 1); cy++) {
        for (int cx = Max(NeighbourCell(x) - 1, 0); cx <= Min(NeighbourCell(x) + 1, MapWidth - 1); cx++) {
            PushOutOfCell(cx, cy, x, y, radius);
        }
    }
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
