/*
 * Checks that the 900 by 900 ground canvas shows the right piece of the tile map as the camera
 * moves. The tests move the camera, refresh, and compare pixels with what the map and atlas, the
 * earlier canvas or a simpler drawing routine give. Colours tell a pixel's tile and place, and a
 * sentinel colour shows which pixels were left undrawn. The canvas and its origin carry over from
 * one refresh to the next, so a first move often sets up what the second one is tested against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "render/ground_canvas.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "test_support.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// Every atlas pixel tells its tile and its place in the tile: red 5 per tile index, green and
// blue 5 per pixel across and down. None of them is cyan, so every tile pixel is drawn.
static SDL_Surface* MakeAtlas() {
    // Tiles stand 4 across and 11 down in cells of 52, a 50 pixel tile with a border of 1 all
    // round, which makes 208 by 572. Red reaches 5 * 43 = 215 and green and blue 5 * 49 = 245, so
    // nothing overflows or meets the 255s of cyan and the sentinel.
    SDL_Surface* atlas = MakeScreenLikeSurface(208, 572);
    Uint32 cyan = SDL_MapRGB(atlas->format, 0, 255, 255);
    SDL_FillRect(atlas, nullptr, cyan);
    SDL_SetColorKey(atlas, SDL_SRCCOLORKEY, cyan);
    for (int t = 0; t < 44; t++) {
        int sx = 1 + 52 * (t % 4), sy = 1 + 52 * (t / 4);
        TileAtlasRects[t] = {(Sint16)sx, (Sint16)sy, 50, 50};
        for (int py = 0; py < 50; py++) {
            for (int px = 0; px < 50; px++) {
                PutPixel(atlas, sx + px, sy + py, SDL_MapRGB(atlas->format, 5 * t, 5 * px, 5 * py));
            }
        }
    }
    return atlas;
}

// The canvas pixel a world point inside the map should show.
static Uint32 TilePixel(int worldX, int worldY) {
    // World coordinates must not be negative: division rounds towards zero, so -1 / 50 would name
    // column 0. Where the canvas can reach past the map, InsideMap is asked first.
    int tile = TileMap[worldX / 50][worldY / 50];
    return SDL_MapRGB(GroundCanvas->format, 5 * tile, 5 * (worldX % 50), 5 * (worldY % 50));
}

static bool InsideMap(int worldX, int worldY) {
    return worldX >= 0 && worldY >= 0 && worldX < MapWidth * 50 && worldY < MapHeight * 50;
}

// The origin follows as the corner of the camera's cell less 450: 2988 lies in cell 59, so 59 * 50
// - 450 = 2500.
static void MoveCameraTo(float x, float y) {
    CameraX = x;
    CameraY = y;
    RefreshGroundCanvas();
}

// Counts the canvas pixels that differ from what the rule gives.
template <typename Rule>
static int CountWrongPixels(Rule expected) {
    int wrong = 0;
    for (int y = 0; y < GroundCanvas->h; y++) {
        for (int x = 0; x < GroundCanvas->w; x++) {
            if (GetPixel(GroundCanvas, x, y) != expected(x, y)) wrong++;
        }
    }
    return wrong;
}

class GroundCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        GroundCanvas = MakeScreenLikeSurface(900, 900);
        GroundTilesSurface = MakeAtlas();
        MapWidth = MapHeight = 100;
        for (int c = 0; c < 100; c++) {
            // Tile numbers step by 7 between columns and by 3 between rows, so neighbours differ
            // and a tile drawn one cell off shows up.
            for (int r = 0; r < 100; r++) TileMap[c][r] = (7 * c + 3 * r) % 44;
        }
        sentinel = SDL_MapRGB(GroundCanvas->format, 255, 0, 255);
    }
    Uint32 sentinel = 0;
};

TEST_F(GroundCanvasTest, FirstRefreshDrawsTheWholeAreaAroundThePlayerStart) {
    MoveCameraTo(2988, 3852);
    EXPECT_EQ(CanvasOriginX, 2500);
    EXPECT_EQ(CanvasOriginY, 3400);
    EXPECT_EQ(CountWrongPixels([](int x, int y) { return TilePixel(2500 + x, 3400 + y); }), 0);
}

TEST_F(GroundCanvasTest, MovingWithinTheCellDrawsNothing) {
    MoveCameraTo(2988, 3852);
    SDL_FillRect(GroundCanvas, nullptr, sentinel);
    // This is the left edge of cell 59 and just short of the bottom edge of cell 77, so the origin
    // must not change.
    MoveCameraTo(2950.0f, 3899.9f);
    EXPECT_EQ(CanvasOriginX, 2500);
    EXPECT_EQ(CanvasOriginY, 3400);
    EXPECT_EQ(CountWrongPixels([&](int, int) { return sentinel; }), 0);
}

TEST_F(GroundCanvasTest, StepFromColumn59To60DrawsOnlyColumn68) {
    MoveCameraTo(2988, 3852);
    SDL_FillRect(GroundCanvas, nullptr, sentinel);
    MoveCameraTo(3010, 3852);
    EXPECT_EQ(CanvasOriginX, 2550);
    EXPECT_EQ(CanvasOriginY, 3400);
    // The sentinel pixels move left by 50 with the scroll. The freed strip starts at canvas x 850,
    // which is world x 2550 + 850 = 3400, column 68.
    EXPECT_EQ(CountWrongPixels([&](int x, int y) { return x < 850 ? sentinel : TilePixel(2550 + x, 3400 + y); }), 0);
}

// The scroll must act as if the whole canvas were read before any pixel is written, whichever
// way the overlap runs and whatever the pixel size. Every pixel starts with a value of its own;
// with no atlas nothing is drawn after the scroll, so the strip that nothing moved into keeps
// its old values.
TEST_F(GroundCanvasTest, ScrollKeepsEveryPixelOnItsWorldPointInEveryDirection) {
    GroundTilesSurface = nullptr;
    struct Case {
        int dxCells, dyCells;
    } cases[] = {{1, 0},  {-1, 0}, {0, 1},   {0, -1},    {1, 1},  {1, -1}, {-1, 1},  {-1, -1},
                 {-3, 2}, {5, -7}, {17, 17}, {-17, -17}, {1, 17}, {18, 0}, {0, -20}, {-25, 30}};
    for (int bits : {16, 24, 32}) {
        GroundCanvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 900, 900, bits, 0, 0, 0, 0);
        // Shifting a 32 bit value by 32 is undefined, so that depth gets its mask directly. The
        // mask cuts each value to what a pixel can store, so that it reads back equal.
        Uint32 mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
        auto worldValue = [&](int worldX, int worldY) { return (Uint32)(worldX * 7919 + worldY * 104729) & mask; };
        for (const Case& c : cases) {
            MoveCameraTo(2525, 2525);
            int oldX = CanvasOriginX, oldY = CanvasOriginY;
            for (int y = 0; y < 900; y++) {
                for (int x = 0; x < 900; x++) PutPixel(GroundCanvas, x, y, worldValue(oldX + x, oldY + y));
            }
            MoveCameraTo(2525 + 50 * c.dxCells, 2525 + 50 * c.dyCells);
            ASSERT_EQ(CanvasOriginX, oldX + 50 * c.dxCells);
            ASSERT_EQ(CanvasOriginY, oldY + 50 * c.dyCells);
            // One cell to the right takes the origin from 2050 to 2100. Canvas x 850 then stands
            // for world x 2950, the first one past the old canvas, so it keeps its old value. From
            // 18 cells on nothing overlaps and the whole canvas stays as it was.
            int wrong = CountWrongPixels([&](int x, int y) {
                int worldX = CanvasOriginX + x, worldY = CanvasOriginY + y;
                bool wasOnCanvas = worldX >= oldX && worldX < oldX + 900 && worldY >= oldY && worldY < oldY + 900;
                return wasOnCanvas ? worldValue(worldX, worldY) : worldValue(oldX + x, oldY + y);
            });
            EXPECT_EQ(wrong, 0) << bits << " bits, scroll by " << c.dxCells << ", " << c.dyCells << " cells";
        }
        SDL_FreeSurface(GroundCanvas);
        GroundCanvas = nullptr;
    }
}

TEST_F(GroundCanvasTest, JumpOfACanvasWidthOrMoreRedrawsEverything) {
    struct Case {
        float dx, dy;
    } cases[] = {{900, 0}, {0, -900}, {-950, 1000}, {-900, -900}};
    for (const Case& c : cases) {
        MoveCameraTo(2988, 2988);
        SDL_FillRect(GroundCanvas, nullptr, sentinel);
        MoveCameraTo(2988 + c.dx, 2988 + c.dy);
        int ox = CanvasOriginX, oy = CanvasOriginY;
        EXPECT_EQ(CountWrongPixels([&](int x, int y) { return TilePixel(ox + x, oy + y); }), 0)
            << "jump by " << c.dx << ", " << c.dy;
    }
}

// A mark lives as long as its pixels stay on the canvas.
TEST_F(GroundCanvasTest, MarkSurvivesSmallMovesAndIsReplacedByTheTileOnceScrolledOut) {
    // The mark spans 400 to 409. Eight cells right bring it to 0 to 9 and nine push it off the
    // left edge; nine cells left bring it to 850 to 859 and ten push it off the right.
    struct Case {
        int cellsRight;
        bool markStays;
    } cases[] = {{1, true}, {8, true}, {9, false}, {-9, true}, {-10, false}};
    for (const Case& c : cases) {
        MoveCameraTo(2988, 3852);
        SDL_Rect mark = {400, 400, 10, 10};
        SDL_FillRect(GroundCanvas, &mark, sentinel);
        MoveCameraTo(2988 + 50 * c.cellsRight, 3852);
        MoveCameraTo(2988, 3852);
        for (int y = 400; y < 410; y++) {
            for (int x = 400; x < 410; x++) {
                Uint32 expected = c.markStays ? sentinel : TilePixel(2500 + x, 3400 + y);
                ASSERT_EQ(GetPixel(GroundCanvas, x, y), expected) << c.cellsRight << " cells at " << x << ", " << y;
            }
        }
    }
}

TEST_F(GroundCanvasTest, CanvasPixelsOutsideTheMapAreNeverDrawn) {
    struct Case {
        int oldOrigin;
        float camera;
        int expectedOrigin;
    } cases[] = {{3000, 100, -350}, {0, 4990, 4500}, {3000, -400, -850}};
    for (const Case& c : cases) {
        // Setting the old origin by hand makes each move longer than the canvas, so every map cell
        // in view is due for drawing. With the camera at -400 the origin is -850, and only cell 0,
        // 0 shows, in the last 50 pixels each way.
        CanvasOriginX = CanvasOriginY = c.oldOrigin;
        SDL_FillRect(GroundCanvas, nullptr, sentinel);
        MoveCameraTo(c.camera, c.camera);
        ASSERT_EQ(CanvasOriginX, c.expectedOrigin);
        int o = c.expectedOrigin;
        EXPECT_EQ(CountWrongPixels([&](int x, int y) {
                      return InsideMap(o + x, o + y) ? TilePixel(o + x, o + y) : sentinel;
                  }),
                  0)
            << "camera at " << c.camera;
    }
}

TEST_F(GroundCanvasTest, CellWithATileIndexOutsideTheAtlasIsLeftAlone) {
    // Valid tiles are 0 to 43, so these two lie just past either end and must not be looked up in
    // TileAtlasRects.
    TileMap[60][77] = 44;
    TileMap[61][77] = -1;
    SDL_FillRect(GroundCanvas, nullptr, sentinel);
    MoveCameraTo(2988, 3852);
    EXPECT_EQ(CountWrongPixels([&](int x, int y) {
                  int column = (2500 + x) / 50;
                  bool skipped = (3400 + y) / 50 == 77 && (column == 60 || column == 61);
                  return skipped ? sentinel : TilePixel(2500 + x, 3400 + y);
              }),
              0);
}

TEST_F(GroundCanvasTest, WithoutACanvasNothingHappens) {
    GroundCanvas = nullptr;
    MoveCameraTo(2988, 3852);
    EXPECT_EQ(CanvasOriginX, 0);
    EXPECT_EQ(CanvasOriginY, 0);
}

// The refresh written as the plain rule: scroll with SDL, then test every cell of the map
// and let SDL clip away the blits of the cells that miss the canvas.
static void RefreshByWalkingTheWholeMap(SDL_Surface* canvas, int& originX, int& originY) {
    float gx = floorf(CameraX / 50) * 50 - 450, gy = floorf(CameraY / 50) * 50 - 450;
    if (gx == originX && gy == originY) return;
    int newX = (int)gx, newY = (int)gy, dx = originX - newX, dy = originY - newY;
    SDL_Rect at = {(Sint16)dx, (Sint16)dy, 0, 0};
    SDL_UpperBlit(canvas, nullptr, canvas, &at);
    originX = newX;
    originY = newY;
    for (int r = 0; r < MapHeight; r++) {
        for (int c = 0; c < MapWidth; c++) {
            // newX + dx is the old origin. Moving from 2500 to 2550 gives dx = -50 and draws the
            // columns above (900 + 2500) / 50 - 1 = 67, of which SDL clips those past 68. Origins
            // are multiples of 50, so the divisions are exact even below zero.
            bool draw = (dy > 0 && r < (newY + dy) / 50) || (dy < 0 && r > (900 + newY + dy) / 50 - 1) ||
                        (dx > 0 && c < (newX + dx) / 50) || (dx < 0 && c > (900 + newX + dx) / 50 - 1);
            if (!draw) continue;
            SDL_Rect source = TileAtlasRects[TileMap[c][r]];
            SDL_Rect tileAt = {(Sint16)(50 * c - newX), (Sint16)(50 * r - newY), 0, 0};
            SDL_UpperBlit(GroundTilesSurface, &source, canvas, &tileAt);
        }
    }
}

// Walking only the cells that can land must give the same picture as walking them all,
// over small steps, jumps and views reaching past the map's edges, with marks in between.
TEST_F(GroundCanvasTest, DrawsTheSameAsWalkingEveryCellOfTheMap) {
    SDL_Surface* reference = MakeScreenLikeSurface(900, 900);
    int referenceX = 0, referenceY = 0;
    std::mt19937 random(7);
    float x = 2988, y = 3852;
    for (int step = 0; step < 300; step++) {
        int kind = random() % 4;
        // About a quarter of the steps jump to anywhere from -500 to 5499; the others move at most
        // 120 each way, which crosses up to three cells.
        if (kind == 0) {
            x = (float)(random() % 6000) - 500;
            y = (float)(random() % 6000) - 500;
        } else {
            x += (float)(random() % 241) - 120;
            y += (float)(random() % 241) - 120;
        }
        SDL_Rect mark = {(Sint16)(random() % 900), (Sint16)(random() % 900), 20, 20};
        Uint32 colour = random() & 0xffffff;
        SDL_FillRect(GroundCanvas, &mark, colour);
        SDL_FillRect(reference, &mark, colour);

        MoveCameraTo(x, y);
        RefreshByWalkingTheWholeMap(reference, referenceX, referenceY);
        ASSERT_EQ(CanvasOriginX, referenceX) << "step " << step;
        ASSERT_EQ(CanvasOriginY, referenceY) << "step " << step;
        for (int row = 0; row < 900; row++) {
            // Rows are compared one by one because the pitch may be wider than the pixels. The
            // length of 900 * 4 counts on 32 bit surfaces.
            const Uint8* ours = (const Uint8*)GroundCanvas->pixels + row * GroundCanvas->pitch;
            const Uint8* theirs = (const Uint8*)reference->pixels + row * reference->pitch;
            ASSERT_EQ(memcmp(ours, theirs, 900 * 4), 0) << "step " << step << " row " << row;
        }
    }
}
