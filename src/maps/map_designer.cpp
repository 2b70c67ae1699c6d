#include "maps/map_designer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maps/noise.h"
#include "maps/tile_kinds.h"

static int MapTiles[100][100];  // the map being laid out, by [column][row]

// What a seed changes. The shipped map's seed leaves every one at the layout it was drawn
// with; any other seed moves the river, the lakes, the stream, the buildings and the ruins
// and reshuffles the fields, and never lays water, walls or barriers near the player's start.
struct DesignChoices {
    bool shipped;
    int salt;  // added to every hash seed of the fields and of the strewn tiles
    float riverBase, riverSlope, riverSwing, riverPeriod, riverPhase;
    int streamColumn;
    float lakeShiftX[7], lakeShiftY[7], lakeScale[7];
    int buildingShiftX[13], buildingShiftY[13];
    int ruinShiftX[6], ruinShiftY[6];
    int bridgeShift[5];
};

static DesignChoices Design;
static char* Why;
static size_t WhySize;

// A number from low to high drawn from the seed for its k-th choice.
static float Choose(uint32_t seed, int k, float low, float high) {
    return low + (high - low) * HashUnit((int)seed, k, 9001);
}

static int ChooseWhole(uint32_t seed, int k, int low, int high) {
    int n = low + (int)(Choose(seed, k, 0, 1) * (float)(high - low + 1));
    return n > high ? high : n;
}

static void MakeChoices(uint32_t seed) {
    Design = DesignChoices();
    Design.shipped = seed == ShippedMapSeed;
    Design.riverBase = 36, Design.riverSlope = 0.12f, Design.riverSwing = 2.2f, Design.riverPeriod = 8.0f;
    Design.streamColumn = 80;
    for (float& scale : Design.lakeScale) scale = 1;
    if (Design.shipped) return;
    Design.salt = (int)(seed % 100000u) * 1000 + 1000;
    Design.riverBase = Choose(seed, 1, 30, 44);
    Design.riverSlope = Choose(seed, 2, -0.12f, 0.12f);
    Design.riverSwing = Choose(seed, 3, 1.0f, 2.6f);
    Design.riverPeriod = Choose(seed, 4, 7.0f, 12.0f);
    Design.riverPhase = Choose(seed, 5, 0, 6.2831853f);
    Design.streamColumn = ChooseWhole(seed, 6, 72, 88);
    for (int i = 0; i < 7; i++) {
        Design.lakeShiftX[i] = Choose(seed, 10 + i, -8, 8);
        Design.lakeShiftY[i] = Choose(seed, 20 + i, -6, 6);
        Design.lakeScale[i] = Choose(seed, 30 + i, 0.7f, 1.3f);
    }
    for (int i = 0; i < 13; i++) {
        Design.buildingShiftX[i] = ChooseWhole(seed, 40 + i, -3, 3);
        Design.buildingShiftY[i] = ChooseWhole(seed, 60 + i, -3, 3);
    }
    for (int i = 0; i < 6; i++) {
        Design.ruinShiftX[i] = ChooseWhole(seed, 80 + i, -4, 4);
        Design.ruinShiftY[i] = ChooseWhole(seed, 90 + i, -4, 4);
    }
    for (int i = 0; i < 5; i++) Design.bridgeShift[i] = ChooseWhole(seed, 100 + i, -5, 5);
}

// Says why the layout failed.
static bool Fail(const char* format, int a, int b) {
    if (Why && WhySize) snprintf(Why, WhySize, format, a, b);
    return false;
}

// Water is drawn on the 101 by 101 grid of cell corners; each cell then takes the water tile
// that matches its four corners, so shores always join.
static bool WaterCorners[101][101];  // [column][row]

struct Lake {
    float cx, cy, rx, ry;  // centre and radii, in corners
};

struct Door {
    int x, y, side;  // the cell and the side (SideBit) whose wall gets the doorway
};

// An inner wall along the west side of column `at` (vertical) or the north side of row `at`,
// over cells from..to.
struct Partition {
    bool vertical;
    int at, from, to;
};

struct Building {
    int x0, y0, x1, y1;  // cells, inclusive
    Partition partitions[8];
    int partitionCount;
    Door doors[10];
    int doorCount;
};

struct Point {
    int x, y;
};

// The player starts in cell (59, 77); the fields around it stay open.
static const Point StartCell = {59, 77};

static bool IsField(int t) { return t == TileGrass || t == TileGrassFlowers || t == TileGrassTufts; }

static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < 100 && y < 100; }

static void FillFields() {
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            float patch = PeriodicNoise(x, y, 5, 100, 102 + Design.salt);
            float h = HashUnit(x, y, 101 + Design.salt);
            int t = TileGrass;
            if (patch > 0.6f && h < 0.7f) t = TileGrassTufts;
            else if (patch < 0.42f && h < 0.22f) t = TileGrassFlowers;
            MapTiles[x][y] = t;
        }
    }
}

// --- Water ---------------------------------------------------------------------------------

// The river's northern water corner row at corner column cx; it is three corners wide.
static int RiverTop(int cx) {
    float swing = Design.riverSwing * sinf(cx / Design.riverPeriod + Design.riverPhase);
    return (int)lroundf(Design.riverBase - Design.riverSlope * cx + swing);
}
static const int RiverWidth = 3;
// The stream that runs from the river south into the eastern lake, two corners wide.
#define StreamColumn (Design.streamColumn)

static const Lake Lakes[] = {
    {22, 62, 10, 7},   // the western lake
    {80.5f, 53, 7, 5}, // the eastern lake, fed by the stream
    {42, 90, 4, 3},    // a pond in the south
    {91, 9, 4, 3.5f},  // a pond in the north-east
    {6, 25, 3, 2.5f},  // a pond by the river in the west
    {70, 91, 5, 3},    // a pond in the south-east
    {26, 24, 2.5f, 2}, // a pond north of the river
};

// Moves a lake until its shore stays a few cells from the player's start.
static void KeepAwayFromStart(Lake* lake) {
    const float sx = StartCell.x + 0.5f, sy = StartCell.y + 0.5f, margin = 4;
    for (int step = 0; step < 100; step++) {
        float dx = (sx - lake->cx) / (lake->rx + margin), dy = (sy - lake->cy) / (lake->ry + margin);
        if (dx * dx + dy * dy >= 1.44f) return;
        lake->cx += sx > lake->cx ? -1 : 1;
        lake->cy += sy > lake->cy ? -1 : 1;
    }
}

static void PaintWaterCorners() {
    memset(WaterCorners, 0, sizeof WaterCorners);
    for (int cx = 0; cx <= 100; cx++)
        for (int k = 0; k < RiverWidth; k++) WaterCorners[cx][RiverTop(cx) + k] = true;
    for (int cy = RiverTop(StreamColumn); cy <= 50; cy++) WaterCorners[StreamColumn][cy] = WaterCorners[StreamColumn + 1][cy] = true;
    for (int i = 0; i < 7; i++) {
        Lake lake = Lakes[i];
        if (!Design.shipped) {
            lake.cx += Design.lakeShiftX[i], lake.cy += Design.lakeShiftY[i];
            lake.rx *= Design.lakeScale[i], lake.ry *= Design.lakeScale[i];
            KeepAwayFromStart(&lake);
        }
        for (int cy = 0; cy <= 100; cy++) {
            for (int cx = 0; cx <= 100; cx++) {
                float dx = (cx - lake.cx) / lake.rx, dy = (cy - lake.cy) / lake.ry;
                float ragged = 0.35f * (HashUnit(cx, cy, 111 + Design.salt) - 0.5f);
                if (dx * dx + dy * dy + ragged < 1) WaterCorners[cx][cy] = true;
            }
        }
    }
}

static int CornerBits(int x, int y) {
    return (WaterCorners[x][y] ? CornerNW : 0) | (WaterCorners[x + 1][y] ? CornerNE : 0) |
           (WaterCorners[x][y + 1] ? CornerSW : 0) | (WaterCorners[x + 1][y + 1] ? CornerSE : 0);
}

// Two water corners facing each other across a cell have no tile: flood the cell instead.
static void FloodDiagonals() {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int y = 0; y < 100; y++) {
            for (int x = 0; x < 100; x++) {
                int bits = CornerBits(x, y);
                if (bits != (CornerNW | CornerSE) && bits != (CornerNE | CornerSW)) continue;
                WaterCorners[x][y] = WaterCorners[x + 1][y] = WaterCorners[x][y + 1] = WaterCorners[x + 1][y + 1] = true;
                changed = true;
            }
        }
    }
}

static void PlaceWater() {
    PaintWaterCorners();
    FloodDiagonals();
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (CornerBits(x, y)) MapTiles[x][y] = WaterTileForCorners(CornerBits(x, y));
}

// --- Bridges -------------------------------------------------------------------------------

// Whether the river crosses cell column x straight, so that a bridge's tiles fit it.
static bool RiverRunsStraight(int x) {
    for (int y = RiverTop(x) - 1; y < RiverTop(x) + RiverWidth; y++) {
        int t = MapTiles[x][y];
        if (t != TileWaterS && t != TileWater && t != TileWaterN && TileWaterCorners(t)) return false;
    }
    return true;
}

// Lays a north-south bridge over the river in cell column x.
static void BridgeRiver(int x) {
    for (int y = RiverTop(x) - 1; y < RiverTop(x) + RiverWidth; y++) {
        int t = MapTiles[x][y];
        if (t == TileWaterS) MapTiles[x][y] = TileBridgeVNorthEnd;
        else if (t == TileWater) MapTiles[x][y] = TileBridgeV;
        else if (t == TileWaterN) MapTiles[x][y] = TileBridgeVSouthEnd;
    }
}

// The bridge column nearest to the wish where the river runs straight for four corners;
// another seed's river may bend more, so it looks further.
static int StraightRiverColumn(int wish) {
    int reach = Design.shipped ? 10 : 30;
    for (int d = 0; d < reach; d++) {
        for (int x : {wish - d, wish + d}) {
            if (x < 1 || x > 97) continue;
            int top = RiverTop(x);
            if (RiverTop(x - 1) == top && RiverTop(x + 1) == top && RiverTop(x + 2) == top && RiverRunsStraight(x)) return x;
        }
    }
    return wish;
}

static int BridgeColumns[5];

// Whether the stream runs straight across a row, so that a west-east bridge fits it.
static bool StreamRunsStraight(int row) {
    return MapTiles[StreamColumn - 1][row] == TileWaterE && MapTiles[StreamColumn][row] == TileWater &&
           MapTiles[StreamColumn + 1][row] == TileWaterW;
}

// The stream's bridge: row 40 on the shipped map; elsewhere the first straight row below the
// river, none when there is no such row.
static int StreamBridgeRow() {
    if (Design.shipped) return 40;
    for (int row = RiverTop(StreamColumn) + RiverWidth + 1; row < 50; row++)
        if (StreamRunsStraight(row)) return row;
    return -1;
}

static bool PlaceBridges() {
    const int wishes[5] = {11, 30, 49, 66, 90};
    for (int i = 0; i < 5; i++) {
        BridgeColumns[i] = StraightRiverColumn(wishes[i] + Design.bridgeShift[i]);
        if (!RiverRunsStraight(BridgeColumns[i]))
            return Fail("the river bends at column %d near row %d; no bridge fits there", BridgeColumns[i],
                        RiverTop(BridgeColumns[i]));
        BridgeRiver(BridgeColumns[i]);
    }
    int row = StreamBridgeRow();
    if (row < 0) return true;
    if (!StreamRunsStraight(row)) return Fail("the stream is not straight at row %d (column %d); no bridge fits there", row, StreamColumn);
    MapTiles[StreamColumn - 1][row] = TileBridgeHWestEnd;
    MapTiles[StreamColumn][row] = TileBridgeH;
    MapTiles[StreamColumn + 1][row] = TileBridgeHEastEnd;
    return true;
}

// --- Roads ---------------------------------------------------------------------------------

// A dirt road along a path of straight west-east and north-south legs; it only covers fields.
static void LayRoad(const Point* points, int count) {
    for (int i = 0; i + 1 < count; i++) {
        Point a = points[i], b = points[i + 1];
        int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
        for (Point p = a;; p.x += dx, p.y += dy) {
            if (Inside(p.x, p.y) && IsField(MapTiles[p.x][p.y])) MapTiles[p.x][p.y] = TileDirt;
            if (p.x == b.x && p.y == b.y) break;
        }
    }
}

// The first row south (step 1) or north (step -1) of the river bridge in column x that is land.
static int BridgeEnd(int x, int step) {
    int y = RiverTop(x) + (step > 0 ? RiverWidth : -1);
    while (Inside(x, y) && TileWaterCorners(MapTiles[x][y])) y += step;
    return y;
}

static void LayRoads() {
    int b0 = BridgeColumns[0], b1 = BridgeColumns[1], b2 = BridgeColumns[2], b3 = BridgeColumns[3], b4 = BridgeColumns[4];
    // The town street and the lane from the start up to it.
    const Point street[] = {{36, 67}, {78, 67}};
    LayRoad(street, 2);
    const Point lane[] = {{StartCell.x, 74}, {StartCell.x, 67}};
    LayRoad(lane, 2);
    // North from the street over the middle bridge to the compound.
    const Point north[] = {{b2, 67}, {b2, BridgeEnd(b2, 1)}, {b2, BridgeEnd(b2, -1)}, {b2, 20}, {66, 20}, {66, 17}};
    LayRoad(north, 6);
    // West along the lake to the farms.
    const Point west[] = {{38, 67}, {38, 84}, {29, 84}};
    LayRoad(west, 3);
    // The warehouse road and the western bridge.
    const Point warehouse[] = {{10, 50}, {10, 53}, {36, 53}, {36, 67}};
    LayRoad(warehouse, 4);
    const Point westBridge[] = {{b0, 41}, {b0, BridgeEnd(b0, 1)}, {b0, BridgeEnd(b0, -1)}, {b0, 16}};
    LayRoad(westBridge, 4);
    const Point farBridge[] = {{b1, BridgeEnd(b1, 1)}, {b1, 53}};
    LayRoad(farBridge, 2);
    const Point cabin[] = {{b1, BridgeEnd(b1, -1)}, {b1, 15}, {34, 15}};
    LayRoad(cabin, 3);
    // East: from the street to the stream bridge, the eastern bridge and the ruins.
    const Point east[] = {{78, 67}, {78, 44}, {78, 40}, {StreamColumn + 2, 40}, {86, 40}, {86, 36}};
    LayRoad(east, 6);
    const Point eastBridge[] = {{b4, BridgeEnd(b4, 1)}, {b4, 36}, {86, 36}};
    LayRoad(eastBridge, 3);
    const Point compoundEast[] = {{b3, BridgeEnd(b3, -1)}, {b3, 17}};
    LayRoad(compoundEast, 2);
    const Point compoundEast2[] = {{b3, BridgeEnd(b3, 1)}, {b3, 40}, {78, 40}};
    LayRoad(compoundEast2, 3);
    const Point ruins[] = {{78, 67}, {84, 67}, {84, 73}};
    LayRoad(ruins, 3);
    const Point barn[] = {{84, 67}, {84, 58}, {87, 58}};
    LayRoad(barn, 3);
    const Point sheds[] = {{b3, 17}, {b3, 19}, {84, 19}, {84, 13}};
    LayRoad(sheds, 4);
    const Point houses[] = {{44, 67}, {44, 68}};
    LayRoad(houses, 2);
    const Point northHouse[] = {{b0, 16}, {24, 16}, {24, 10}};
    LayRoad(northHouse, 3);
}

// --- Buildings -----------------------------------------------------------------------------

static bool PlaceBuilding(const Building& b) {
    static int sides[100][100];
    for (int y = b.y0; y <= b.y1; y++) {
        for (int x = b.x0; x <= b.x1; x++) {
            int s = 0;
            if (y == b.y0) s |= SideN;
            if (y == b.y1) s |= SideS;
            if (x == b.x0) s |= SideW;
            if (x == b.x1) s |= SideE;
            sides[x][y] = s;
        }
    }
    for (int i = 0; i < b.partitionCount; i++) {
        const Partition& p = b.partitions[i];
        for (int k = p.from; k <= p.to; k++) {
            if (p.vertical) sides[p.at][k] |= SideW;
            else sides[k][p.at] |= SideN;
        }
    }
    for (int y = b.y0; y <= b.y1; y++) {
        for (int x = b.x0; x <= b.x1; x++) {
            int t = sides[x][y] ? WallTileForSides(sides[x][y]) : TileFloor;
            if (t < 0) {
                return Fail("building cell (%d, %d) needs walls no tile has", x, y);
            }
            MapTiles[x][y] = t;
        }
    }
    for (int i = 0; i < b.doorCount; i++) {
        const Door& d = b.doors[i];
        if (sides[d.x][d.y] != d.side) {
            return Fail("no doorway fits building cell (%d, %d)", d.x, d.y);
        }
        MapTiles[d.x][d.y] = DoorTileForSide(d.side);
    }
    return true;
}

static const Building Buildings[] = {
    // The compound: two rows of rooms on either side of a corridor.
    {56, 5, 76, 16,
     {{false, 10, 56, 76}, {false, 12, 56, 76}, {true, 61, 5, 9}, {true, 66, 5, 9}, {true, 71, 5, 9},
      {true, 60, 12, 16}, {true, 65, 12, 16}, {true, 70, 12, 16}},
     8,
     {{58, 10, SideN}, {63, 10, SideN}, {68, 10, SideN}, {74, 10, SideN}, {58, 12, SideN}, {62, 12, SideN},
      {67, 12, SideN}, {73, 12, SideN}, {56, 11, SideW}, {76, 11, SideE}},
     10},
    // The town: two houses and a hall.
    {49, 57, 55, 63, {{true, 53, 57, 63}, {false, 60, 49, 52}}, 2,
     {{51, 63, SideS}, {53, 59, SideW}, {53, 62, SideW}, {50, 60, SideN}}, 4},
    {58, 56, 62, 62, {{false, 60, 58, 62}}, 1, {{60, 60, SideN}, {59, 62, SideS}, {58, 58, SideW}}, 3},
    {65, 57, 72, 64, {}, 0, {{65, 61, SideW}, {72, 61, SideE}, {68, 64, SideS}}, 3},
    // The warehouse by the western bridge.
    {5, 42, 15, 49, {}, 0, {{10, 49, SideS}, {15, 45, SideE}, {8, 42, SideN}}, 3},
    // The cabin north of the river.
    {30, 8, 36, 13, {{true, 33, 8, 13}}, 1, {{34, 13, SideS}, {33, 10, SideW}, {30, 11, SideW}}, 3},
    // Two farmhouses in the south-west.
    {14, 80, 20, 86, {{true, 17, 80, 86}, {false, 83, 14, 16}}, 2,
     {{20, 83, SideE}, {17, 84, SideW}, {15, 83, SideN}, {18, 86, SideS}}, 4},
    {24, 86, 29, 91, {{false, 89, 24, 29}}, 1, {{29, 87, SideE}, {26, 89, SideN}, {27, 91, SideS}}, 3},
    // Houses south of the street.
    {43, 69, 48, 74, {{true, 46, 69, 74}}, 1, {{44, 69, SideN}, {46, 72, SideW}, {48, 73, SideE}}, 3},
    {67, 70, 72, 75, {{false, 73, 67, 72}}, 1, {{69, 70, SideN}, {70, 73, SideN}, {67, 74, SideW}}, 3},
    // The barn in the east and the sheds by the compound.
    {88, 55, 95, 62, {}, 0, {{88, 58, SideW}, {91, 55, SideN}}, 2},
    {80, 8, 85, 12, {{true, 83, 8, 12}}, 1, {{80, 10, SideW}, {83, 10, SideW}, {84, 12, SideS}}, 3},
    // A house north-west of the river.
    {22, 4, 27, 9, {{false, 7, 22, 27}}, 1, {{24, 9, SideS}, {25, 7, SideN}, {22, 5, SideW}}, 3},
};

static const Point Pillars[] = {{67, 59}, {70, 59}, {67, 62}, {70, 62}, {8, 45}, {12, 45},
                                {8, 47}, {12, 47}, {90, 58}, {93, 58}, {90, 60}, {93, 60}};

static bool Within(const Building& b, Point p, int margin) {
    return p.x >= b.x0 - margin && p.x <= b.x1 + margin && p.y >= b.y0 - margin && p.y <= b.y1 + margin;
}

// The building moved by (dx, dy), with its rooms and doors; unmoved when that would take it
// off the map or near the player's start.
static Building Shifted(const Building& b, int dx, int dy) {
    Building moved = b;
    moved.x0 += dx, moved.x1 += dx, moved.y0 += dy, moved.y1 += dy;
    if (moved.x0 < 1 || moved.y0 < 1 || moved.x1 > 98 || moved.y1 > 98 || Within(moved, StartCell, 3)) return b;
    for (int i = 0; i < moved.partitionCount; i++) {
        Partition& p = moved.partitions[i];
        p.at += p.vertical ? dx : dy;
        p.from += p.vertical ? dy : dx;
        p.to += p.vertical ? dy : dx;
    }
    for (int i = 0; i < moved.doorCount; i++) moved.doors[i].x += dx, moved.doors[i].y += dy;
    return moved;
}

static bool PlaceBuildings() {
    const int count = (int)(sizeof Buildings / sizeof Buildings[0]);
    for (int i = 0; i < count; i++) {
        Building b = Shifted(Buildings[i], Design.buildingShiftX[i], Design.buildingShiftY[i]);
        if (!PlaceBuilding(b)) return false;
        for (const Point& p : Pillars)
            if (Within(Buildings[i], p, 0)) MapTiles[p.x + b.x0 - Buildings[i].x0][p.y + b.y0 - Buildings[i].y0] = TilePillar;
    }
    // Some rooms have seen better days.
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (MapTiles[x][y] == TileFloor && HashUnit(x, y, 121 + Design.salt) < 0.18f) MapTiles[x][y] = TileFloorDebris;
    return true;
}

// --- Ruins and barriers --------------------------------------------------------------------

// A ruined house: broken walls along its north and west sides, rubble and fallen blocks
// where its floor was, and rubble spilled around it.
static void PlaceRuin(int x0, int y0, int x1, int y1) {
    for (int y = y0 - 1; y <= y1 + 1; y++)
        for (int x = x0 - 1; x <= x1 + 1; x++)
            if (Inside(x, y) && IsField(MapTiles[x][y]) && HashUnit(x, y, 131 + Design.salt) < 0.35f) MapTiles[x][y] = TileRubble;
    for (int y = y0 + 1; y <= y1; y++) {
        for (int x = x0 + 1; x <= x1; x++) {
            MapTiles[x][y] = HashUnit(x, y, 134 + Design.salt) < 0.12f ? TileRuinBlocks : TileRubble;
        }
    }
    MapTiles[x0][y0] = TileRuinCorner;
    for (int x = x0 + 1; x <= x1; x++) MapTiles[x][y0] = HashUnit(x, y0, 132 + Design.salt) < 0.75f ? TileRuinH : TileRubble;
    for (int y = y0 + 1; y <= y1; y++) MapTiles[x0][y] = HashUnit(x0, y, 133 + Design.salt) < 0.75f ? TileRuinV : TileRubble;
}

static void PlaceRuins() {
    const int corners[6][4] = {{80, 75, 87, 81}, {88, 85, 94, 91}, {78, 88, 83, 93},
                               {9, 5, 16, 10},   {40, 44, 45, 48}, {4, 66, 8, 70}};
    for (int i = 0; i < 6; i++) {
        int dx = Design.ruinShiftX[i], dy = Design.ruinShiftY[i];
        const int* c = corners[i];
        bool nearStart = c[0] + dx - 4 <= StartCell.x && StartCell.x <= c[2] + dx + 4 && c[1] + dy - 4 <= StartCell.y &&
                         StartCell.y <= c[3] + dy + 4;
        if (c[0] + dx < 1 || c[1] + dy < 1 || c[2] + dx > 98 || c[3] + dy > 98 || nearStart) dx = dy = 0;
        PlaceRuin(c[0] + dx, c[1] + dy, c[2] + dx, c[3] + dy);
    }
}

// Concrete barriers: a checkpoint at each river bridge and a few strewn over the fields.
static void PlaceBarriers() {
    for (int x : BridgeColumns) {
        int y = BridgeEnd(x, 1) + 1;
        for (int dx : {-3, -2, 2, 3})
            if (Inside(x + dx, y) && IsField(MapTiles[x + dx][y])) MapTiles[x + dx][y] = TileBarrier;
    }
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            bool nearStart = abs(x - StartCell.x) <= 5 && abs(y - StartCell.y) <= 5;
            if (!nearStart && IsField(MapTiles[x][y]) && HashUnit(x, y, 141 + Design.salt) < 0.012f) MapTiles[x][y] = TileBarrier;
        }
    }
}

bool DesignMap(uint32_t seed, MapFile* map, char* why, size_t whySize) {
    Why = why, WhySize = whySize;
    MakeChoices(seed);
    FillFields();
    PlaceWater();
    bool laidOut = PlaceBridges();
    if (laidOut) LayRoads();
    laidOut = laidOut && PlaceBuildings();
    if (laidOut) PlaceRuins();
    if (laidOut) PlaceBarriers();
    ClearMapFile(map);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) SetMapTile(map, x, y, MapTiles[x][y]);
    if (!Design.shipped) {
        snprintf(map->name, sizeof map->name, "Designed %u", seed);
        snprintf(map->author, sizeof map->author, "the map designer");
        snprintf(map->description, sizeof map->description,
                 "Fields, a river with bridges, lakes, buildings and ruins, laid out from seed %u.", seed);
    }
    return laidOut;
}
