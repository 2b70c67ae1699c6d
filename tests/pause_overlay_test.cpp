#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kit_fixture.h"
#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/pixels.h"
#include "test_support.h"

static std::tm MakeTime(int year, int month, int day, int weekday, int hour, int min, int sec) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return t;
}

TEST(OverlayClockTest, TwelveHourClockWithTwoDigitMinutesAndSeconds) {
    struct Case {
        int hour, min, sec;
        const char* line;
    } cases[] = {
        {0, 0, 0, "12:00:00 AM"},  {12, 0, 0, "12:00:00 PM"},  {13, 5, 9, "1:05:09 PM"},
        {9, 7, 3, "9:07:03 AM"},   {11, 59, 59, "11:59:59 AM"}, {23, 59, 59, "11:59:59 PM"},
        {0, 30, 10, "12:30:10 AM"}, {10, 10, 10, "10:10:10 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatClockLine(MakeTime(2025, 1, 1, 3, c.hour, c.min, c.sec)), c.line);
    }
}

TEST(OverlayClockTest, DateLineNamesWeekdayMonthOrdinalDayAndYear) {
    EXPECT_EQ(FormatDateLine(MakeTime(2025, 12, 14, 0, 13, 5, 9)), "Sunday December 14th 2025");
    EXPECT_EQ(FormatDateLine(MakeTime(2024, 1, 1, 1, 0, 0, 0)), "Monday January 1st 2024");
    EXPECT_EQ(FormatDateLine(MakeTime(1999, 9, 30, 6, 0, 0, 0)), "Saturday September 30th 1999");
    struct Case {
        int day;
        const char* ordinal;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
                 {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateLine(MakeTime(2024, 3, c.day, 5, 0, 0, 0)),
                  std::string("Friday March ") + c.ordinal + " 2024");
    }
}

TEST(OverlayClockTest, FieldsOutsideTheTablesGiveEmptyNames) {
    std::tm t = MakeTime(2024, 13, 0, 7, 0, 0, 0);
    EXPECT_EQ(FormatDateLine(t), "   2024");
    t.tm_wday = -1;
    t.tm_mon = -1;
    t.tm_mday = 32;
    EXPECT_EQ(FormatDateLine(t), "   2024");
}

const KitColour Black = {0, 0, 0};
const KitColour White = {255, 255, 255};

// One overlay frame, with or without a fresh Escape press.
static void OverlayFrame(bool escape = false) {
    KeyState[SDLK_ESCAPE] = escape ? Pressed : Up;
    RunOverlay();
    KeyState[SDLK_ESCAPE] = Up;
}

static Uint32 SurfacePixel(SDL_Surface* s, int x, int y) { return GetPixel(s, x, y); }

class PauseOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartKitWithFixtures();
        FillScreen(Black);
        // Well clear of the buttons and of the pixels the tests look at.
        MouseX = 600;
        MouseY = 400;
    }
};

TEST_F(PauseOverlayTest, OpennessEasesOpenAndShutLandingExactlyInStep39) {
    struct Direction {
        Uint8 requested;
        double firstSteps[4];
        float end;
    } directions[] = {
        {1, {7.167, 13.856, 20.099, 25.925}, 100},
        {0, {92.833, 86.144, 79.901, 74.075}, 0},
    };
    for (const Direction& d : directions) {
        for (int step = 1; step <= 39; step++) {
            OverlayFrame(step == 1);
            EXPECT_EQ(OverlayRequested, d.requested);
            if (step <= 4) {
                EXPECT_NEAR(OverlayOpenness, d.firstSteps[step - 1], 0.0005) << step;
            }
            EXPECT_EQ(OverlayOpenness == d.end, step == 39) << step;
        }
        OverlayFrame();
        EXPECT_EQ(OverlayOpenness, d.end);
    }
}

// Escape turns the overlay round at once; only an opening from fully closed freezes the screen.
TEST_F(PauseOverlayTest, EscapeTurnsTheAnimationRoundAndOnlyAClosedOverlayFreezes) {
    FillScreen({255, 0, 0});
    OverlayFrame(true);
    EXPECT_EQ(SurfacePixel(GameSnapshot, 320, 240), SDL_MapRGB(GameSnapshot->format, 255, 0, 0));
    EXPECT_EQ(SurfacePixel(BlurredBackdrop, 320, 240), SDL_MapRGB(BlurredBackdrop->format, 255, 50, 50));
    OverlayFrame();
    OverlayFrame();

    float before = OverlayOpenness;
    OverlayFrame(true);
    EXPECT_EQ(OverlayRequested, 0);
    EXPECT_LT(OverlayOpenness, before);

    FillScreen({0, 0, 255});
    before = OverlayOpenness;
    OverlayFrame(true);
    EXPECT_EQ(OverlayRequested, 1);
    EXPECT_GT(OverlayOpenness, before);
    EXPECT_EQ(SurfacePixel(GameSnapshot, 320, 240), SDL_MapRGB(GameSnapshot->format, 255, 0, 0));
    EXPECT_EQ(SurfacePixel(BlurredBackdrop, 320, 240), SDL_MapRGB(BlurredBackdrop->format, 255, 50, 50));

    OverlayFrame(true);
    while (OverlayOpenness != 0) OverlayFrame();
    FillScreen({0, 0, 255});
    OverlayFrame(true);
    EXPECT_EQ(SurfacePixel(GameSnapshot, 320, 240), SDL_MapRGB(GameSnapshot->format, 0, 0, 255));
    EXPECT_EQ(SurfacePixel(BlurredBackdrop, 320, 240), SDL_MapRGB(BlurredBackdrop->format, 50, 50, 255));
}

// In the opening frame the frozen screen stays as drawn, the buttons are already live around
// row 560 and the bars stand 56 pixels out.
TEST_F(PauseOverlayTest, OpeningFrameHasButtonsAtRow560AndThePanel56Out) {
    struct Case {
        int mouseY;
        bool resumes, exits, saves;
    } cases[] = {
        {539, false, false, false}, {540, true, false, false}, {580, true, false, false},
        {581, false, false, false}, {590, false, true, false}, {630, false, true, false},
        {640, false, false, true},  {680, false, false, true}, {681, false, false, false},
    };
    for (const Case& c : cases) {
        OverlayOpenness = 0;
        OverlayRequested = 0;
        QuitRequested = 0;
        unlink("screenshot1.bmp");
        FillScreen(Black);
        MouseX = 320;
        MouseY = c.mouseY;
        MouseButtonState[1] = Pressed;
        OverlayFrame(true);
        EXPECT_EQ(OverlayRequested, c.resumes ? 0 : 1) << c.mouseY;
        EXPECT_EQ(QuitRequested, c.exits ? 1 : 0) << c.mouseY;
        EXPECT_EQ(access("screenshot1.bmp", F_OK) == 0, c.saves) << c.mouseY;
    }
    // Top bar at -126 shows its last 5 rows; the bottom one at 475 shows rows 475 to 479,
    // the first 3 of them keyed out.
    for (int x : {0, 320, 639}) {
        EXPECT_TRUE(ScreenIs(x, 0, KitBarColour()));
        EXPECT_TRUE(ScreenIs(x, 4, KitBarColour()));
        EXPECT_TRUE(ScreenIs(x, 5, Black));
        EXPECT_TRUE(ScreenIs(x, 477, Black));
        EXPECT_TRUE(ScreenIs(x, 478, KitBarColour()));
        EXPECT_TRUE(ScreenIs(x, 479, KitBarColour()));
    }
    // Only the bottom 3 rows of the time line (top row at 38 - 56) reach onto the screen.
    EXPECT_TRUE(ScreenHasGlyph(609, 2));
    EXPECT_FALSE(ScreenHasGlyph(609, 3));
}

// The frozen screen fades with the alpha of the openness the frame began with.
TEST_F(PauseOverlayTest, SnapshotFadesOverTheBackdrop) {
    OverlayFrame(true);
    SDL_FillRect(BlurredBackdrop, nullptr, SDL_MapRGB(BlurredBackdrop->format, 255, 255, 255));
    while (OverlayOpenness < 100) {
        float o = OverlayOpenness;
        int alpha = (int)((100 - (double)o) * 255 * (double)0.01f);
        OverlayFrame();
        Uint8 r, g, b;
        ScreenRgb(60, 240, &r, &g, &b);
        EXPECT_NEAR(r, 255 - alpha, 2) << "openness " << o;
        EXPECT_EQ(r, g);
        EXPECT_EQ(g, b);
    }
    OverlayFrame();
    EXPECT_TRUE(ScreenIs(60, 240, White));
}

// Fully open: bars at -70 and 419, date and time ending at x 620, the address at (20, 442).
TEST_F(PauseOverlayTest, OpenPanelShowsDateTimeAndAddress) {
    OverlayOpenness = 100;
    OverlayClock = MakeTime(2025, 12, 14, 0, 13, 5, 9);
    OverlayClockKnown = 1;
    DrawOverlayPanel();
    EXPECT_TRUE(ScreenIs(320, 60, KitBarColour()));
    EXPECT_TRUE(ScreenIs(320, 61, Black));
    EXPECT_TRUE(ScreenIs(320, 421, Black));
    EXPECT_TRUE(ScreenIs(320, 422, KitBarColour()));
    EXPECT_TRUE(ScreenIs(345, 18, KitGlyphColour(KitGlyphIndex('S'))));  // 25 characters
    EXPECT_TRUE(ScreenIs(609, 18, KitGlyphColour(KitGlyphIndex('5'))));
    EXPECT_TRUE(ScreenIs(623, 38, KitGlyphColour(KitGlyphIndex('M'))));
    EXPECT_TRUE(ScreenIs(510, 38, KitGlyphColour(KitGlyphIndex('1'))));   // 10 characters
    EXPECT_TRUE(ScreenIs(624, 18, KitBarColour()));
    EXPECT_TRUE(ScreenIs(509, 45, KitBarColour()));
    EXPECT_TRUE(ScreenHasGlyph(20, 442));
    EXPECT_FALSE(ScreenHasGlyph(19, 442));
    EXPECT_FALSE(ScreenHasGlyph(20, 441));
}

TEST_F(PauseOverlayTest, UnknownLocalTimeShowsOneFallbackLine) {
    OverlayOpenness = 100;
    OverlayClockKnown = 0;
    DrawOverlayPanel();
    EXPECT_TRUE(ScreenHasGlyph(609, 18));
    EXPECT_FALSE(ScreenHasGlyph(624, 18));
    for (int x = 400; x < 640; x++) EXPECT_FALSE(ScreenHasGlyph(x, 45)) << x;
}

// The day read is the one before the frame or the one after it: a frame may straddle midnight.
TEST_F(PauseOverlayTest, ShownOverlayReadsTheLocalTime) {
    time_t before = time(nullptr);
    OverlayFrame(true);
    time_t after = time(nullptr);
    EXPECT_EQ(OverlayClockKnown, 1);
    std::tm first, last;
    localtime_r(&before, &first);
    localtime_r(&after, &last);
    bool firstDay = OverlayClock.tm_year == first.tm_year && OverlayClock.tm_yday == first.tm_yday;
    bool lastDay = OverlayClock.tm_year == last.tm_year && OverlayClock.tm_yday == last.tm_yday;
    EXPECT_TRUE(firstDay || lastDay) << "day " << OverlayClock.tm_yday << " of " << 1900 + OverlayClock.tm_year;
}

static std::string FileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two saves: consecutive numbers, both the screen as frozen, none of the overlay on it.
TEST_F(PauseOverlayTest, ScreenshotsAreNumberedInTurnAndHoldTheFrozenScreen) {
    FillScreen({200, 0, 0});
    SDL_Rect right = {320, 0, 320, 480};
    SDL_FillRect(ScreenSurface, &right, SDL_MapRGB(ScreenSurface->format, 0, 0, 200));
    OverlayFrame(true);
    while (OverlayOpenness < 100) OverlayFrame();
    SaveScreenshot();
    SaveScreenshot();
    EXPECT_NE(access("screenshot3.bmp", F_OK), 0);
    const char* names[] = {"screenshot1.bmp", "screenshot2.bmp"};
    for (const char* name : names) {
        SDL_Surface* shot = SDL_LoadBMP(name);
        ASSERT_NE(shot, nullptr) << name;
        EXPECT_EQ(shot->w, 640);
        EXPECT_EQ(shot->h, 480);
        for (int y : {0, 115, 240, 442, 479}) {
            Uint8 r, g, b;
            SDL_GetRGB(GetPixel(shot, 20, y), shot->format, &r, &g, &b);
            EXPECT_TRUE(r == 200 && g == 0 && b == 0) << name << " row " << y;
            SDL_GetRGB(GetPixel(shot, 620, y), shot->format, &r, &g, &b);
            EXPECT_TRUE(r == 0 && g == 0 && b == 200) << name << " row " << y;
        }
        SDL_FreeSurface(shot);
    }
    EXPECT_EQ(FileText(names[0]), FileText(names[1]));
    // 24 bits a pixel, byte for byte: a file written in text mode (Windows' default) gains a CR
    // before every LF byte.
    EXPECT_EQ(FileText(names[0]).size(), 54u + 640u * 480u * 3u);
}

// A name is taken when anything stands there, readable or not; the first free one is used.
TEST_F(PauseOverlayTest, ScreenshotNeverOverwritesAnExistingFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets only administrators make symbolic links";
#endif
    WriteTextFile("screenshot1.bmp", "keep");
    ASSERT_EQ(symlink("elsewhere.bmp", "screenshot2.bmp"), 0);
    mkdir("screenshot3.bmp", 0755);
    SaveScreenshot();
    EXPECT_EQ(FileText("screenshot1.bmp"), "keep");
    EXPECT_NE(access("elsewhere.bmp", F_OK), 0);
    SDL_Surface* shot = SDL_LoadBMP("screenshot4.bmp");
    EXPECT_NE(shot, nullptr);
    SDL_FreeSurface(shot);
}

TEST_F(PauseOverlayTest, ScreenshotThatCannotBeCreatedWritesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows cannot remove the working folder of a running program";
#endif
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir("../gone"), 0);  // the current folder is gone: nothing can be created in it
    SaveScreenshot();
    struct stat info;
    EXPECT_NE(stat("../gone", &info), 0);
}

TEST(ScreenshotWithoutKitTest, NothingIsWrittenWithoutASnapshot) {
    EnterTempDir();
    SaveScreenshot();
    EXPECT_NE(access("screenshot1.bmp", F_OK), 0);
}

// Through the real frame loop: while the overlay shows, the screen step (which also turns the
// frame time into the time scale) stands still, but frames are still measured. After a click
// on "Resume game" the overlay closes in 39 frames and the screen runs in the 40th.
TEST(PauseOverlayFrameTest, ScreenStandsStillUntilTheFortiethFrameAfterResume) {
    EnterTempDir();
    WriteKitFixturePictures();
    ASSERT_TRUE(StartTestGame());
    ScreenState = 42;  // no screen of its own: only the run timer and the border
    const float Untouched = 7.0f;  // a scale the timer step never gives

    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    RunFrame();
    EXPECT_EQ(OverlayRequested, 1);
    FrameTimeScale = Untouched;
    PushKey(SDL_KEYUP, SDLK_ESCAPE);
    for (int frame = 0; frame < 45; frame++) {
        Uint32 before = PreviousFrameTicks;
        RunFrame();
        EXPECT_GT(PreviousFrameTicks, before);
        EXPECT_EQ(FrameTimeMs, (int)(PreviousFrameTicks - before));
    }
    EXPECT_EQ(OverlayOpenness, 100.0f);

    SDL_WarpMouse(320, 115);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 1);
    RunFrame();
    EXPECT_EQ(OverlayRequested, 0);
    PushMouseButton(SDL_MOUSEBUTTONUP, 1);
    for (int frame = 1; frame <= 39; frame++) {
        RunFrame();
        EXPECT_EQ(OverlayOpenness == 0, frame == 39) << frame;
    }
    EXPECT_EQ(FrameTimeScale, Untouched);
    RunFrame();
    EXPECT_NE(FrameTimeScale, Untouched);
}
