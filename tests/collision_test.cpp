/*
 * Checks how a circle is pushed out of terrain, when a point counts as inside a wall, and which
 * points a line walk visits. The terrain tests fill the global terrain through AddRects, and the
 * table of pushes clears it before each case. A line walk keeps its state in the global
 * LineStepper, so StartLine must come before the steps and two walks cannot be interleaved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "sim/collision.h"
#include "world/terrain.h"
#include "world/tile_map.h"

namespace {

struct Rect {
    int layer;
    float x, y, w, h;
};

// Files each rectangle in the cell holding its top-left corner.
void AddRects(const std::vector<Rect>& rects) {
    // The casts drop the fraction, so x = 190 goes to cell 3. A rectangle is filed in that one
    // cell only, however far it reaches.
    for (const Rect& r : rects) AddTerrainRect((int)(r.x / 50), (int)(r.y / 50), r.layer, r.x, r.y, r.w, r.h);
}

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override { MapWidth = MapHeight = 100; }
    void TearDown() override { ClearTerrain(); }
};

const Rect WallBlock = {Wall, 200, 100, 20, 50};

// The flag describes the starting point, not whether the point moves: a centre inside a wall is
// blocked but stays put, while a point off the map is moved without being blocked.
struct PushCase {
    const char* name;
    std::vector<Rect> rects;
    float x, y, radius;
    float endX, endY;
    bool blocked;
};

// The corner case starts 3 left of and 4 above (200, 100), 5 away, and ends 12 away in the same
// direction, at (192.8, 90.4). Between two walls, 195 goes to 202 and then back to 198. In the
// last case the wall pushes -3 to -12 before the map's edge brings it to 12; the other order would
// end at 17.
const PushCase PushCases[] = {
    {"5 pixels left of a wall", {WallBlock}, 195, 125, 12, 188, 125, true},
    {"centre on the border", {WallBlock}, 200, 125, 12, 200, 125, true},
    {"centre inside", {WallBlock}, 210, 125, 12, 210, 125, true},
    {"exactly the radius away", {WallBlock}, 188, 125, 12, 188, 125, false},
    {"ground never stops", {{Ground, 200, 100, 20, 50}}, 195, 125, 12, 195, 125, false},
    {"water stops", {{Water, 200, 100, 20, 50}}, 195, 125, 12, 188, 125, true},
    {"below, level with the middle", {WallBlock}, 210, 153, 12, 210, 162, true},
    {"off a corner, along the diagonal", {WallBlock}, 197, 96, 12, 200 - 12 * 0.6f, 100 - 12 * 0.8f, true},
    {"a rectangle of the neighbouring cell", {{Wall, 190, 100, 10, 50}}, 205, 125, 12, 212, 125, true},
    {"cells beyond the neighbours are not looked at", {{Wall, 140, 100, 10, 50}}, 205, 125, 60, 205, 125, false},
    // The second wall sees the point the first one pushed, so it ends between the two.
    {"later rectangles see the pushed point", {{Wall, 180, 100, 10, 50}, {Wall, 210, 100, 10, 50}}, 195, 125, 12,
     198, 125, true},
    {"left of the map", {}, -40, 2500, 12, 12, 2500, false},
    {"right of the map", {}, 6000, 2500, 12, 4988, 2500, false},
    {"above the map", {}, 2500, -3, 12, 2500, 12, false},
    {"below the map", {}, 2500, 5000, 12, 2500, 4988, false},
    {"an edge cell's wall reaches out of the map", {{Wall, 0, 100, 5, 50}}, -3, 125, 12, 12, 125, true},
};

TEST_F(CollisionTest, PushOutAndBlockedAgreeOnEveryShape) {
    for (const PushCase& c : PushCases) {
        ClearTerrain();
        AddRects(c.rects);
        EXPECT_EQ(IsTerrainBlocked(c.x, c.y, c.radius), c.blocked) << c.name;
        float x = c.x, y = c.y;
        PushOutOfTerrain(x, y, c.radius);
        EXPECT_NEAR(x, c.endX, 1e-4) << c.name;
        EXPECT_NEAR(y, c.endY, 1e-4) << c.name;
    }
}

// Exactness matters because a point exactly one radius away is not blocked, while one slightly
// nearer would be.
TEST_F(CollisionTest, APushEndsExactlyOneRadiusFromTheWall) {
    AddRects({WallBlock});
    float x = 195, y = 125;
    PushOutOfTerrain(x, y, 12);
    EXPECT_EQ(x, 188.0f);
    EXPECT_EQ(y, 125.0f);
}

TEST_F(CollisionTest, FarOffAndInvalidPointsAreSafe) {
    AddRects({WallBlock, {Wall, 4950, 4950, 50, 50}, {Wall, 0, 0, 50, 50}});
    const float points[][2] = {{1e30f, 1e30f}, {-1e30f, -1e30f}, {INFINITY, -INFINITY}, {NAN, 10}};
    for (const auto& p : points) {
        EXPECT_FALSE(IsTerrainBlocked(p[0], p[1], 12));
        EXPECT_FALSE(IsInsideWall(p[0], p[1]));
        // The push only has to return here: where the point ends is not checked.
        float x = p[0], y = p[1];
        PushOutOfTerrain(x, y, 12);
    }
}

// A wall's own borders count as inside, so (80, 30) is in and 80.01 is out. Yet (50, 25), on the
// first wall's right border, is out, because it belongs to cell 1, where that wall is not filed.
TEST_F(CollisionTest, InsideWallLooksOnlyAtWallsOfThePointsOwnCell) {
    AddRects({{Wall, 0, 0, 50, 50}, {Wall, 60, 10, 20, 20}, {Water, 110, 0, 40, 40}, {Ground, 160, 0, 40, 40}});
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {49.99f, 25, true}, {50.0f, 25, false}, {25, 50.0f, false}, {60, 10, true},      {80, 30, true},
        {80.01f, 30, false}, {120, 20, false},  {170, 20, false},   {-0.5f, 10, false}, {5000, 10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInsideWall(c.x, c.y), c.inside) << c.x << "," << c.y;
}

typedef std::vector<std::pair<int, int>> Points;

// The points a walk produces after its start.
Points Walk(int x0, int y0, int x1, int y1) {
    Points points;
    // The start is not recorded, the end is. The limit of 1000 points stops a walk that would miss
    // its end.
    StartLine(x0, y0, x1, y1);
    int x = x0, y = y0;
    while (StepLine(x, y, x1, y1) && points.size() < 1000) points.push_back({x, y});
    return points;
}

// The second and third cases are one line walked both ways. Its middle lies at y = 0.5 and must
// become 1 each time, so a tie leaves the starting row one way and keeps it the other.
TEST(LineWalkTest, StepsGiveTheLinesPoints) {
    struct Case {
        int x0, y0, x1, y1;
        Points points;
    } cases[] = {
        {0, 0, 3, 1, {{1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 2, 1, {{1, 1}, {2, 1}}},
        {2, 1, 0, 0, {{1, 1}, {0, 0}}},
        {4, 4, 4, 4, {}},
        {5, 5, 5, 8, {{5, 6}, {5, 7}, {5, 8}}},
        {5, 8, 5, 5, {{5, 7}, {5, 6}, {5, 5}}},
        {0, 0, -3, 0, {{-1, 0}, {-2, 0}, {-3, 0}}},
        {0, 0, 1, 3, {{0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 3, 3, {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1), c.points) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

// The error starts at twice the shorter distance less the longer: 0 - 3 = -3, then 8 - 10 = -2. A
// distance of zero gets step -1, which is not applied, as x stays 5 on that line.
TEST(LineWalkTest, StartSetsUpTheStepper) {
    StartLine(5, 5, 5, 8);
    EXPECT_EQ(LineStepper.twiceDx, 0);
    EXPECT_EQ(LineStepper.twiceDy, 6);
    EXPECT_EQ(LineStepper.stepX, -1);
    EXPECT_EQ(LineStepper.stepY, 1);
    EXPECT_EQ(LineStepper.error, -3);
    StartLine(10, 0, 0, 4);
    EXPECT_EQ(LineStepper.twiceDx, 20);
    EXPECT_EQ(LineStepper.twiceDy, 8);
    EXPECT_EQ(LineStepper.stepX, -1);
    EXPECT_EQ(LineStepper.error, -2);
}

// Walked either way a line visits the same points, one step apart, ending at its end.
TEST(LineWalkTest, EveryLineIsTheSameBothWays) {
    srand(7);
    for (int n = 0; n < 3000; n++) {
        int x0 = rand() % 41 - 20, y0 = rand() % 41 - 20, x1 = rand() % 41 - 20, y1 = rand() % 41 - 20;
        Points forward = Walk(x0, y0, x1, y1);
        Points backward = Walk(x1, y1, x0, y0);
        ASSERT_EQ(forward.size(), (size_t)std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
        // The backward walk lacks its own start and ends on the forward one's. For (0, 0) to (2,
        // 1) it gives (1, 1), (0, 0), which becomes (2, 1), (1, 1) and is then reversed. Inserting
        // first keeps pop_back off an empty list when both ends are the same.
        backward.insert(backward.begin(), {x1, y1});
        backward.pop_back();
        std::reverse(backward.begin(), backward.end());
        ASSERT_EQ(forward, backward) << x0 << "," << y0 << " to " << x1 << "," << y1;
        std::pair<int, int> previous = {x0, y0};
        for (const auto& p : forward) {
            ASSERT_LE(std::abs(p.first - previous.first), 1);
            ASSERT_LE(std::abs(p.second - previous.second), 1);
            previous = p;
        }
    }
}

}  // namespace
