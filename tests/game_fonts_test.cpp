#include <gtest/gtest.h>

#include "frontend/game_fonts.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "test_support.h"

namespace {

const int Untrimmed = -1;

class GameFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        for (int& w : widths) w = Untrimmed;
        SDL_FillRect(ScreenSurface, nullptr, 0);
    }
    void SaveFonts() {
        ASSERT_TRUE(SaveTestFont("Media/Game/fonts/normal.png", 40, widths));
        ASSERT_TRUE(SaveTestFont("Media/Game/fonts/small.png", 30, widths));
        LoadGameFonts();
    }
    // Whether a glyph's green dot landed at the screen pixel.
    bool InkAt(int x, int y) {
        Uint8 r, g, b;
        ScreenRgb(x, y, &r, &g, &b);
        return r == 0 && g == 255 && b == 0;
    }
    int InkCount() {
        int count = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) count += InkAt(x, y);
        }
        return count;
    }
    int widths[95];
};

}  // namespace

TEST_F(GameFontsTest, MarkerTrimsEachGlyphToItsInk) {
    widths['A' - 32] = 20;
    widths['C' - 32] = 0;
    widths['~' - 32] = 5;
    widths['S' - 32] = 37;
    SaveFonts();
    struct Case {
        char c;
        int normalWidth, smallWidth;
    } cases[] = {{'A', 20, 20}, {'B', 38, 28}, {'C', 0, 0}, {'~', 5, 5}, {'S', 37, 28}, {' ', 38, 28}};
    for (const Case& c : cases) {
        const SDL_Rect& normal = NormalFont.glyphs[c.c - 32];
        const SDL_Rect& small = SmallFont.glyphs[c.c - 32];
        EXPECT_EQ(normal.w, c.normalWidth) << c.c;
        EXPECT_EQ(small.w, c.smallWidth) << c.c;
        EXPECT_EQ(normal.x, 1);
        EXPECT_EQ(normal.y, 40 * (c.c - 32) + 1);
        EXPECT_EQ(normal.h, 38);
        EXPECT_EQ(small.y, 30 * (c.c - 32) + 1);
        EXPECT_EQ(small.h, 28);
    }
}

// The marker is the whole pixel value: red that is not fully opaque does not trim.
TEST_F(GameFontsTest, NearlyOpaqueRedIsNotTheMarker) {
    SDL_Surface* sheet = MakeRgbaSurface(40, 95 * 40);
    FillRgba(sheet, 10, 1, 30, 1, 255, 0, 0, 254);
    FillRgba(sheet, 10, 41, 30, 1, 255, 0, 0, 255);
    ASSERT_TRUE(SavePng("Media/Game/fonts/normal.png", sheet));
    LoadGameFonts();
    EXPECT_EQ(NormalFont.glyphs[0].w, 38);
    EXPECT_EQ(NormalFont.glyphs[1].w, 8);
}

TEST_F(GameFontsTest, PenAdvancesByTheTrimmedWidthLessTheOverlap) {
    widths['A' - 32] = 20;
    widths['C' - 32] = 0;
    widths['b' - 32] = 10;
    SaveFonts();
    struct Case {
        const char* text;
        std::vector<int> inkColumns;  // where each drawn glyph's dot lands
    } cases[] = {
        {"ABA", {100, 116, 150}},
        {"ACA", {100, 112}},      // a glyph of width 0 draws nothing and steps back
        {"A\x01" "A", {100, 150}},  // no glyph: a space's room, nothing drawn
        {"A\xC3" "A", {100, 150}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SDL_FillRect(ScreenSurface, nullptr, 0);
        DrawNormalText(100, 200, c.text);
        for (int x : c.inkColumns) EXPECT_TRUE(InkAt(x, 210)) << c.text << " at " << x;
        EXPECT_EQ(InkCount(), (int)c.inkColumns.size()) << c.text;
    }
    SDL_FillRect(ScreenSurface, nullptr, 0);
    DrawSmallText("bAb", 300);
    EXPECT_TRUE(InkAt(20, 310));
    EXPECT_TRUE(InkAt(28, 310));
    EXPECT_TRUE(InkAt(46, 310));
    EXPECT_EQ(InkCount(), 3);
}

TEST_F(GameFontsTest, TextPastTheScreenEdgeIsClipped) {
    SaveFonts();
    DrawNormalText(600, 0, "WWWW");
    // A pen that ran on past the largest screen coordinate would come round onto the screen.
    DrawNormalText(32700, 100, std::string(1000, 'W').c_str());
    EXPECT_TRUE(InkAt(600, 10));
    EXPECT_TRUE(InkAt(634, 10));
    EXPECT_EQ(InkCount(), 2);
}

// A sheet too small for its cells: glyphs it does not hold keep their full width and the scan
// never reads outside the picture.
TEST_F(GameFontsTest, ShortNarrowSheetIsNeverOverread) {
    SDL_Surface* sheet = MakeRgbaSurface(30, 100);
    FillRgba(sheet, 0, 1, 30, 1, 255, 0, 0, 255);
    ASSERT_TRUE(SavePng("Media/Game/fonts/normal.png", sheet));
    LoadGameFonts();
    ASSERT_NE(NormalFont.sheet, nullptr);
    EXPECT_EQ(NormalFont.glyphs[0].w, 38);
    EXPECT_EQ(NormalFont.glyphs[94].w, 38);
    DrawNormalText(10, 10, " ~");
}

TEST_F(GameFontsTest, MissingFontsDrawNothing) {
    LoadGameFonts();
    EXPECT_EQ(NormalFont.sheet, nullptr);
    EXPECT_EQ(SmallFont.sheet, nullptr);
    DrawNormalText(10, 10, "Best Time");
    DrawSmallText("Camera zoom", 100);
    EXPECT_EQ(InkCount(), 0);
}
