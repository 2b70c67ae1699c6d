#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "render/rotation_sheets.h"
#include "render/world_renderer.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "sim/weapon.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

static Uint32 Colour(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(s->format, r, g, b); }

// A sheet whose frame k is a plain 9 by 9 square of red 200 and green 5 k; blue tells the sheet.
static void MakeSheet(RotationSheet& sheet, Uint8 blue) {
    sheet.surface = MakeScreenLikeSurface(9, 9 * 40);
    for (int k = 0; k < 40; k++) {
        sheet.frames[k] = {0, (Sint16)(9 * k), 9, 9};
        SDL_FillRect(sheet.surface, &sheet.frames[k], Colour(sheet.surface, 200, 5 * k, blue));
    }
}

class WorldRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        GroundCanvas = MakeScreenLikeSurface(900, 900);
        ViewCanvas = MakeScreenLikeSurface(640, 480);
        ground = Colour(ScreenSurface, 0, 0, 150);
        SDL_FillRect(GroundCanvas, nullptr, ground);  // no atlas: the canvas stays this colour
        MapWidth = MapHeight = 100;
        MakeSheet(PersonSheets[Player], 10);
        MakeSheet(PersonSheets[Zombie], 20);
        player.health = 100;
        PlayerActor = &player;
        LookAt(2988, 3852);
    }

    void LookAt(float x, float y) {
        CameraX = x;
        CameraY = y;
        CameraZoom = 1;
        ViewAngle = 0;
    }

    void AddWall(float x, float y, float w, float h) {
        int c = (int)(x / 50), r = (int)(y / 50);
        AddRect(Wall, x, y, w, h, c, r);
    }

    void AddRect(int layer, float x, float y, float w, float h, int c, int r) {
        rects.push_back(TerrainRect{layer, x, y, w, h});
        TerrainBins.rects[c][r][TerrainBins.count[c][r]++] = &rects.back();
    }

    // Files an actor under the given cell, wherever its position is.
    Actor* AddActor(int type, float x, float y, int c, int r, float angle = 0) {
        actors.push_back(Actor{});
        Actor* actor = &actors.back();
        actor->type = type;
        actor->x = x;
        actor->y = y;
        actor->angle = angle;
        ActorBins.actors[c][r][ActorBins.count[c][r]++] = actor;
        return actor;
    }

    void AddTrace(int startX, int startY, int endX, int endY) {
        traces.push_back(ShotTrace{startX, startY, endX, endY});
        ShotTraces.traces[ShotTraces.count++] = &traces.back();
    }

    Uint32 Screen(int x, int y) { return GetPixel(ScreenSurface, x, y); }
    Uint32 Sprite(int type, int frame = 0) {
        return Colour(ScreenSurface, 200, 5 * frame, type == Zombie ? 20 : 10);
    }

    // What the bins and the trace list point to; deques keep their elements in place.
    std::deque<Actor> actors;
    std::deque<TerrainRect> rects;
    std::deque<ShotTrace> traces;
    Actor player{};
    Uint32 ground = 0;
    Uint32 edge() { return Colour(ScreenSurface, 75, 75, 75); }
    Uint32 face() { return Colour(ScreenSurface, 100, 100, 100); }
    Uint32 white() { return Colour(ScreenSurface, 255, 255, 255); }
    Uint32 black() { return Colour(ScreenSurface, 0, 0, 0); }
};

// At the player's start the view origin is (2668, 3612): a wall there shows at the screen's corner.
TEST_F(WorldRendererTest, ViewOriginAtThePlayerStart) {
    AddWall(2668, 3612, 5, 5);
    DrawWorld();
    EXPECT_EQ(Screen(0, 0), face());
    EXPECT_EQ(Screen(4, 4), face());
    EXPECT_EQ(Screen(5, 5), edge());
    EXPECT_EQ(Screen(6, 6), ground);
}

// Actors are found through the bins of the 19 by 19 cells around the camera's cell: an actor
// standing at the camera point is drawn only when the cell it is filed under is in that window.
TEST_F(WorldRendererTest, ActorsAreDrawnFromTheCellWindowAroundTheCamera) {
    struct Case {
        float cameraX, cameraY;
        int c, r;
        bool drawn;
    } cases[] = {
        {2988, 3852, 59, 77, true},  {2988, 3852, 50, 68, true},  {2988, 3852, 68, 86, true},
        {2988, 3852, 49, 77, false}, {2988, 3852, 69, 77, false}, {2988, 3852, 59, 67, false},
        {2988, 3852, 59, 87, false}, {100, 100, 0, 0, true},      {100, 100, 11, 11, true},
        {100, 100, 12, 2, false},    {499, 2500, 0, 50, true},    {4990, 4990, 99, 99, true},
        {4990, 4990, 90, 90, true},  {4990, 4990, 89, 99, false}, {4500, 2500, 99, 50, true},
        {4500, 2500, 80, 50, false}, {-30, -30, 0, 0, true},      {-30, -30, 9, 9, true},
    };
    for (const Case& c : cases) {
        LookAt(c.cameraX, c.cameraY);
        ActorBins.count[c.c][c.r] = 0;
        AddActor(Zombie, c.cameraX, c.cameraY, c.c, c.r);
        DrawWorld();
        EXPECT_EQ(Screen(320, 240) == Sprite(Zombie), c.drawn)
            << "camera " << c.cameraX << ", " << c.cameraY << ", cell " << c.c << ", " << c.r;
        ActorBins.count[c.c][c.r] = 0;
    }
}

TEST_F(WorldRendererTest, SpriteIsCentredOnTheTruncatedPosition) {
    AddActor(Zombie, 2988.9f, 3852.9f, 59, 77);
    DrawWorld();
    EXPECT_EQ(Screen(316, 236), Sprite(Zombie));
    EXPECT_EQ(Screen(324, 244), Sprite(Zombie));
    EXPECT_EQ(Screen(315, 240), ground);
    EXPECT_EQ(Screen(325, 240), ground);
    EXPECT_EQ(Screen(320, 235), ground);
    EXPECT_EQ(Screen(320, 245), ground);
}

TEST_F(WorldRendererTest, EachActorIsDrawnWithItsTypesSheetAndTheFrameForItsAngle) {
    AddActor(Player, 2900, 3852, 58, 77, -0.2f);
    AddActor(Zombie, 3000, 3852, 60, 77, 0.2f);
    DrawWorld();
    EXPECT_EQ(Screen(232, 240), Sprite(Player, 1));
    EXPECT_EQ(Screen(332, 240), Sprite(Zombie, 39));
}

// Unsorted drawing: a lower row of cells lies over a higher one, a column further right over
// one further left, a later bin entry over an earlier one.
TEST_F(WorldRendererTest, LaterCellsAndEntriesLieOnTop) {
    struct Case {
        int firstC, firstR, secondC, secondR;
    } cases[] = {{60, 77, 59, 78}, {59, 77, 60, 77}, {59, 77, 59, 77}};
    for (const Case& c : cases) {
        ActorBins.count[c.firstC][c.firstR] = ActorBins.count[c.secondC][c.secondR] = 0;
        AddActor(Player, 2988, 3852, c.firstC, c.firstR);
        AddActor(Zombie, 2988, 3852, c.secondC, c.secondR);
        DrawWorld();
        EXPECT_EQ(Screen(320, 240), Sprite(Zombie)) << c.secondC << ", " << c.secondR;
        ActorBins.count[c.firstC][c.firstR] = ActorBins.count[c.secondC][c.secondR] = 0;
    }
}

TEST_F(WorldRendererTest, HealthBarShrinksFromTheRight) {
    struct Case {
        float health;
        int width;
    } cases[] = {{100, 600}, {50, 300}, {0, 0}, {0.1f, 0}, {99.9f, 599}};
    for (const Case& c : cases) {
        player.health = c.health;
        DrawWorld();
        EXPECT_EQ(Screen(17, 437), black()) << c.health;
        EXPECT_EQ(Screen(622, 462), black()) << c.health;
        EXPECT_EQ(Screen(19, 450), black()) << c.health;
        EXPECT_EQ(Screen(20, 439), black()) << c.health;
        EXPECT_EQ(Screen(20, 460), black()) << c.health;
        int whiteInRow = 0;
        for (int x = 17; x < 623; x++) whiteInRow += Screen(x, 450) == white();
        EXPECT_EQ(whiteInRow, c.width) << c.health;
        if (c.width > 0) {
            EXPECT_EQ(Screen(20 + c.width - 1, 459), white()) << c.health;
        }
        EXPECT_EQ(Screen(20 + c.width, 450), black()) << c.health;
    }
}

TEST_F(WorldRendererTest, WallIsADarkOutlineAroundAGreyFace) {
    LookAt(1220, 1140);  // view origin (900, 900)
    AddWall(1000, 1000, 10, 10);
    DrawWorld();
    EXPECT_EQ(Screen(99, 99), edge());
    EXPECT_EQ(Screen(110, 110), edge());
    EXPECT_EQ(Screen(110, 99), edge());
    EXPECT_EQ(Screen(99, 105), edge());
    EXPECT_EQ(Screen(100, 100), face());
    EXPECT_EQ(Screen(109, 109), face());
    EXPECT_EQ(Screen(98, 98), ground);
    EXPECT_EQ(Screen(111, 111), ground);
    EXPECT_EQ(Screen(111, 105), ground);
}

// All edges go down before any face, whichever bin or entry comes first.
TEST_F(WorldRendererTest, TouchingWallsShowNoDarkLineBetweenThem) {
    struct Case {
        float ax, ay, bx, by;
        int seamX, seamY;  // the last face pixel of the first wall, the seam after it
        bool across;
    } cases[] = {
        {1000, 1000, 1010, 1000, 109, 105, true},  // same cell, side by side
        {1010, 1000, 1000, 1000, 109, 105, true},  // same cell, right one first in the bin
        {1040, 1000, 1050, 1000, 149, 105, true},  // across a cell border
        {1000, 1040, 1000, 1050, 105, 149, false}, // across a row border
        {1000, 1050, 1000, 1040, 105, 149, false}, // lower row's wall first
    };
    for (const Case& c : cases) {
        LookAt(1220, 1140);
        for (int cx = 20; cx <= 21; cx++)
            for (int cy = 20; cy <= 21; cy++) TerrainBins.count[cx][cy] = 0;
        AddWall(c.ax, c.ay, 10, 10);
        AddWall(c.bx, c.by, 10, 10);
        DrawWorld();
        int nextX = c.seamX + (c.across ? 1 : 0), nextY = c.seamY + (c.across ? 0 : 1);
        EXPECT_EQ(Screen(c.seamX, c.seamY), face()) << c.ax << ", " << c.ay << " / " << c.bx << ", " << c.by;
        EXPECT_EQ(Screen(nextX, nextY), face()) << c.ax << ", " << c.ay << " / " << c.bx << ", " << c.by;
    }
}

// Ground, walls, traces, actors, each over the one before.
TEST_F(WorldRendererTest, LayersAreDrawnInOrder) {
    LookAt(1220, 1140);
    AddWall(1000, 1000, 20, 20);
    AddTrace(990, 1010, 1030, 1010);
    AddActor(Zombie, 1010, 1010, 20, 20);
    DrawWorld();
    EXPECT_EQ(Screen(95, 105), ground);
    EXPECT_EQ(Screen(95, 110), white());   // trace over ground
    EXPECT_EQ(Screen(101, 110), white());  // trace over the wall
    EXPECT_EQ(Screen(101, 105), face());
    EXPECT_EQ(Screen(110, 110), Sprite(Zombie));  // actor over the trace
    EXPECT_EQ(Screen(110, 114), Sprite(Zombie));  // actor over the wall
}

TEST_F(WorldRendererTest, WaterAndGroundRectanglesAreNotDrawn) {
    LookAt(1220, 1140);
    AddRect(Water, 1000, 1000, 10, 10, 20, 20);
    AddRect(Ground, 1000, 1020, 10, 10, 20, 20);
    DrawWorld();
    EXPECT_EQ(Screen(105, 105), ground);
    EXPECT_EQ(Screen(105, 125), ground);
    EXPECT_EQ(Screen(99, 99), ground);
}

// The zoomed or turned view is drawn on ViewCanvas and shown through the scaled copy; the
// health bar goes on the screen either way.
TEST_F(WorldRendererTest, ZoomedOrTurnedViewGoesThroughViewCanvas) {
    struct Case {
        float zoom, angle;
        bool throughCanvas;
    } cases[] = {{0.7f, 0, true}, {1, 0.5f, true}, {0.4f, 0, true}, {1, 0, false}};
    AddActor(Zombie, 2988, 3852, 59, 77);
    AddWall(2668, 3612, 5, 5);
    Uint32 untouched = Colour(ViewCanvas, 1, 2, 3);
    for (const Case& c : cases) {
        LookAt(2988, 3852);
        CameraZoom = c.zoom;
        ViewAngle = c.angle;
        SDL_FillRect(ViewCanvas, nullptr, untouched);
        SDL_FillRect(ScreenSurface, nullptr, untouched);
        DrawWorld();
        Uint32 canvasCorner = GetPixel(ViewCanvas, 0, 0), canvasCentre = GetPixel(ViewCanvas, 320, 240);
        if (c.throughCanvas) {
            EXPECT_EQ(canvasCorner, face()) << c.zoom << ", " << c.angle;
            EXPECT_EQ(canvasCentre, Sprite(Zombie)) << c.zoom << ", " << c.angle;
            EXPECT_EQ(GetPixel(ViewCanvas, 320, 450), ground) << "no health bar on the view";
        } else {
            EXPECT_EQ(canvasCorner, untouched);
            EXPECT_EQ(Screen(0, 0), face());
        }
        EXPECT_EQ(Screen(320, 240), Sprite(Zombie)) << c.zoom << ", " << c.angle;
        EXPECT_EQ(Screen(320, 450), white()) << c.zoom << ", " << c.angle;
    }
}

TEST_F(WorldRendererTest, WithoutViewCanvasTheZoomedViewIsDrawnUnscaledOnTheScreen) {
    ViewCanvas = nullptr;
    CameraZoom = 0.7f;
    AddWall(2668, 3612, 5, 5);
    DrawWorld();
    EXPECT_EQ(Screen(0, 0), face());
    EXPECT_EQ(Screen(5, 5), edge());
}

// The pixels of a drawn line, as (x, y) pairs.
static std::set<std::pair<int, int>> LitPixels(SDL_Surface* s, Uint32 colour) {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (GetPixel(s, x, y) == colour) lit.insert({x, y});
    return lit;
}

// The 3 by 3 squares centred on the given points, within the screen.
static std::set<std::pair<int, int>> Squares(const std::vector<std::pair<int, int>>& points) {
    std::set<std::pair<int, int>> lit;
    for (auto p : points)
        for (int y = p.second - 1; y <= p.second + 1; y++)
            for (int x = p.first - 1; x <= p.first + 1; x++)
                if (x >= 0 && y >= 0 && x < 640 && y < 480) lit.insert({x, y});
    return lit;
}

class ThickLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        SDL_FillRect(ScreenSurface, nullptr, 0);
        white = SDL_MapRGB(ScreenSurface->format, 255, 255, 255);
    }
    void Draw(int x1, int y1, int x2, int y2) {
        SDL_FillRect(ScreenSurface, nullptr, 0);
        DrawThickLine(x1, y1, x2, y2, ScreenSurface, white);
    }
    Uint32 white = 0;
};

// On a tie the side step is taken only when the main step is positive, so a line covers the
// same points whichever end it starts from.
TEST_F(ThickLineTest, WalkFollowsTheTieRuleInBothDirections) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> points;
    } cases[] = {
        {20, 20, 22, 21, {{20, 20}, {21, 21}, {22, 21}}},
        {20, 20, 21, 22, {{20, 20}, {21, 21}, {21, 22}}},
        {20, 20, 17, 20, {{20, 20}, {19, 20}, {18, 20}, {17, 20}}},
        {20, 20, 24, 22, {{20, 20}, {21, 21}, {22, 21}, {23, 22}, {24, 22}}},
        {50, 50, 50, 46, {{50, 50}, {50, 49}, {50, 48}, {50, 47}, {50, 46}}},
    };
    for (const Case& c : cases) {
        Draw(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(LitPixels(ScreenSurface, white), Squares(c.points)) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        Draw(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(LitPixels(ScreenSurface, white), Squares(c.points)) << c.x2 << "," << c.y2 << " to " << c.x1 << "," << c.y1;
    }
}

TEST_F(ThickLineTest, ZeroLengthDrawsOneSquare) {
    Draw(100, 100, 100, 100);
    EXPECT_EQ(LitPixels(ScreenSurface, white), Squares({{100, 100}}));
}

TEST_F(ThickLineTest, LineRunningOffTheTargetIsClippedSquareBySquare) {
    Draw(320, 240, 1000, 240);
    std::vector<std::pair<int, int>> points;
    for (int x = 320; x <= 640; x++) points.push_back({x, 240});
    EXPECT_EQ(LitPixels(ScreenSurface, white), Squares(points));
}

// Squares clipped at the corner must not make the later ones smaller.
TEST_F(ThickLineTest, LineComingInOverACornerKeepsItsFullThickness) {
    Draw(-10, -10, 30, 30);
    std::vector<std::pair<int, int>> points;
    for (int t = -10; t <= 30; t++) points.push_back({t, t});
    EXPECT_EQ(LitPixels(ScreenSurface, white), Squares(points));
}

// Positions 65536 away from the screen would land on it once cut to SDL's 16 bits.
TEST_F(ThickLineTest, LineFarOffTheTargetDrawsNothing) {
    Draw(65636, 100, 65736, 100);
    EXPECT_TRUE(LitPixels(ScreenSurface, white).empty());
    Draw(-65436, 100, -65336, 150);
    EXPECT_TRUE(LitPixels(ScreenSurface, white).empty());
}
