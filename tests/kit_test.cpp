/*
 * Tests the kit's pictures, its mouse pointer and its buttons by setting the input globals MouseX,
 * MouseY and MouseButtonState, drawing on a black screen and reading pixels back. The fixture
 * pictures give cells their own colours, so a pixel tells which cell was drawn there and whether
 * it was the lit one. The input globals and FakeAppState outlive a test, so a value left changed
 * may affect the next test in the same process.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "test_support.h"

// Under the dummy video driver the original SDL 1.2 always reports every focus bit and
// sdl12-compat never reports the mouse focus; this program answers for SDL instead, so the
// pointer tests read the same on both libraries and a test can take the focus away.
static Uint8 FakeAppState = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE;
// A definition in the program takes precedence over the one in the shared library; extern "C"
// gives it the same linker name.
extern "C" Uint8 SDL_GetAppState(void) { return FakeAppState; }

const KitColour Black = {0, 0, 0};

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartKitWithFixtures();
        FillScreen(Black);
    }
};

TEST_F(KitTest, InitLoadsThePicturesAndMakesScreenSizedWorkSurfaces) {
    ASSERT_NE(KitFont, nullptr);
    ASSERT_NE(KitButtonSheet, nullptr);
    ASSERT_NE(KitBarPicture, nullptr);
    ASSERT_NE(KitCursorSheet, nullptr);
    // The font and pointer carry alpha in their pixels, while the bar marks its see-through pixels
    // by a colour key.
    EXPECT_NE(KitFont->format->Amask, 0u);
    EXPECT_NE(KitCursorSheet->format->Amask, 0u);
    EXPECT_TRUE(KitBarPicture->flags & SDL_SRCCOLORKEY);
    for (SDL_Surface* s : {GameSnapshot, BlurredBackdrop}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 640);
        EXPECT_EQ(s->h, 480);
        EXPECT_EQ(s->format->BitsPerPixel, ScreenSurface->format->BitsPerPixel);
        EXPECT_NE(s, ScreenSurface);
    }
    EXPECT_NE(GameSnapshot, BlurredBackdrop);
}

// The first call draws nothing and sets PointerPrimed. The next draws a cell of 96 by 96 pixels
// starting 48 before the mouse: columns 200 - 48 = 152 to 247, rows 102 to 197.
TEST_F(KitTest, PointerIsFrameThreeCentredOnTheMouseFromTheSecondFrameOn) {
    MouseX = 200;
    MouseY = 150;
    DrawKitCursor();
    EXPECT_EQ(PointerPrimed, 1);
    EXPECT_TRUE(ScreenIs(200, 150, Black)) << "nothing on the first frame";

    DrawKitCursor();
    EXPECT_TRUE(ScreenIs(152, 102, KitPointerColour(3)));
    EXPECT_TRUE(ScreenIs(247, 197, KitPointerColour(3)));
    EXPECT_TRUE(ScreenIs(151, 150, Black));
    EXPECT_TRUE(ScreenIs(248, 150, Black));
    EXPECT_TRUE(ScreenIs(200, 101, Black));
    EXPECT_TRUE(ScreenIs(200, 198, Black));
}

TEST_F(KitTest, PointerNearTheEdgesIsClipped) {
    // Uses up the first call, which draws nothing.
    DrawKitCursor();
    for (int corner = 0; corner < 2; corner++) {
        MouseX = corner ? 639 : 0;
        MouseY = corner ? 479 : 0;
        DrawKitCursor();
        EXPECT_TRUE(ScreenIs(MouseX, MouseY, KitPointerColour(3)));
    }
}

TEST_F(KitTest, NoPointerWithoutMouseFocus) {
    MouseX = 300;
    MouseY = 300;
    DrawKitCursor();
    FakeAppState = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    // The pointer is already primed here, so the missing focus alone keeps it away; the call after
    // the bit returns confirms that.
    DrawKitCursor();
    EXPECT_TRUE(ScreenIs(300, 300, Black));
    FakeAppState |= SDL_APPMOUSEFOCUS;
    DrawKitCursor();
    EXPECT_TRUE(ScreenIs(300, 300, KitPointerColour(3)));
}

// Which sheet cell shows at points of every part of a frame drawn around the body at (170, 100):
// corners, edges, the 6-pixel pieces that finish the 300-pixel runs, and just outside.
TEST_F(KitTest, ButtonFrameDrawsEachCellInItsPlace) {
    // The body fills columns 170 to 469 and rows 100 to 114, with a border of 21 pixels around it,
    // so the frame spans 149 to 490 and 79 to 135.
    struct Point {
        int x, y, cell;  // cell -1: untouched
    } points[] = {
        {149, 79, 0},   {169, 99, 0},   {149, 115, 1},  {169, 135, 1},  {470, 79, 2},
        {490, 99, 2},   {470, 115, 3},  {490, 135, 3},  {170, 115, 4},  {463, 135, 4},
        {464, 115, 4},  {469, 135, 4},  {470, 100, 5},  {490, 114, 5},  {170, 79, 6},
        {463, 99, 6},   {469, 79, 6},   {149, 100, 7},  {169, 114, 7},  {170, 100, 8},
        {293, 114, 8},  {469, 100, 8},  {148, 100, -1}, {491, 100, -1}, {300, 78, -1},
        {300, 136, -1},
    };
    for (Uint8 lit = 0; lit < 2; lit++) {
        FillScreen(Black);
        DrawKitButtonFrame(170, 100, lit);
        for (const Point& p : points) {
            KitColour expected = p.cell < 0 ? Black : KitCellColour(p.cell, lit);
            EXPECT_TRUE(ScreenIs(p.x, p.y, expected)) << p.x << "," << p.y << " lit " << (int)lit;
        }
    }
}

// The hit area (x 157 to 482, rows y - 20 to y + 20) lies inside the frame (x 149 to 490,
// rows y - 28 to y + 28): the frame's border neither lights nor clicks the button.
TEST_F(KitTest, ButtonLightsAndClicksOnlyInsideItsHitArea) {
    const int y = 200;
    struct Case {
        int mx, my;
        bool inside;
    } cases[] = {
        {157, 180, true},  {482, 220, true},  {320, 200, true},  {156, 200, false},
        {483, 200, false}, {320, 179, false}, {320, 221, false}, {150, 200, false},
        {488, 200, false}, {320, 174, false}, {320, 226, false},
    };
    for (const Case& c : cases) {
        MouseX = c.mx;
        MouseY = c.my;
        // Held must not click, or a button kept down would click again on each frame; lighting
        // depends on position alone.
        for (int phase : {Up, Held, Pressed}) {
            MouseButtonState[1] = phase;
            FillScreen(Black);
            bool clicked = KitButton(y, "Exit");
            EXPECT_EQ(clicked, c.inside && phase == Pressed) << c.mx << "," << c.my << " phase " << phase;
            // The body covers rows 193 to 207 here and the label starts at column 298, so this
            // point shows the bare body.
            EXPECT_TRUE(ScreenIs(200, 195, KitCellColour(8, c.inside))) << c.mx << "," << c.my;
        }
    }
    MouseButtonState[1] = Up;
}

TEST_F(KitTest, ButtonFrameAndLabelSitAroundTheCentreRow) {
    MouseX = MouseY = 0;
    KitButton(300, "Exit");
    EXPECT_TRUE(ScreenIs(149, 272, KitCellColour(0, 0)));
    EXPECT_TRUE(ScreenIs(490, 328, KitCellColour(3, 0)));
    EXPECT_TRUE(ScreenIs(149, 271, Black));
    EXPECT_TRUE(ScreenIs(298, 290, KitGlyphColour(KitGlyphIndex('E'))));
    // For y = 300 the label starts at row 290, while the top border runs from 272 to 292, so the
    // pixel left of the label belongs to cell 6.
    EXPECT_TRUE(ScreenIs(297, 290, KitCellColour(6, 0)));
    EXPECT_TRUE(ScreenIs(298 + 33 + 14, 310, KitGlyphColour(KitGlyphIndex('t'))));
}

TEST(KitWithoutPicturesTest, EverythingStillRunsAndButtonsStillClick) {
    OpenTestScreen();
    EnterTempDir();
    InitOverlayKit();
    EXPECT_EQ(KitFont, nullptr);
    EXPECT_EQ(KitButtonSheet, nullptr);
    EXPECT_EQ(KitBarPicture, nullptr);
    EXPECT_EQ(KitCursorSheet, nullptr);
    ASSERT_NE(GameSnapshot, nullptr);
    ASSERT_NE(BlurredBackdrop, nullptr);
    DrawKitCursor();
    // The second call is the one that would draw, so it must cope with the missing sheet.
    DrawKitCursor();
    DrawKitText(10, 10, "text", AlignLeft);
    MouseX = 320;
    MouseY = 100;
    MouseButtonState[1] = Pressed;
    EXPECT_TRUE(KitButton(100, "Exit"));
}
