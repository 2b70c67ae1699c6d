#include "editor/tiling.h"

#include <cstdlib>
#include <cstring>

#include "editor/tile_facts.h"

// The water corners of the grid being tiled, [x][y].
static bool Corners[GridCorners][GridCorners];
// Corners this action keeps dry: a shape with water in two opposite corners is settled by
// drying it when one of its land corners is one of these, by flooding it otherwise.
static bool KeptDry[GridCorners][GridCorners];
// Cells this action changed, and those it laid itself (their walls are what was laid).
static bool Changed[GridCells][GridCells];
static bool Laid[GridCells][GridCells];
// The way the bridge being laid runs over a cell, NoBridge off its line.
static uint8_t BridgeWish[GridCells][GridCells];
// Cells waiting to be tiled again, and whether each is waiting.
static int Queue[GridCells * GridCells * 4];
static int QueueHead, QueueTail;
static bool Queued[GridCells][GridCells];

static bool InGrid(int x, int y) { return x >= 0 && y >= 0 && x < GridCells && y < GridCells; }

static void Enqueue(int x, int y) {
    if (!InGrid(x, y) || Queued[x][y]) return;
    Queued[x][y] = true;
    Queue[QueueTail++ % (GridCells * GridCells * 4)] = x * GridCells + y;
}

static void EnqueueRound(int cx, int cy) {
    for (int dy = -1; dy <= 0; dy++)
        for (int dx = -1; dx <= 0; dx++) Enqueue(cx + dx, cy + dy);
}

static void SetCorner(int cx, int cy, bool water) {
    if (Corners[cx][cy] == water) return;
    Corners[cx][cy] = water;
    EnqueueRound(cx, cy);
}

static void SetTile(TileGrid& grid, int x, int y, int t) {
    if (grid.tile[x][y] == t) return;
    grid.tile[x][y] = (uint8_t)t;
    Changed[x][y] = true;
}

// The corners as the tiles say: a corner is water when any cell round it has water there.
static void ReadCorners(const TileGrid& grid) {
    memset(Corners, 0, sizeof Corners);
    for (int x = 0; x < GridCells; x++) {
        for (int y = 0; y < GridCells; y++) {
            int bits = TileWaterCorners(grid.tile[x][y]);
            Corners[x][y] |= (bits & CornerNW) != 0;
            Corners[x + 1][y] |= (bits & CornerNE) != 0;
            Corners[x][y + 1] |= (bits & CornerSW) != 0;
            Corners[x + 1][y + 1] |= (bits & CornerSE) != 0;
        }
    }
}

static void BeginAction(const TileGrid& grid) {
    ReadCorners(grid);
    memset(KeptDry, 0, sizeof KeptDry);
    memset(Changed, 0, sizeof Changed);
    memset(Laid, 0, sizeof Laid);
    memset(BridgeWish, 0, sizeof BridgeWish);
    memset(Queued, 0, sizeof Queued);
    QueueHead = QueueTail = 0;
}

static int CellCorners(int x, int y) {
    return (Corners[x][y] ? CornerNW : 0) | (Corners[x + 1][y] ? CornerNE : 0) |
           (Corners[x][y + 1] ? CornerSW : 0) | (Corners[x + 1][y + 1] ? CornerSE : 0);
}

static bool IsDiagonal(int bits) { return bits == (CornerNW | CornerSE) || bits == (CornerNE | CornerSW); }

// Water in two opposite corners has no tile: the cell is flooded, as the designer does,
// unless that would wet a corner this action keeps dry; then its water goes instead.
static void SettleDiagonal(int x, int y) {
    bool dry = KeptDry[x][y] || KeptDry[x + 1][y] || KeptDry[x][y + 1] || KeptDry[x + 1][y + 1];
    for (int cy = y; cy <= y + 1; cy++) {
        for (int cx = x; cx <= x + 1; cx++) {
            if (dry) KeptDry[cx][cy] = true;
            SetCorner(cx, cy, !dry);
        }
    }
}

// The tile a cell takes for its corners, keeping a bridge over it where one still fits.
static int WaterTileFor(int t, int bits, int run) {
    if (bits == 0) return TileWaterCorners(t) ? TileGrass : t;
    int bridge = run != NoBridge ? BridgeTileFor(run, bits) : -1;
    return bridge >= 0 ? bridge : WaterTileForCorners(bits);
}

static void RetileCell(TileGrid& grid, int x, int y) {
    int bits = CellCorners(x, y);
    if (IsDiagonal(bits)) {
        SettleDiagonal(x, y);
        return;
    }
    int t = grid.tile[x][y];
    int run = BridgeWish[x][y] != NoBridge ? BridgeWish[x][y] : TileBridgeRun(t);
    SetTile(grid, x, y, WaterTileFor(t, bits, run));
}

static void RunQueue(TileGrid& grid) {
    while (QueueHead != QueueTail) {
        int cell = Queue[QueueHead++ % (GridCells * GridCells * 4)];
        int x = cell / GridCells, y = cell % GridCells;
        Queued[x][y] = false;
        RetileCell(grid, x, y);
    }
}

// --- Buildings kept whole -------------------------------------------------------------------

static const int SideDx[4] = {0, 0, -1, 1}, SideDy[4] = {-1, 1, 0, 0};
static const int SideBits[4] = {SideN, SideS, SideW, SideE};
static const int FacingSide[4] = {SideS, SideN, SideE, SideW};

// Cells whose neighbours must be looked at for walls, and the stack of them.
static int WallStack[GridCells * GridCells * 2];

// The building cell (x, y) gets a wall on `side`, towards a cell that left the building; a
// cell that no tile can wall so (a strip one cell thin) falls to rubble and is passed on.
static bool WallUp(TileGrid& grid, int x, int y, int side) {
    int t = grid.tile[x][y];
    if (!TileInBuilding(t) || Laid[x][y]) return false;
    int sides = TileWallSides(t) | side;
    if (sides == TileWallSides(t)) return false;
    int walled = BuildingTileForSides(sides);
    SetTile(grid, x, y, walled >= 0 ? walled : TileRubble);
    return walled < 0;
}

static void CloseWalls(TileGrid& grid) {
    int top = 0;
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++)
            if (Changed[x][y]) WallStack[top++] = x * GridCells + y;
    while (top > 0) {
        int cell = WallStack[--top];
        int x = cell / GridCells, y = cell % GridCells;
        if (TileInBuilding(grid.tile[x][y])) continue;
        for (int k = 0; k < 4; k++) {
            int nx = x + SideDx[k], ny = y + SideDy[k];
            if (InGrid(nx, ny) && WallUp(grid, nx, ny, FacingSide[k])) WallStack[top++] = nx * GridCells + ny;
        }
    }
}

// --- Actions --------------------------------------------------------------------------------

void ClearCellPaint(CellPaint& paint) { memset(paint.tile, NoPaint, sizeof paint.tile); }

void ClearCornerPaint(CornerPaint& paint) { memset(paint.marked, 0, sizeof paint.marked); }

void FillGrid(TileGrid& grid, int tile) { memset(grid.tile, tile, sizeof grid.tile); }

static void KeepCellDry(int x, int y) {
    for (int cy = y; cy <= y + 1; cy++) {
        for (int cx = x; cx <= x + 1; cx++) {
            KeptDry[cx][cy] = true;
            SetCorner(cx, cy, false);
        }
    }
}

void PaintLand(TileGrid& grid, const CellPaint& paint) {
    BeginAction(grid);
    for (int x = 0; x < GridCells; x++) {
        for (int y = 0; y < GridCells; y++) {
            int t = paint.tile[x][y];
            if (t >= TileCount || TileWaterCorners(t)) continue;
            SetTile(grid, x, y, t);
            Laid[x][y] = true;
            KeepCellDry(x, y);
        }
    }
    RunQueue(grid);
    CloseWalls(grid);
}

void PaintWater(TileGrid& grid, const CornerPaint& paint, bool water) {
    BeginAction(grid);
    for (int cx = 0; cx < GridCorners; cx++) {
        for (int cy = 0; cy < GridCorners; cy++) {
            if (!paint.marked[cx][cy]) continue;
            if (!water) KeptDry[cx][cy] = true;
            SetCorner(cx, cy, water);
        }
    }
    RunQueue(grid);
    CloseWalls(grid);
}

void LayTiles(TileGrid& grid, const CellPaint& paint) {
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++)
            if (paint.tile[x][y] < TileCount) grid.tile[x][y] = paint.tile[x][y];
}

static void Order(int& a, int& b) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
}

// Stretches a span of cells to two at least, inside the grid.
static void AtLeastTwo(int& a, int& b) {
    if (b > a) return;
    if (b + 1 < GridCells) b++;
    else a--;
}

static void ClampCell(int& x, int& y) {
    x = x < 0 ? 0 : x >= GridCells ? GridCells - 1 : x;
    y = y < 0 ? 0 : y >= GridCells ? GridCells - 1 : y;
}

void PaintBuilding(TileGrid& grid, int x0, int y0, int x1, int y1) {
    ClampCell(x0, y0);
    ClampCell(x1, y1);
    Order(x0, x1);
    Order(y0, y1);
    AtLeastTwo(x0, x1);
    AtLeastTwo(y0, y1);
    static CellPaint paint;
    ClearCellPaint(paint);
    for (int x = x0; x <= x1; x++) {
        for (int y = y0; y <= y1; y++) {
            int sides = (y == y0 ? SideN : 0) | (y == y1 ? SideS : 0) | (x == x0 ? SideW : 0) | (x == x1 ? SideE : 0);
            paint.tile[x][y] = (uint8_t)BuildingTileForSides(sides);
        }
    }
    PaintLand(grid, paint);
}

bool ToggleDoorway(TileGrid& grid, int x, int y, int side) {
    if (!InGrid(x, y)) return false;
    int t = grid.tile[x][y], wall = WallTileForSides(side), door = DoorTileForSide(side);
    if (door < 0) return false;
    if (t == wall) grid.tile[x][y] = (uint8_t)door;
    else if (t == door) grid.tile[x][y] = (uint8_t)wall;
    else return false;
    return true;
}

// The cells of a straight run from (x0, y0) towards (x1, y1): along the row when it is
// wider than tall, along the column otherwise. Returns the count.
static int StraightRun(int x0, int y0, int x1, int y1, bool& alongRow, int* xs, int* ys) {
    ClampCell(x0, y0);
    ClampCell(x1, y1);
    alongRow = abs(x1 - x0) >= abs(y1 - y0);
    int from = alongRow ? x0 : y0, to = alongRow ? x1 : y1;
    Order(from, to);
    int count = 0;
    for (int k = from; k <= to; k++, count++) {
        xs[count] = alongRow ? k : x0;
        ys[count] = alongRow ? y0 : k;
    }
    return count;
}

static void SetInnerWall(TileGrid& grid, int x, int y, int side, bool add) {
    int t = grid.tile[x][y];
    if (!TileInBuilding(t)) return;
    int sides = add ? TileWallSides(t) | side : TileWallSides(t) & ~side;
    if (sides == TileWallSides(t)) return;
    int walled = BuildingTileForSides(sides);
    if (walled >= 0) grid.tile[x][y] = (uint8_t)walled;
}

void DrawInnerWall(TileGrid& grid, int x0, int y0, int x1, int y1, bool add) {
    int xs[GridCells], ys[GridCells];
    bool alongRow;
    int count = StraightRun(x0, y0, x1, y1, alongRow, xs, ys);
    for (int k = 0; k < count; k++) SetInnerWall(grid, xs[k], ys[k], alongRow ? SideN : SideW, add);
}

// Evens a bridge cell's water out along the deck: both corners on each bank end alike, so
// that the cell takes a deck over water or a bank end.
static bool EvenOutForBridge(int x, int y, int run) {
    int bits = CellCorners(x, y);
    if (bits == 0 || BridgeTileFor(run, bits) >= 0) return false;
    if (run == BridgeNorthSouth) {
        bool north = Corners[x][y] || Corners[x + 1][y], south = Corners[x][y + 1] || Corners[x + 1][y + 1];
        SetCorner(x, y, north), SetCorner(x + 1, y, north), SetCorner(x, y + 1, south), SetCorner(x + 1, y + 1, south);
    } else {
        bool west = Corners[x][y] || Corners[x][y + 1], east = Corners[x + 1][y] || Corners[x + 1][y + 1];
        SetCorner(x, y, west), SetCorner(x, y + 1, west), SetCorner(x + 1, y, east), SetCorner(x + 1, y + 1, east);
    }
    return true;
}

static int RunForCell(const TileGrid& grid, int x, int y) {
    int bits = TileWaterCorners(grid.tile[x][y]);
    bool eastWest = bits == (CornerNE | CornerSE) || bits == (CornerNW | CornerSW);
    return eastWest ? BridgeWestEast : BridgeNorthSouth;
}

void LayBridge(TileGrid& grid, int x0, int y0, int x1, int y1) {
    BeginAction(grid);
    int xs[GridCells], ys[GridCells];
    bool alongRow;
    int count = StraightRun(x0, y0, x1, y1, alongRow, xs, ys);
    int run = count == 1 ? RunForCell(grid, xs[0], ys[0]) : alongRow ? BridgeWestEast : BridgeNorthSouth;
    for (int k = 0; k < count; k++) {
        BridgeWish[xs[k]][ys[k]] = (uint8_t)run;
        Enqueue(xs[k], ys[k]);
    }
    // Flooding round the deck only adds water, so each pass leaves fewer cells uneven.
    for (bool uneven = true; uneven;) {
        uneven = false;
        for (int k = 0; k < count; k++) uneven |= EvenOutForBridge(xs[k], ys[k], run);
        RunQueue(grid);
    }
    CloseWalls(grid);
}

void RemoveBridge(TileGrid& grid, int x0, int y0, int x1, int y1) {
    int xs[GridCells], ys[GridCells];
    bool alongRow;
    int count = StraightRun(x0, y0, x1, y1, alongRow, xs, ys);
    for (int k = 0; k < count; k++) {
        int t = grid.tile[xs[k]][ys[k]];
        if (TileBridgeRun(t) != NoBridge) grid.tile[xs[k]][ys[k]] = (uint8_t)WaterTileForCorners(TileWaterCorners(t));
    }
}

void JoinRound(TileGrid& grid, int x0, int y0, int x1, int y1) {
    BeginAction(grid);
    for (int x = x0 - 1; x <= x1 + 1; x++) {
        for (int y = y0 - 1; y <= y1 + 1; y++) {
            bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            bool edge = x <= x0 || x >= x1 || y <= y0 || y >= y1;
            if (!InGrid(x, y) || !edge) continue;
            Changed[x][y] = true;
            Enqueue(x, y);
            if (inside && !TileWaterCorners(grid.tile[x][y])) KeepCellDry(x, y);
        }
    }
    RunQueue(grid);
    CloseWalls(grid);
}

bool ShoresJoin(const TileGrid& grid) {
    static int seen[GridCorners][GridCorners];
    memset(seen, 0, sizeof seen);  // bit 1: some cell has water there, bit 2: some has land
    for (int x = 0; x < GridCells; x++) {
        for (int y = 0; y < GridCells; y++) {
            int bits = TileWaterCorners(grid.tile[x][y]);
            seen[x][y] |= bits & CornerNW ? 1 : 2;
            seen[x + 1][y] |= bits & CornerNE ? 1 : 2;
            seen[x][y + 1] |= bits & CornerSW ? 1 : 2;
            seen[x + 1][y + 1] |= bits & CornerSE ? 1 : 2;
        }
    }
    for (int cx = 0; cx < GridCorners; cx++)
        for (int cy = 0; cy < GridCorners; cy++)
            if (seen[cx][cy] == 3) return false;
    return true;
}
