#include "tiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "maps/noise.h"
#include "palette.h"

// Walls are this thick; a doorway leaves this much of its wall at either end.
static const int WallThickness = 10;
// A bridge deck spans these columns (or rows) of its tile: 32 pixels, room for a body.
static const int DeckFirst = 9, DeckLast = 40;

// --- Shapes -------------------------------------------------------------------------------

// A gentle bend of a shore line that vanishes at both ends (s = 0 and 1), so shores of
// neighbouring tiles always meet at the middle of the shared side.
static float ShoreWobble(int t, float s) {
    float phase = HashUnit(t, 0, 41) * 6.2831853f;
    return 3.5f * sinf(3.1415927f * s) * sinf(7.8539816f * s + phase);
}

// How far pixel (x, y) lies inside the water of tile t; positive means water. Shores that run
// west-east change height only every 5 columns, and shores that run north-south change
// place only every 5 rows, so that each shore costs few rectangles.
static float WaterDepth(int t, int x, int y) {
    int corners = TileKinds[t].water;
    float px = x + 0.5f, py = y + 0.5f;
    float columnGroup = (x / 5) * 5 + 2.5f, rowBand = (y / 5) * 5 + 2.5f;
    switch (corners) {
    case 0: return -1;
    case CornersAll: return 1;
    case CornerSW | CornerSE: return py - 25 - ShoreWobble(t, (x / 5) / 9.0f);
    case CornerNW | CornerNE: return 25 - py - ShoreWobble(t, (x / 5) / 9.0f);
    case CornerNE | CornerSE: return px - 25 - ShoreWobble(t, (y / 5) / 9.0f);
    case CornerNW | CornerSW: return 25 - px - ShoreWobble(t, (y / 5) / 9.0f);
    default: break;
    }
    // One corner differs from the other three: the shore is a quarter circle around it.
    int odd = corners;
    bool oddIsWater = corners == CornerNW || corners == CornerNE || corners == CornerSW || corners == CornerSE;
    if (!oddIsWater) odd = CornersAll & ~corners;
    float ox = (odd == CornerNE || odd == CornerSE) ? 50 : 0;
    float oy = (odd == CornerSW || odd == CornerSE) ? 50 : 0;
    bool runsAcross = fabsf(py - oy) > fabsf(px - ox);
    float dx = fabsf((runsAcross ? columnGroup : px) - ox), dy = fabsf((runsAcross ? py : rowBand) - oy);
    float r = sqrtf(dx * dx + dy * dy);
    float edge = 25 + ShoreWobble(t, atan2f(dy, dx) / 1.5707964f);
    return oddIsWater ? edge - r : r - edge;
}

static void ShapeWater(int t, TileShape& shape) {
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++)
            if (WaterDepth(t, x, y) > 0) shape.kind[y][x] = KindWater;
}

// The deck runs the whole length of its tile, over the water and onto the bank, so that a
// road in the next cell leads straight onto it.
static void ShapeDeck(int t, TileShape& shape) {
    int run = TileKinds[t].bridge;
    if (run == NoBridge) return;
    for (int a = 0; a < 50; a++) {
        for (int b = DeckFirst; b <= DeckLast; b++) {
            int x = run == BridgeNorthSouth ? b : a, y = run == BridgeNorthSouth ? a : b;
            shape.kind[y][x] = KindGround;
            shape.deck[y][x] = 1;
        }
    }
}

static void SetKindBox(TileShape& shape, int x0, int y0, int x1, int y1, int kind) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) shape.kind[y][x] = (uint8_t)kind;
}

static void ShapeWalls(int t, TileShape& shape) {
    const TileKind& d = TileKinds[t];
    const int far = 50 - WallThickness;
    if (d.walls & SideN) SetKindBox(shape, 0, 0, 49, WallThickness - 1, KindWall);
    if (d.walls & SideS) SetKindBox(shape, 0, far, 49, 49, KindWall);
    if (d.walls & SideW) SetKindBox(shape, 0, 0, WallThickness - 1, 49, KindWall);
    if (d.walls & SideE) SetKindBox(shape, far, 0, 49, 49, KindWall);
    // A doorway keeps a stub of wall at each end and leaves 30 pixels open.
    const int open0 = WallThickness, open1 = far - 1;
    if (d.door == SideN) SetKindBox(shape, open0, 0, open1, WallThickness - 1, KindGround);
    if (d.door == SideS) SetKindBox(shape, open0, far, open1, 49, KindGround);
    if (d.door == SideW) SetKindBox(shape, 0, open0, WallThickness - 1, open1, KindGround);
    if (d.door == SideE) SetKindBox(shape, far, open0, 49, open1, KindGround);
}

// A wall stub broken off towards the east, lower where it crumbled.
static void ShapeRuinStub(TileShape& shape, bool across) {
    struct Box { int x0, y0, x1, y1; } boxes[] = {{0, 20, 31, 29}, {32, 22, 35, 29}, {36, 25, 38, 29}, {42, 32, 46, 37}};
    for (const Box& b : boxes) {
        if (across) SetKindBox(shape, b.x0, b.y0, b.x1, b.y1, KindWall);
        else SetKindBox(shape, b.y0, b.x0, b.y1, b.x1, KindWall);
    }
}

static void ShapeFeature(int t, TileShape& shape) {
    switch (TileKinds[t].feature) {
    case FeatureRuinH: ShapeRuinStub(shape, true); break;
    case FeatureRuinV: ShapeRuinStub(shape, false); break;
    case FeatureRuinCorner:
        SetKindBox(shape, 20, 20, 49, 29, KindWall);
        SetKindBox(shape, 20, 30, 29, 49, KindWall);
        break;
    case FeatureRuinBlocks:
        SetKindBox(shape, 6, 7, 17, 16, KindWall);
        SetKindBox(shape, 29, 26, 40, 35, KindWall);
        SetKindBox(shape, 9, 37, 15, 42, KindWall);
        break;
    case FeaturePillar: SetKindBox(shape, 18, 18, 31, 31, KindWall); break;
    case FeatureBarrier: SetKindBox(shape, 6, 21, 43, 28, KindWall); break;
    default: break;
    }
}

void BuildTileShape(int t, TileShape& shape) {
    memset(&shape, 0, sizeof shape);
    ShapeWater(t, shape);
    ShapeDeck(t, shape);
    ShapeWalls(t, shape);
    ShapeFeature(t, shape);
}

// --- Painting -----------------------------------------------------------------------------

// Distance (in pixels, 8-connected chamfer) from every pixel to the nearest pixel for which
// the test holds; 99 when there is none in the tile.
static void DistanceMap(const TileShape& shape, bool (*test)(const TileShape&, int, int), float out[50][50]) {
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++) out[y][x] = test(shape, x, y) ? 0 : 99;
    for (int pass = 0; pass < 2; pass++) {
        int step = pass == 0 ? 1 : -1;
        for (int i = 0; i < 50; i++) {
            int y = pass == 0 ? i : 49 - i;
            for (int j = 0; j < 50; j++) {
                int x = pass == 0 ? j : 49 - j;
                const int nx[4] = {x - step, x - step, x, x + step};
                const int ny[4] = {y, y - step, y - step, y - step};
                for (int k = 0; k < 4; k++) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] > 49 || ny[k] > 49) continue;
                    float d = out[ny[k]][nx[k]] + (k == 0 || k == 2 ? 1.0f : 1.4142f);
                    if (d < out[y][x]) out[y][x] = d;
                }
            }
        }
    }
}

static bool IsWater(const TileShape& s, int x, int y) { return s.kind[y][x] == KindWater; }
static bool IsDry(const TileShape& s, int x, int y) { return s.kind[y][x] != KindWater; }
static bool IsWall(const TileShape& s, int x, int y) { return s.kind[y][x] == KindWall; }

// Offset from a to b on a ring of 50, in -25..25.
static float Wrap50(float d) { return d - 50 * floorf(d / 50 + 0.5f); }

// Small stones strewn on a 5-pixel lattice that repeats every 50 pixels; returns the stone's
// shade at (x, y), or -1 where there is no stone.
static float StoneAt(int x, int y, float density, float size, int seed) {
    int gx = x / 5, gy = y / 5;
    for (int j = gy - 1; j <= gy + 1; j++) {
        for (int i = gx - 1; i <= gx + 1; i++) {
            int ci = (i + 10) % 10, cj = (j + 10) % 10;
            if (HashUnit(ci, cj, seed) >= density) continue;
            float sx = ci * 5 + HashUnit(ci, cj, seed + 1) * 5, sy = cj * 5 + HashUnit(ci, cj, seed + 2) * 5;
            float r = 0.8f + size * HashUnit(ci, cj, seed + 3);
            float dx = Wrap50(x + 0.5f - sx), dy = Wrap50(y + 0.5f - sy);
            if (dx * dx + dy * dy <= r * r) return 0.55f + 0.45f * HashUnit(ci, cj, seed + 4) - 0.25f * (dx + dy) / r;
        }
    }
    return -1;
}

static Colour GrassColour(int x, int y) {
    float v = 0.5f * PeriodicNoise(x, y, 25, 50, 11) + 0.3f * PeriodicNoise(x, y, 10, 50, 12) +
              0.2f * PeriodicNoise(x, y, 5, 50, 13);
    Colour c = MixColour(GrassDark, GrassLight, 0.15f + 0.75f * v);
    if (HashUnit(x, y, 14) < 0.05f || HashUnit(x, y + 1, 14) < 0.05f) return MixColour(c, GrassBlade, 0.6f);
    if (HashUnit(x, y + 2, 14) < 0.05f) return MixColour(c, GrassTip, 0.5f);
    return AddColour(c, (int)(HashUnit(x, y, 15) * 8) - 4);
}

static Colour FlowerColour(int x, int y) {
    Colour c = GrassColour(x, y);
    int gx = x / 10, gy = y / 10;
    if (HashUnit(gx, gy, 21) > 0.45f) return c;
    int fx = gx * 10 + 2 + (int)(HashUnit(gx, gy, 22) * 6), fy = gy * 10 + 2 + (int)(HashUnit(gx, gy, 23) * 6);
    static const Colour petals[3] = {{232, 228, 210}, {196, 150, 200}, {236, 200, 96}};
    Colour petal = petals[Hash3(gx, gy, 24) % 3];
    int dx = x - fx, dy = y - fy;
    if (dx == 0 && dy == 0) return {226, 176, 60};
    if (abs(dx) + abs(dy) == 1) return petal;
    if (dx == 1 && dy == 1) return MixColour(c, GrassBlade, 0.5f);
    return c;
}

// Clumps of taller grass that thin out towards the tile's sides, so the tile sits among
// plain grass without a visible edge.
static Colour TuftColour(int x, int y) {
    Colour c = GrassColour(x, y);
    float clump = 0.6f * PeriodicNoise(x, y, 10, 50, 31) + 0.4f * PeriodicNoise(x, y, 5, 50, 33);
    float window = sinf(3.1415927f * (x + 0.5f) / 50) * sinf(3.1415927f * (y + 0.5f) / 50);
    float odds = 0.25f * window * (clump > 0.45f ? (clump - 0.45f) / 0.55f : 0);
    if (HashUnit(x, y, 32) < odds || HashUnit(x, y + 1, 32) < odds) return MixColour(c, GrassBlade, 0.7f);
    if (HashUnit(x, y + 2, 32) < odds) return MixColour(c, GrassTip, 0.6f);
    return c;
}

static Colour DirtColour(int x, int y) {
    float v = 0.6f * PeriodicNoise(x, y, 10, 50, 41) + 0.4f * PeriodicNoise(x, y, 5, 50, 42);
    Colour c = MixColour(DirtDark, DirtLight, 0.2f + 0.6f * v);
    float stone = StoneAt(x, y, 0.18f, 0.9f, 43);
    if (stone >= 0) return MixColour(StoneDark, Stone, stone);
    return AddColour(c, (int)(HashUnit(x, y, 44) * 10) - 5);
}

// Floorboards five pixels wide, each with one butt joint somewhere along the tile.
static Colour FloorColour(int x, int y) {
    int board = y / 5, v = y % 5;
    int joint = (int)(HashUnit(board, 0, 53) * 50);
    int piece = x < joint ? 0 : 1;
    Colour base = MixColour(PlankDark, PlankLight, 0.4f + 0.3f * HashUnit(board, piece, 51));
    if (v == 4 || x == joint) return MixColour(base, PlankSeam, 0.6f);
    float grain = 0.05f * sinf(6.2831853f * (3 * x / 50.0f) + board * 1.7f + v * 0.8f);
    Colour c = ScaleColour(base, 1 + grain);
    if (v == 0) c = AddColour(c, 7);
    return AddColour(c, (int)(HashUnit(x, y, 52) * 6) - 3);
}

// Floorboards with some boards gone and chips of plaster strewn over them.
static Colour DebrisColour(int x, int y) {
    int board = y / 5;
    int joint = (int)(HashUnit(board, 0, 53) * 50);
    int piece = x < joint ? 0 : 1;
    if (HashUnit(board, piece, 63) < 0.22f) {
        Colour hole = ScaleColour(DirtDark, 0.6f + 0.15f * PeriodicNoise(x, y, 5, 50, 64));
        return (y % 5 == 0) ? ScaleColour(hole, 0.7f) : hole;
    }
    Colour c = FloorColour(x, y);
    float chip = StoneAt(x, y, 0.2f, 0.6f, 62);
    if (chip >= 0) return MixColour(StoneDark, Plaster, chip);
    return c;
}

static Colour RubbleColour(int x, int y) {
    float v = 0.6f * PeriodicNoise(x, y, 10, 50, 71) + 0.4f * PeriodicNoise(x, y, 5, 50, 72);
    Colour c = MixColour(RubbleDark, RubbleLight, 0.15f + 0.6f * v);
    float stone = StoneAt(x, y, 0.4f, 1.6f, 73);
    if (stone >= 0) return MixColour(RubbleDark, Stone, 0.2f + 0.7f * stone);
    return AddColour(c, (int)(HashUnit(x, y, 74) * 12) - 6);
}

static Colour GroundColour(int style, int x, int y) {
    switch (style) {
    case StyleFlowers: return FlowerColour(x, y);
    case StyleTufts: return TuftColour(x, y);
    case StyleDirt: return DirtColour(x, y);
    case StyleFloor: return FloorColour(x, y);
    case StyleDebris: return DebrisColour(x, y);
    case StyleRubble: return RubbleColour(x, y);
    default: return GrassColour(x, y);
    }
}

// Deep water in the middle, lighter shallows and a line of foam along the bank.
static Colour WaterColour(int x, int y, float toLand) {
    float depth = toLand > 12 ? 1 : toLand / 12;
    Colour c = MixColour(WaterShallow, WaterDeep, depth);
    float swell = PeriodicNoise(x, y, 10, 50, 81) * 0.6f + PeriodicNoise(x, y, 5, 50, 82) * 0.4f;
    c = ScaleColour(c, 0.92f + 0.16f * swell);
    int streak = (x + 50 - (int)(HashUnit(y / 2, 0, 83) * 50)) % 50;
    if (y % 7 == 3 && streak < 3 && swell > 0.6f) c = MixColour(c, WaterGlint, 0.22f);
    if (toLand <= 1.0f) return MixColour(c, Foam, 0.5f);
    if (toLand <= 2.0f) return MixColour(c, Foam, 0.18f);
    return c;
}

// Planks laid across the deck, with a dark beam along each edge.
static Colour DeckColour(int t, int x, int y) {
    bool northSouth = TileKinds[t].bridge == BridgeNorthSouth;
    int across = (northSouth ? x : y) - DeckFirst, along = northSouth ? y : x;
    int plank = along / 5, v = along % 5;
    if (across <= 1 || across >= DeckLast - DeckFirst - 1) {
        Colour beam = (across == 1 || across == DeckLast - DeckFirst - 1) ? ScaleColour(DeckDark, 1.25f) : DeckDark;
        return (along % 10 == 0) ? ScaleColour(beam, 0.7f) : beam;
    }
    Colour c = MixColour(DeckDark, DeckLight, 0.55f + 0.35f * HashUnit(plank, t, 91));
    if (v == 4) return MixColour(c, DeckDark, 0.7f);
    if ((across == 3 || across == DeckLast - DeckFirst - 3) && v == 2) return ScaleColour(DeckDark, 0.8f);
    if (v == 0) c = AddColour(c, 8);
    return AddColour(c, (int)(HashUnit(x, y, 92) * 8) - 4);
}

// Whether a water pixel lies in the deck's shadow (light falls from the upper left).
static bool InDeckShadow(const TileShape& s, int x, int y) {
    for (int k = 1; k <= 3; k++) {
        if (x - k >= 0 && s.deck[y][x - k]) return true;
        if (y - k >= 0 && s.deck[y - k][x] && k <= 2) return true;
    }
    return false;
}

void PaintTile(int t, const TileShape& shape, Picture& p, int ox, int oy) {
    static float toWater[50][50], toLand[50][50], toWall[50][50];
    DistanceMap(shape, IsWater, toWater);
    DistanceMap(shape, IsDry, toLand);
    DistanceMap(shape, IsWall, toWall);
    const TileKind& d = TileKinds[t];
    for (int y = 0; y < 50; y++) {
        for (int x = 0; x < 50; x++) {
            Colour c = GroundColour(d.style, x, y);
            int kind = shape.kind[y][x];
            if (kind == KindWater) {
                c = WaterColour(x, y, toLand[y][x]);
                if (InDeckShadow(shape, x, y)) c = ScaleColour(c, 0.72f);
            } else if (shape.deck[y][x]) {
                c = DeckColour(t, x, y);
            } else if (kind == KindWall) {
                // Under a wall: broken plaster and dust, seen once a shot cuts the wall open.
                c = MixColour(ScaleColour(c, 0.8f), Plaster, HashUnit(x, y, 95) < 0.2f ? 0.45f : 0.12f);
            } else {
                float w = toWater[y][x];
                if (w <= 4) c = MixColour(c, Bank, 0.75f * (5 - w) / 5);
                if (w <= 1.5f) c = ScaleColour(c, 0.8f);
                float wall = toWall[y][x];
                if (wall <= 4) c = ScaleColour(c, 1 - 0.1f * (5 - wall) / 4);
            }
            SetPixel(p, ox + x, oy + y, c, 255);
        }
    }
}

bool WriteTileAtlas(const std::string& mediaDir) {
    const int w = 209, h = 573;
    Picture atlas = NewPicture(w, h, KeyCyan, 255);
    Picture masks[3] = {NewPicture(w, h, {0, 0, 0}, 255), NewPicture(w, h, {0, 0, 0}, 255),
                        NewPicture(w, h, {0, 0, 0}, 255)};
    static TileShape shape;
    for (int t = 0; t < TileCount; t++) {
        int ox = 1 + 52 * (t % 4), oy = 1 + 52 * (t / 4);
        BuildTileShape(t, shape);
        PaintTile(t, shape, atlas, ox, oy);
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 50; x++) SetPixel(masks[shape.kind[y][x]], ox + x, oy + y, {255, 255, 255}, 255);
    }
    std::string dir = mediaDir + "/Game/tiles";
    return SavePicture(atlas, dir, "groundtiles.png") && SavePicture(masks[KindGround], dir, "groundtilesground.png") &&
           SavePicture(masks[KindWater], dir, "groundtileswater.png") &&
           SavePicture(masks[KindWall], dir, "groundtileswall.png");
}
