/*
 * Runs the menu screens frame by frame without a window's events and checks where buttons slide,
 * what a click changes and which picture is drawn. The fixture writes the mouse position and
 * button straight into the input globals, calls a screen function once per frame, then reads the
 * slide values, the state globals or pixels of the screen. Slides carry over from one frame to the
 * next, so many tests first run a few hundred frames with the pointer aside to bring the buttons
 * to rest before they click.
 */
#include <gtest/gtest.h>

#include "frontend/menus.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "test_support.h"

namespace {

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestScreen(); }

    // The RGBA surface serves only as a model of the right size; the copy in display format gets
    // the colour. SDL_DisplayFormat needs a video mode, so the test screen must be open first.
    SDL_Surface* Picture(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
        SDL_Surface* art = MakeRgbaSurface(w, h);
        SDL_Surface* s = SDL_DisplayFormat(art);
        SDL_FreeSurface(art);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
        return s;
    }
    bool ScreenIs(int x, int y, Uint8 r, Uint8 g, Uint8 b) {
        Uint8 sr, sg, sb;
        ScreenRgb(x, y, &sr, &sg, &sb);
        return sr == r && sg == g && sb == b;
    }
    // Index 1 is the left button. The default Up makes a plain move, without a click.
    void Point(int x, int y, int button = Up) {
        MouseX = x;
        MouseY = y;
        MouseButtonState[1] = button;
    }
    void Frames(void (*screen)(), int count) {
        for (int i = 0; i < count; i++) screen();
    }
};

}  // namespace

TEST_F(MenusTest, SlidesComeToRestWhereDoubleArithmeticPutsThem) {
    MenuButtonSurfaces[0] = Picture(200, 32, 0, 0, 255);
    Point(600, 10);
    int firstFrameAtRest = 0;
    for (int frame = 1; frame <= 1000; frame++) {
        RunMainMenu();
        // The cast comes before the subtraction, so this notes the first frame in which the title
        // slide truncates to 256.
        if (!firstFrameAtRest && (int)TitleSlide - 257 == -1) firstFrameAtRest = frame;
    }
    EXPECT_EQ(firstFrameAtRest, 109);
    // Compared exactly on purpose: the slide stops just short of 257 and so truncates to 256.
    // Float steps or a reordered formula would end on other digits and could move the picture by a
    // pixel.
    EXPECT_EQ(TitleSlide, 256.9999999999994);
    EXPECT_EQ(MenuButtonSlide[0], 174.99999999999991);
    EXPECT_EQ((int)MenuButtonSlide[4] - 200, -26);
    // The picture spans trunc(v) - 200 to trunc(v) - 1.
    EXPECT_TRUE(ScreenIs(173, 275, 0, 0, 255));
    // 174.99... truncates to 174, which puts the left edge at -26 and the last of 200 columns at
    // 173. The 32 rows run from 275 to 306.
    EXPECT_FALSE(ScreenIs(174, 275, 0, 0, 255));
    EXPECT_TRUE(ScreenIs(0, 306, 0, 0, 255));
    EXPECT_FALSE(ScreenIs(0, 307, 0, 0, 255));

    Point(100, 280);
    Frames(RunMainMenu, 400);
    // Hovering lets this one button out to a truncated 199, while its neighbour stays at 174.
    EXPECT_EQ((int)MenuButtonSlide[0] - 200, -1) << "hovered";
    EXPECT_EQ((int)MenuButtonSlide[1] - 200, -26);

    Point(600, 10);
    Frames(RunBackButton, 400);
    // The back button comes in from the right edge, so its left side is 640 minus the slide: 640 -
    // 174 = 466 at rest and 640 - 199 = 441 when hovered.
    EXPECT_EQ(640 - (int)BackButtonSlide, 466);
    Point(600, 450);
    Frames(RunBackButton, 400);
    EXPECT_EQ(640 - (int)BackButtonSlide, 441) << "hovered";
}

TEST_F(MenusTest, FirstFramesSlideInFromTheEdges) {
    MenuButtonSurfaces[0] = Picture(200, 32, 0, 0, 255);
    BackButtonSurface = Picture(200, 32, 255, 0, 255);
    Point(600, 10);
    RunMainMenu();
    EXPECT_EQ((int)TitleSlide - 257, -245);
    // After one frame the slide truncates to 17, so the button spans -183 to 16. The back button
    // mirrors it and starts at 640 - 17 = 623.
    EXPECT_TRUE(ScreenIs(16, 275, 0, 0, 255));
    EXPECT_FALSE(ScreenIs(17, 275, 0, 0, 255));
    RunBackButton();
    EXPECT_TRUE(ScreenIs(623, 440, 255, 0, 255));
    EXPECT_FALSE(ScreenIs(622, 440, 255, 0, 255));
}

// Once hovered, a button moves out under the pointer and so stays hovered further out. Coming
// back from hovered it rests a hair above 175 rather than below, one pixel further out than before.
TEST_F(MenusTest, HoverHasHysteresis) {
    struct Step {
        void (*screen)();
        const double* slide;
        int mouseX, mouseY;  // a first step with no hover sets the button at rest
        bool settlesHovered;
    } steps[] = {
        {RunMainMenu, &MenuButtonSlide[0], 600, 280, false},  {RunMainMenu, &MenuButtonSlide[0], 175, 280, false},
        {RunMainMenu, &MenuButtonSlide[0], 174, 280, true},   {RunMainMenu, &MenuButtonSlide[0], 199, 280, true},
        {RunMainMenu, &MenuButtonSlide[0], 200, 280, false},  {RunMainMenu, &MenuButtonSlide[0], 176, 280, false},
        {RunMainMenu, &MenuButtonSlide[0], 175, 280, true},   {RunBackButton, &BackButtonSlide, 0, 450, false},
        {RunBackButton, &BackButtonSlide, 465, 450, false},   {RunBackButton, &BackButtonSlide, 466, 450, true},
        {RunBackButton, &BackButtonSlide, 441, 450, true},    {RunBackButton, &BackButtonSlide, 440, 450, false},
        {RunBackButton, &BackButtonSlide, 464, 450, false},   {RunBackButton, &BackButtonSlide, 465, 450, true},
    };
    // The steps share the slides and depend on their order: the pointer at 175 does not hover
    // before the first hover but does after it, and the back button does the same at 465.
    for (const Step& s : steps) {
        Point(s.mouseX, s.mouseY);
        Frames(s.screen, 400);
        // 190 lies between the two resting places, about 175 and just under 200, so it tells them
        // apart whichever side of 175 the slide settles on.
        EXPECT_EQ(*s.slide > 190, s.settlesHovered) << "pointer at " << s.mouseX << "," << s.mouseY;
    }
}

TEST_F(MenusTest, MainMenuButtonsActOnAFreshClickOnly) {
    struct Case {
        int y, button;
        int state;
        Uint8 quit;
    } cases[] = {
        {280, Pressed, NewGame, 0},      {320, Pressed, Options, 0}, {360, Pressed, Instructions, 0},
        {400, Pressed, Credits, 0},      {466, Pressed, MainMenu, 1}, {435, Held, MainMenu, 0},
        {310, Pressed, MainMenu, 0},  // between two buttons
        {467, Pressed, MainMenu, 0},  // below the last
    };
    for (const Case& c : cases) {
        ScreenState = MainMenu;
        QuitRequested = 0;
        Point(600, 10);
        // Brings the buttons to rest with the pointer aside, so the single frame after it tests
        // the click and not the slide.
        Frames(RunMainMenu, 300);
        Point(100, c.y, c.button);
        RunMainMenu();
        EXPECT_EQ(ScreenState, c.state) << "row " << c.y;
        EXPECT_EQ(QuitRequested, c.quit) << "row " << c.y;
    }
}

TEST_F(MenusTest, BackButtonLeadsEverySecondaryScreenHome) {
    void (*screens[])() = {RunOptionsScreen, RunInstructionsScreen, RunCreditsScreen};
    for (void (*screen)() : screens) {
        // Credits stands in for any state but MainMenu, so a switch home shows whichever of the
        // three screens is running.
        ScreenState = Credits;
        Point(0, 10);
        Frames(screen, 300);
        // At rest the button starts at 465 or 466, depending on whether it was hovered before. 464
        // misses it in both cases and 470 hits it in both.
        Point(464, 450, Pressed);
        screen();
        EXPECT_EQ(ScreenState, Credits) << "left of the button at rest";
        Point(470, 450, Held);
        screen();
        EXPECT_EQ(ScreenState, Credits) << "a held button does nothing";
        Point(470, 450, Pressed);
        screen();
        EXPECT_EQ(ScreenState, MainMenu);
    }
}

TEST_F(MenusTest, ToggleFlipsAtOnceButItsPictureAFrameLater) {
    ToggleOnSurface = Picture(101, 31, 0, 255, 0);
    ToggleOffSurface = Picture(101, 31, 255, 0, 0);
    Point(300, 130, Pressed);
    // The click flips the option within this frame, yet the pixel check below still finds green;
    // red shows up in the next frame.
    RunOptionsScreen();
    EXPECT_EQ(CameraZoomEnabled, 0);
    EXPECT_EQ(ScreenOverlayEnabled, 1);
    EXPECT_TRUE(ScreenIs(270, 120, 0, 255, 0)) << "still the picture for on";
    Point(300, 130, Held);
    RunOptionsScreen();
    EXPECT_EQ(CameraZoomEnabled, 0);
    EXPECT_TRUE(ScreenIs(270, 120, 255, 0, 0));
    Point(300, 200, Pressed);
    RunOptionsScreen();
    // Setting Pressed again by hand counts as a second fresh click, so the option flips twice and
    // ends on.
    Point(300, 200, Pressed);
    RunOptionsScreen();
    EXPECT_EQ(ScreenOverlayEnabled, 1) << "two clicks flip it back";
}

// The switches answer over 101 by 31 pixels whatever their pictures' sizes.
TEST_F(MenusTest, ToggleHitAreaIsFixed) {
    // A picture much smaller than the switch: a hit area taken from its size would miss the far
    // corner at 370, 150.
    ToggleOnSurface = Picture(5, 5, 0, 255, 0);
    struct Case {
        int x, y;
        Uint8 zoom, overlay;
    } cases[] = {
        {270, 120, 0, 1}, {370, 150, 0, 1}, {269, 130, 1, 1}, {371, 130, 1, 1}, {300, 119, 1, 1},
        {300, 151, 1, 1}, {270, 190, 1, 0}, {370, 220, 1, 0}, {300, 189, 1, 1}, {300, 221, 1, 1},
    };
    for (const Case& c : cases) {
        // Both options start each case on, so a 0 in the table means that this click flipped it.
        // The edges are inclusive: 270 to 370 is 101 columns and 120 to 150 is 31 rows.
        CameraZoomEnabled = 1;
        ScreenOverlayEnabled = 1;
        Point(c.x, c.y, Pressed);
        RunOptionsScreen();
        EXPECT_EQ(CameraZoomEnabled, c.zoom) << c.x << "," << c.y;
        EXPECT_EQ(ScreenOverlayEnabled, c.overlay) << c.x << "," << c.y;
    }
}
