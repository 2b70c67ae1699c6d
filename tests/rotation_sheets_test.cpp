/*
 * Checks the sheets of turned pictures: a picture file becomes one surface of 40 frames stacked
 * downwards, and FrameForAngle picks the frame for an angle in radians. The fixture opens the
 * screen and enters a temporary folder first, since the tests make their own PNG files and compare
 * sheet pixels with colours mapped to the screen's format.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "test_support.h"

TEST(FrameForAngleTest, PicksTheFrameTurnedBackByTheAngle) {
    struct Case {
        float angle;
        int frame;
    } cases[] = {
        {0.0f, 0},         {0.1f, 0},        {-0.1f, 0},        {0.2f, 39},       {-0.2f, 1},
        {0.78539819f, 35}, {1.5707964f, 30}, {-1.5707964f, 10}, {3.1415927f, 20}, {-3.1415927f, 20},
        {4.712389f, 11},   {7.0f, 36},       {-7.0f, 4},        {3.1f, 21},       {-3.1f, 19},
    };
    // A frame is a fortieth of a turn, about 0.15708 radians. The quotient is cut towards zero and
    // counted backwards: 0.2 gives 1.27, so one back from 40 is 39, while 0.1 and -0.1 both stay
    // at 0. 7.0 gives 44, which wraps to 36.
    for (const Case& c : cases) EXPECT_EQ(FrameForAngle(c.angle), c.frame) << c.angle;
}

// Angles beyond a 32-bit quotient, or not numbers at all, still give a frame of the sheet.
TEST(FrameForAngleTest, AnyAngleGivesAFrameOfTheSheet) {
    // C++ defines no conversion to int for NaN or values out of range, so only the bounds 0 to 39
    // are asked for, not a certain frame.
    for (float angle : {1.0e12f, -1.0e30f, NAN, INFINITY, -INFINITY}) {
        int frame = FrameForAngle(angle);
        EXPECT_GE(frame, 0) << angle;
        EXPECT_LT(frame, 40) << angle;
    }
}

class RotationSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
    }
    // A picture filled with one colour and one marker pixel, saved as PNG.
    void SavePicture(const std::string& path, int w, int h, int markX = -1, int markY = -1) {
        SDL_Surface* art = MakeRgbaSurface(w, h);
        FillRgba(art, 0, 0, w, h, 200, 40, 40, 255);
        if (markX >= 0) SetRgba(art, markX, markY, 10, 220, 10, 255);
        ASSERT_TRUE(SavePng(path, art));
        SDL_FreeSurface(art);
    }
    Uint32 Rgb(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(ScreenSurface->format, r, g, b); }
};

TEST_F(RotationSheetTest, SquarePictureGivesFortyStackedFrames) {
    SavePicture("square.png", 32, 32);
    RotationSheet sheet = {};
    BuildRotationSheet("square.png", sheet);
    ASSERT_NE(sheet.surface, nullptr);
    EXPECT_EQ(sheet.surface->w, 32);
    EXPECT_EQ(sheet.surface->h, 1280);
    EXPECT_TRUE(sheet.surface->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(sheet.surface->format->colorkey, Rgb(0, 255, 255));
    for (int k = 0; k < 40; k++) {
        EXPECT_EQ(sheet.frames[k].x, 0);
        EXPECT_EQ(sheet.frames[k].y, k * 32);
        EXPECT_EQ(sheet.frames[k].w, 32);
        EXPECT_EQ(sheet.frames[k].h, 32);
    }
    // The picture's middle is in every frame; a turned frame's corners stay see-through.
    EXPECT_EQ(GetPixel(sheet.surface, 16, 5 * 32 + 16), Rgb(200, 40, 40));
    // Frame 5 is turned by 45 degrees, so the frame's corner lies outside the turned square.
    EXPECT_EQ(GetPixel(sheet.surface, 0, 5 * 32 + 31), Rgb(0, 255, 255));
    EXPECT_EQ(GetPixel(sheet.surface, 1, 10 * 32 + 30), Rgb(200, 40, 40)) << "a quarter turn keeps its corners";
}

// The pivot comes from the width: a taller picture sits low in its frames and loses its bottom.
TEST_F(RotationSheetTest, TallPictureIsPivotedOnItsWidth) {
    SavePicture("tall.png", 30, 40, 15, 15);
    RotationSheet sheet = {};
    BuildRotationSheet("tall.png", sheet);
    ASSERT_NE(sheet.surface, nullptr);
    EXPECT_EQ(sheet.surface->w, 40);
    EXPECT_EQ(sheet.surface->h, 1600);
    // Half the width, 15, is the pivot both ways: picture row 0 lands on row 20 - 15 = 5, and row
    // 39 shows picture row 34.
    EXPECT_EQ(GetPixel(sheet.surface, 19, 20), Rgb(10, 220, 10)) << "point (15, 15) at the frame's centre";
    EXPECT_EQ(GetPixel(sheet.surface, 19, 39), Rgb(200, 40, 40));
    EXPECT_EQ(GetPixel(sheet.surface, 19, 4), Rgb(0, 255, 255)) << "nothing above the picture's top";
}

TEST_F(RotationSheetTest, CyanInThePictureStaysSeeThrough) {
    SDL_Surface* art = MakeRgbaSurface(20, 20);
    FillRgba(art, 0, 0, 20, 20, 200, 40, 40, 255);
    FillRgba(art, 8, 8, 4, 4, 0, 255, 255, 255);
    ASSERT_TRUE(SavePng("holed.png", art));
    RotationSheet sheet = {};
    BuildRotationSheet("holed.png", sheet);
    ASSERT_NE(sheet.surface, nullptr);
    // The hole covers 8 to 11 both ways, around the pivot, so the middle pixel stays inside it at
    // every turn.
    for (int k : {0, 7, 23}) EXPECT_EQ(GetPixel(sheet.surface, 10, k * 20 + 10), Rgb(0, 255, 255)) << k;
}

TEST_F(RotationSheetTest, UnusablePictureLeavesTheSheetAsItWas) {
    // SDL 1.2 holds a rectangle's y in 16 signed bits: with 840 pixels the last frame starts at 39
    // * 840 = 32760, within 32767, but 841 would need 32799.
    SavePicture("huge.png", 841, 4);
    SavePicture("largest.png", 2, 840);
    WriteTextFile("broken.png", "no picture here");
    for (const char* path : {"missing.png", "broken.png", "huge.png"}) {
        RotationSheet sheet = {};
        BuildRotationSheet(path, sheet);
        EXPECT_EQ(sheet.surface, nullptr) << path;
        EXPECT_EQ(sheet.frames[39].y, 0) << path;
        EXPECT_EQ(sheet.frames[39].h, 0) << path;
    }
    RotationSheet sheet = {};
    BuildRotationSheet("largest.png", sheet);
    ASSERT_NE(sheet.surface, nullptr);
    EXPECT_EQ(sheet.frames[39].y, 39 * 840);
}

TEST_F(RotationSheetTest, PersonSheetsComeFromTheNumberedPictures) {
    // The widths 10, 11, 13 and 14 tell which picture each sheet was built from.
    for (int i : {0, 1, 3, 4}) SavePicture("Media/Game/persons/" + std::to_string(i) + ".png", 10 + i, 10);
    LoadPersonSheets();
    for (int i : {0, 1, 3, 4}) {
        ASSERT_NE(PersonSheets[i].surface, nullptr) << i;
        EXPECT_EQ(PersonSheets[i].surface->w, 10 + i);
    }
    EXPECT_EQ(PersonSheets[2].surface, nullptr) << "no picture, no zombies drawn";
}
