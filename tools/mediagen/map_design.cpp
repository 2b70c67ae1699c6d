#include "map_design.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "noise.h"
#include "picture.h"
#include "tiles.h"

int MapTiles[100][100];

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
            float patch = PeriodicNoise(x, y, 5, 100, 102);
            float h = HashUnit(x, y, 101);
            int t = TileGrass;
            if (patch > 0.6f && h < 0.7f) t = TileGrassTufts;
            else if (patch < 0.42f && h < 0.22f) t = TileGrassFlowers;
            MapTiles[x][y] = t;
        }
    }
}

// --- Water ---------------------------------------------------------------------------------

// The river's northern water corner row at corner column cx; it is three corners wide.
static int RiverTop(int cx) { return (int)lroundf(36 - 0.12f * cx + 2.2f * sinf(cx / 8.0f)); }
static const int RiverWidth = 3;
// The stream that runs from the river south into the eastern lake, two corners wide.
static const int StreamColumn = 80;

static const Lake Lakes[] = {
    {22, 62, 10, 7},   // the western lake
    {80.5f, 53, 7, 5}, // the eastern lake, fed by the stream
    {42, 90, 4, 3},    // a pond in the south
    {91, 9, 4, 3.5f},  // a pond in the north-east
    {6, 25, 3, 2.5f},  // a pond by the river in the west
    {70, 91, 5, 3},    // a pond in the south-east
    {26, 24, 2.5f, 2}, // a pond north of the river
};

static void PaintWaterCorners() {
    for (int cx = 0; cx <= 100; cx++)
        for (int k = 0; k < RiverWidth; k++) WaterCorners[cx][RiverTop(cx) + k] = true;
    for (int cy = RiverTop(StreamColumn); cy <= 50; cy++) WaterCorners[StreamColumn][cy] = WaterCorners[StreamColumn + 1][cy] = true;
    for (const Lake& lake : Lakes) {
        for (int cy = 0; cy <= 100; cy++) {
            for (int cx = 0; cx <= 100; cx++) {
                float dx = (cx - lake.cx) / lake.rx, dy = (cy - lake.cy) / lake.ry;
                float ragged = 0.35f * (HashUnit(cx, cy, 111) - 0.5f);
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

// Lays a north-south bridge over the river in cell column x; the river must run straight there.
static bool BridgeRiver(int x) {
    for (int y = RiverTop(x) - 1; y < RiverTop(x) + RiverWidth; y++) {
        int t = MapTiles[x][y];
        if (t == TileWaterS) MapTiles[x][y] = TileBridgeVNorthEnd;
        else if (t == TileWater) MapTiles[x][y] = TileBridgeV;
        else if (t == TileWaterN) MapTiles[x][y] = TileBridgeVSouthEnd;
        else if (TileWaterCorners(t)) {
            fprintf(stderr, "mediagen: the river bends at column %d, row %d; no bridge fits there\n", x, y);
            return false;
        }
    }
    return true;
}

// The bridge column nearest to the wish where the river runs straight for four corners.
static int StraightRiverColumn(int wish) {
    for (int d = 0; d < 10; d++) {
        for (int x : {wish - d, wish + d}) {
            if (x < 1 || x > 97) continue;
            int top = RiverTop(x);
            if (RiverTop(x - 1) == top && RiverTop(x + 1) == top && RiverTop(x + 2) == top) return x;
        }
    }
    return wish;
}

static int BridgeColumns[5];

static bool PlaceBridges() {
    const int wishes[5] = {11, 30, 49, 66, 90};
    for (int i = 0; i < 5; i++) {
        BridgeColumns[i] = StraightRiverColumn(wishes[i]);
        if (!BridgeRiver(BridgeColumns[i])) return false;
    }
    // One west-east bridge over the stream.
    const int row = 40;
    if (MapTiles[StreamColumn - 1][row] != TileWaterE || MapTiles[StreamColumn][row] != TileWater ||
        MapTiles[StreamColumn + 1][row] != TileWaterW) {
        fprintf(stderr, "mediagen: the stream is not straight at row %d; no bridge fits there\n", row);
        return false;
    }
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
                fprintf(stderr, "mediagen: building cell (%d, %d) needs walls no tile has\n", x, y);
                return false;
            }
            MapTiles[x][y] = t;
        }
    }
    for (int i = 0; i < b.doorCount; i++) {
        const Door& d = b.doors[i];
        if (sides[d.x][d.y] != d.side) {
            fprintf(stderr, "mediagen: no doorway fits building cell (%d, %d)\n", d.x, d.y);
            return false;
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

static bool PlaceBuildings() {
    for (const Building& b : Buildings)
        if (!PlaceBuilding(b)) return false;
    for (const Point& p : Pillars) MapTiles[p.x][p.y] = TilePillar;
    // Some rooms have seen better days.
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (MapTiles[x][y] == TileFloor && HashUnit(x, y, 121) < 0.18f) MapTiles[x][y] = TileFloorDebris;
    return true;
}

// --- Ruins and barriers --------------------------------------------------------------------

// A ruined house: broken walls along its north and west sides, rubble and fallen blocks
// where its floor was, and rubble spilled around it.
static void PlaceRuin(int x0, int y0, int x1, int y1) {
    for (int y = y0 - 1; y <= y1 + 1; y++)
        for (int x = x0 - 1; x <= x1 + 1; x++)
            if (Inside(x, y) && IsField(MapTiles[x][y]) && HashUnit(x, y, 131) < 0.35f) MapTiles[x][y] = TileRubble;
    for (int y = y0 + 1; y <= y1; y++) {
        for (int x = x0 + 1; x <= x1; x++) {
            MapTiles[x][y] = HashUnit(x, y, 134) < 0.12f ? TileRuinBlocks : TileRubble;
        }
    }
    MapTiles[x0][y0] = TileRuinCorner;
    for (int x = x0 + 1; x <= x1; x++) MapTiles[x][y0] = HashUnit(x, y0, 132) < 0.75f ? TileRuinH : TileRubble;
    for (int y = y0 + 1; y <= y1; y++) MapTiles[x0][y] = HashUnit(x0, y, 133) < 0.75f ? TileRuinV : TileRubble;
}

static void PlaceRuins() {
    PlaceRuin(80, 75, 87, 81);
    PlaceRuin(88, 85, 94, 91);
    PlaceRuin(78, 88, 83, 93);
    PlaceRuin(9, 5, 16, 10);
    PlaceRuin(40, 44, 45, 48);
    PlaceRuin(4, 66, 8, 70);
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
            if (!nearStart && IsField(MapTiles[x][y]) && HashUnit(x, y, 141) < 0.012f) MapTiles[x][y] = TileBarrier;
        }
    }
}

bool DesignMap() {
    FillFields();
    PlaceWater();
    if (!PlaceBridges()) return false;
    LayRoads();
    if (!PlaceBuildings()) return false;
    PlaceRuins();
    PlaceBarriers();
    return true;
}

bool WriteMapFile(const std::string& mediaDir) {
    std::string path = mediaDir + "/Game/map.dat";
    MakeFolders(path);
    FILE* file = fopen(path.c_str(), "w");
    if (!file) return false;
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) fputc('A' + MapTiles[x][y], file);
        fputc('\n', file);
    }
    return fclose(file) == 0;
}
