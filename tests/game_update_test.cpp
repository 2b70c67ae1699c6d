/*
 * Runs whole frames of UpdateGame on a small staged world, then checks where StampMark puts marks
 * on the ground canvas. The fixture sets an open map, the Playing state, a time scale of 1 and 17
 * ms frames. A test places actors, sets globals such as RunTimeMs or the mouse, calls UpdateGame
 * and reads the outcome from the same globals, the actors and besttime.dat. Since that state is
 * shared, cases that run in a loop clear the actors before the next one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frontend/run_timer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim_fixture.h"

class GameUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        UseOpenMap();
        ScreenState = Playing;
        FrameTimeScale = 1.0f;
        FrameTimeMs = 17;
    }
};

// A missing file reads as an empty string, so comparing with the expected record fails rather than
// crashes.
static std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(GameUpdateTest, StepScaleIsLimitedButRunTimeCountsRealMilliseconds) {
    struct Case {
        float scale;
        int ms;
        float limited;
    } cases[] = {{0.1f, 1, 0.2f}, {0.2f, 3, 0.2f}, {1.0f, 16, 1.0f}, {2.5f, 41, 2.5f}, {3.0f, 200, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        PlacePlayer(2500, 2500);
        Actor* zombie = PlaceZombie(2000, 2500);
        FrameTimeScale = c.scale;
        FrameTimeMs = c.ms;
        RunTimeMs = 1000;
        UpdateGame();
        EXPECT_EQ(FrameTimeScale, c.limited);
        EXPECT_EQ(RunTimeMs, 1000 + c.ms);
        EXPECT_FLOAT_EQ(zombie->x, 2000 + 0.4f * c.limited);  // the phases used the limited scale
        EXPECT_EQ(ScreenState, Playing);
        ClearActors();  // the next case starts from an empty world
    }
}

TEST_F(GameUpdateTest, VictoryComesTheFrameAfterTheThirdHitAndKeepsTheBestTime) {
    Actor* player = PlacePlayer(1000, 1000);
    Actor* zombie = PlaceZombie(1100, 1000);
    CameraX = 1000;
    CameraY = 1000;
    CameraZoom = 1;
    AimX = 1200;
    AimY = 1000;
    MouseX = 520;  // keeps the aim to the right of the player
    MouseY = 240;
    MouseButtonState[1] = Held;
    BestTimeMs = 0;

    float healthAfterHits[3] = {60, 20, -20};
    int hits = 0;
    int frames = 0;
    // The frame limit ends the loop if the shots miss; the check on hits after it then fails.
    while (hits < 3 && frames < 20) {
        float before = zombie->health;
        UpdateGame();
        frames++;
        if (zombie->health != before) {
            EXPECT_EQ(zombie->health, healthAfterHits[hits++]);
        }
        // Holds even on the frame of the third hit, because the dead zombie stays in the world
        // until the next frame's zombie pass.
        EXPECT_EQ(ScreenState, Playing);
    }
    ASSERT_EQ(hits, 3);
    EXPECT_EQ(frames, 11);  // a shot on frames 1, 6 and 11
    EXPECT_FALSE(std::ifstream("besttime.dat").good());

    UpdateGame();  // the zombie pass removes the dead zombie; none is left
    EXPECT_EQ(ScreenState, MainMenu);
    EXPECT_EQ(CountActors(), 1);
    // Eleven frames of shooting and the one that brings victory, which is counted before the time
    // is saved: 12 * 17 = 204.
    EXPECT_EQ(RunTimeMs, 12 * 17);
    EXPECT_EQ(BestTimeMs, 12 * 17);
    EXPECT_EQ(ReadFile("besttime.dat"), "204\n");
    EXPECT_EQ(player->health, 100.0f);
}

TEST_F(GameUpdateTest, DefeatOnlyWhenHealthReachesExactlyZero) {
    struct Case {
        float health;
        float healthAfter;
        int state;
    } cases[] = {{0.3f, 0.0f, MainMenu}, {0.5f, 0.0f, MainMenu}, {0.6f, 0.6f - 0.5f, Playing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        ScreenState = Playing;
        Actor* player = PlacePlayer(1000, 1000);
        player->health = c.health;
        // three zombies in contact deal 0.6 at s = 1, more than the 0.5 a frame can take
        PlaceZombie(980, 1000);
        PlaceZombie(1000, 980);
        PlaceZombie(1000, 1020);
        UpdateGame();
        EXPECT_EQ(player->health, c.healthAfter);
        EXPECT_EQ(ScreenState, c.state);
        EXPECT_EQ(BestTimeMs, 0);
        ClearActors();  // the next case starts from an empty world
    }
    EXPECT_FALSE(std::ifstream("besttime.dat").good());
}

TEST_F(GameUpdateTest, LastZombiesDyingWhileTheyKillThePlayerStillKeepTheTime) {
    Actor* player = PlacePlayer(1000, 1000);
    player->health = 0.3f;
    // Zombies shot down in the previous frame still hurt the player before they are removed.
    for (Actor* z : {PlaceZombie(980, 1000), PlaceZombie(1000, 980), PlaceZombie(1000, 1020)}) z->health = 0;
    RunTimeMs = 5000;
    UpdateGame();
    EXPECT_EQ(player->health, 0.0f);
    EXPECT_EQ(CountActors(), 1);
    EXPECT_EQ(ScreenState, MainMenu);
    // The frame's 17 ms are added to the 5000. With no zombie left the time is kept, although the
    // player's health reached 0 in the same frame.
    EXPECT_EQ(BestTimeMs, 5017);
    EXPECT_EQ(ReadFile("besttime.dat"), "5017\n");
}

TEST_F(GameUpdateTest, MarkUsesTheFrameForTheAngle) {
    struct Case {
        float angle;
        int frame;
    } cases[] = {{0.0f, 0}, {0.1f, 0}, {0.2f, 39}, {-0.2f, 1}, {3.1415927f, 20}};
    MakeFixtureCanvas(550, 550);
    MakeFixtureSheet(PersonSheets[3], 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        StampMark(PersonSheets[3], c.angle, 1000, 1000);
        EXPECT_EQ(CanvasPixel(450, 450), FrameColour(c.frame));
    }
}

TEST_F(GameUpdateTest, MarkIsCentredOnTheTruncatedWorldPoint) {
    struct Case {
        float x, y;
        int side, origin;
        int left, top;
    } cases[] = {
        {1000, 1000, 30, 550, 435, 435},
        {1000.9f, 1000.9f, 31, 550, 435, 435},  // truncated point, halved width rounded down
        {-10.7f, 20.2f, 30, -450, 425, 455},    // truncation goes towards zero
        {4999, 4999, 8, 4500, 495, 495},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        MakeFixtureCanvas(c.origin, c.origin);
        RotationSheet sheet = {};
        MakeFixtureSheet(sheet, c.side);
        StampMark(sheet, 0, c.x, c.y);
        EXPECT_EQ(CanvasPixel(c.left, c.top), 0u);  // the frame's keyed corner leaves the ground
        EXPECT_EQ(CanvasPixel(c.left + 1, c.top), FrameColour(0));
        EXPECT_EQ(CanvasPixel(c.left + c.side - 1, c.top + c.side - 1), FrameColour(0));
        // This and the next two checks look just outside the left, right and bottom edges, so a
        // mark one pixel too large or shifted is noticed.
        EXPECT_EQ(CanvasPixel(c.left - 1, c.top + 1), 0u);
        EXPECT_EQ(CanvasPixel(c.left + c.side, c.top + 1), 0u);
        EXPECT_EQ(CanvasPixel(c.left + 1, c.top + c.side), 0u);
        SDL_FreeSurface(sheet.surface);
        SDL_FreeSurface(GroundCanvas);
    }
}

TEST_F(GameUpdateTest, MarksAreClippedAtTheCanvasAndSkippedWithoutPictures) {
    MakeFixtureCanvas(0, 0);
    RotationSheet sheet = {};
    MakeFixtureSheet(sheet, 30);
    StampMark(sheet, 0, 5, 5);  // hangs over the top-left corner
    EXPECT_EQ(CanvasPixel(0, 0), FrameColour(0));
    // Spans 884 to 913 on both axes, so it hangs over the opposite corner.
    StampMark(sheet, 0, 899, 899);
    EXPECT_EQ(CanvasPixel(899, 899), FrameColour(0));
    RotationSheet missing = {};
    StampMark(missing, 0.5f, 100, 100);
    EXPECT_EQ(CanvasPixel(100, 100), 0u);
    SDL_FreeSurface(GroundCanvas);
    // StampMark must see null here, not the freed surface; the call passes by returning.
    GroundCanvas = nullptr;
    StampMark(sheet, 0, 100, 100);
    SDL_FreeSurface(sheet.surface);
}
