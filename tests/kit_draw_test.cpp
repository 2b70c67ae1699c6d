/*
 * Tests text drawing and the blurred backdrop by drawing on a 640 by 480 screen and reading pixels
 * back. In the text tests a glyph's colour tells which glyph was drawn, so one pixel shows both
 * place and character. The blur tests run MakeBlurredBackdrop on the globals ScreenSurface and
 * BlurredBackdrop and compare the outcome with a slow, plain calculation or with simple expected
 * values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit_fixture.h"
#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "test_support.h"

// The glyph number is the character code less 32: '0' is 48 and gives 16. Codes 31 and 127 lie
// just outside the range, and (char)200 is negative where char is signed.
TEST(KitGlyphTest, PrintableCharactersMapInOrderAndTheRestToSpace) {
    struct Case {
        char c;
        int glyph;
    } cases[] = {
        {' ', 0}, {'!', 1}, {'0', 16}, {'A', 33}, {'z', 90}, {'~', 94},
        {'\0', 0}, {'\t', 0}, {'\n', 0}, {(char)31, 0}, {(char)127, 0}, {(char)200, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KitGlyphIndex(c.c), c.glyph) << (int)c.c;
}

class KitTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartKitWithFixtures();
        ASSERT_NE(KitFont, nullptr);
    }
};

const KitColour Black = {0, 0, 0};

// The pen counts 11 columns a character and centring takes off half the sum, rounded down: "Resume
// game" has 11 characters, 121 / 2 gives 60, and 320 - 60 is 260.
TEST_F(KitTextTest, PenStartsWhereTheAlignmentPutsIt) {
    struct Case {
        const char* text;
        int x;
        TextAlign align;
        int start;
    } cases[] = {
        {"Exit", 320, AlignCentre, 298},
        {"Resume game", 320, AlignCentre, 260},
        {"abc", 320, AlignCentre, 304},  // 16.5 floors to 16
        {"Ab", 100, AlignLeft, 100},
        {"Ab", 620, AlignRight, 598},
    };
    for (const Case& c : cases) {
        FillScreen(Black);
        DrawKitText(c.x, 50, c.text, c.align);
        int n = (int)strlen(c.text);
        // The last box starts 11 * (n - 1) columns after the first and is 15 wide: for "Exit", 298
        // + 33 + 14 = 345.
        int lastEnd = c.start + 11 * (n - 1) + 14;
        EXPECT_TRUE(ScreenIs(c.start - 1, 50, Black)) << c.text;
        EXPECT_TRUE(ScreenIs(c.start, 50, KitGlyphColour(KitGlyphIndex(c.text[0])))) << c.text;
        EXPECT_TRUE(ScreenIs(lastEnd, 70, KitGlyphColour(KitGlyphIndex(c.text[n - 1])))) << c.text;
        EXPECT_TRUE(ScreenIs(lastEnd + 1, 70, Black)) << c.text;
        EXPECT_TRUE(ScreenIs(c.start, 49, Black)) << c.text;
        EXPECT_TRUE(ScreenIs(c.start, 71, Black)) << c.text;
    }
}

// Glyph boxes are 15 wide but the pen moves 11: each glyph covers the last 4 columns of the one
// before, and an unknown character still takes its place as a space.
TEST_F(KitTextTest, LaterGlyphsOverlapEarlierOnesAndUnknownCharactersAreSpaces) {
    FillScreen(Black);
    // The boxes cover columns 10 to 24, 21 to 35 and 32 to 46, so 21 and 32 are where the next
    // glyph takes over.
    DrawKitText(10, 100, "A\tB", AlignLeft);
    EXPECT_TRUE(ScreenIs(20, 100, KitGlyphColour(33)));
    EXPECT_TRUE(ScreenIs(21, 100, KitGlyphColour(0)));
    EXPECT_TRUE(ScreenIs(31, 100, KitGlyphColour(0)));
    EXPECT_TRUE(ScreenIs(32, 100, KitGlyphColour(34)));
    EXPECT_TRUE(ScreenIs(46, 100, KitGlyphColour(34)));
}

TEST_F(KitTextTest, TextOffTheScreenIsClipped) {
    FillScreen(Black);
    DrawKitText(-5, -10, "Hello", AlignLeft);
    // Five characters take 55 columns, so the pen starts at 595 and 'o' at 639: just its first
    // column is on the screen.
    DrawKitText(650, 470, "Hello", AlignRight);
    EXPECT_TRUE(ScreenIs(0, 0, KitGlyphColour(KitGlyphIndex('H'))));
    EXPECT_TRUE(ScreenIs(639, 479, KitGlyphColour(KitGlyphIndex('o'))));
}

// The blur exactly as the game describes it: buffers indexed x, then y, then channel, every
// pixel read and written through the pixel helpers and SDL's colour conversions.
static Uint8 RefA[640][480][3], RefB[640][480][3];

// Sets a pixel to the mean of its four neighbours at distance d. The outer d pixels of `to` are
// not written and keep what they held. The sum is at most 4 * 255 + 1, so the result fits a byte;
// bias shifts the rounding, as a sum of 43 gives 10 with bias 0 and 11 with bias 1.
static void ReferencePass(Uint8 (&from)[640][480][3], Uint8 (&to)[640][480][3], int d, int bias) {
    for (int x = d; x <= 639 - d; x++) {
        for (int y = d; y <= 479 - d; y++) {
            for (int c = 0; c < 3; c++) {
                to[x][y][c] = (Uint8)((from[x][y + d][c] + from[x + d][y][c] + from[x][y - d][c] +
                                       from[x - d][y][c] + bias) / 4);
            }
        }
    }
}

static void ReferenceBlur(SDL_Surface* screen, SDL_Surface* backdrop) {
    for (int x = 0; x < 640; x++) {
        for (int y = 0; y < 480; y++) {
            SDL_GetRGB(GetPixel(screen, x, y), screen->format, &RefA[x][y][0], &RefA[x][y][1], &RefA[x][y][2]);
        }
    }
    // The passes skip the margins, so RefB needs the screen's values there; as a static array it
    // would otherwise hold those of the previous call.
    memcpy(RefB, RefA, sizeof(RefA));
    ReferencePass(RefA, RefB, 3, 0);
    ReferencePass(RefB, RefA, 3, 1);
    // These six passes also reach the pixels 1 and 2 steps from the edge, which the distance of 3
    // left alone. An even number of passes in all leaves the result in RefA.
    for (int i = 0; i < 3; i++) {
        ReferencePass(RefA, RefB, 1, 0);
        ReferencePass(RefB, RefA, 1, 0);
    }
    for (int x = 0; x < 640; x++) {
        for (int y = 0; y < 480; y++) {
            Uint8* p = RefA[x][y];
            for (int c = 0; c < 3; c++) p[c] = p[c] + 50 > 255 ? 255 : p[c] + 50;
            PutPixel(backdrop, x, y, SDL_MapRGB(backdrop->format, p[0], p[1], p[2]));
        }
    }
}

static SDL_Surface* MakeSurface(int bits, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, bits, r, g, b, a);
    if (s && s->format->palette) {
        SDL_Color colours[256];
        // The odd multipliers give every entry a different value in each channel modulo 256, so no
        // two palette colours are equal and a pixel number stands for one colour.
        for (int i = 0; i < 256; i++) colours[i] = {(Uint8)(i * 37), (Uint8)(i * 91), (Uint8)(i * 13), 0};
        SDL_SetColors(s, colours, 0, 256);
    }
    return s;
}

// Raw noise in every bit of every pixel (so also in bits that are no colour channel), with
// flat black and white blocks so the brightening's cap and the edges are crossed too.
static void FillNoise(SDL_Surface* s, unsigned seed) {
    srand(seed);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) PutPixel(s, x, y, (Uint32)rand() << 16 ^ (Uint32)rand());
    }
    SDL_Rect black = {0, 0, 40, 40}, white = {600, 440, 40, 40};
    SDL_FillRect(s, &black, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_FillRect(s, &white, SDL_MapRGB(s->format, 255, 255, 255));
}

class BlurTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        InitOverlayKit();
        ASSERT_NE(BlurredBackdrop, nullptr);
    }
};

// The fast blur against the literal one, for the X display's layout and for layouts that take
// the general path (other channel order, 24, 16 and 8 bits, screen and backdrop unlike).
TEST_F(BlurTest, MatchesTheLiteralPassesInEveryPixelFormat) {
    struct Layout {
        const char* name;
        int bits;
        Uint32 r, g, b, a;
    } layouts[] = {
        {"32 xrgb", 32, 0xff0000, 0xff00, 0xff, 0},
        {"32 xbgr", 32, 0xff, 0xff00, 0xff0000, 0},
        {"32 argb", 32, 0xff0000, 0xff00, 0xff, 0xff000000},
        {"32 rgbx", 32, 0xff000000, 0xff0000, 0xff00, 0},
        {"24", 24, 0xff0000, 0xff00, 0xff, 0},
        {"16 565", 16, 0xf800, 0x07e0, 0x001f, 0},
        {"8 palette", 8, 0, 0, 0, 0},
    };
    SDL_Surface* realScreen = ScreenSurface;
    SDL_Surface* realBackdrop = BlurredBackdrop;
    for (const Layout& screen : layouts) {
        for (const Layout& backdrop : {layouts[0], screen}) {
            ScreenSurface = MakeSurface(screen.bits, screen.r, screen.g, screen.b, screen.a);
            BlurredBackdrop = MakeSurface(backdrop.bits, backdrop.r, backdrop.g, backdrop.b, backdrop.a);
            SDL_Surface* expected = MakeSurface(backdrop.bits, backdrop.r, backdrop.g, backdrop.b, backdrop.a);
            // The depth is the seed, so both backdrop layouts are tested on the same screen, and
            // the 32-bit layouts share their raw noise.
            FillNoise(ScreenSurface, screen.bits);
            ReferenceBlur(ScreenSurface, expected);
            MakeBlurredBackdrop();
            int wrong = 0;
            for (int y = 0; y < 480; y++) {
                for (int x = 0; x < 640; x++) wrong += GetPixel(BlurredBackdrop, x, y) != GetPixel(expected, x, y);
            }
            EXPECT_EQ(wrong, 0) << "screen " << screen.name << ", backdrop " << backdrop.name;
            SDL_FreeSurface(ScreenSurface);
            SDL_FreeSurface(BlurredBackdrop);
            SDL_FreeSurface(expected);
        }
    }
    // The surfaces last held by these globals were freed in the loop, so the kit's own must go
    // back.
    ScreenSurface = realScreen;
    BlurredBackdrop = realBackdrop;
}

// On a flat screen a mean of four equal values changes nothing, even with the bias of 1, so the
// brightening alone shows. 205 is the largest value that reaches 255 without the cap.
TEST_F(BlurTest, BlackBecomesFlatGreyFiftyAndWhiteStaysWhite) {
    struct Case {
        Uint8 screen, backdrop;
    } cases[] = {{0, 50}, {255, 255}, {205, 255}};
    for (const Case& c : cases) {
        FillScreen({c.screen, c.screen, c.screen});
        MakeBlurredBackdrop();
        int wrong = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                Uint8 r, g, b;
                SDL_GetRGB(GetPixel(BlurredBackdrop, x, y), BlurredBackdrop->format, &r, &g, &b);
                wrong += r != c.backdrop || g != c.backdrop || b != c.backdrop;
            }
        }
        EXPECT_EQ(wrong, 0) << "screen grey " << (int)c.screen;
    }
}

// The outermost ring takes part in no pass: it is the screen brightened, nothing more.
TEST_F(BlurTest, OuterRingIsOnlyBrightened) {
    FillNoise(ScreenSurface, 7);
    MakeBlurredBackdrop();
    int wrong = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            if (x != 0 && x != 639 && y != 0 && y != 479) continue;
            Uint8 s[3], d[3];
            ScreenRgb(x, y, &s[0], &s[1], &s[2]);
            SDL_GetRGB(GetPixel(BlurredBackdrop, x, y), BlurredBackdrop->format, &d[0], &d[1], &d[2]);
            for (int c = 0; c < 3; c++) wrong += d[c] != (s[c] > 205 ? 255 : s[c] + 50);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A plain TEST, since BlurTest would have made the screen and backdrop already. It passes by
// returning from both calls without a crash.
TEST(BlurWithoutSurfacesTest, DoesNothingWithoutAScreenOrBackdrop) {
    MakeBlurredBackdrop();  // neither exists yet
    OpenTestScreen();
    MakeBlurredBackdrop();  // still no backdrop
    SUCCEED();
}
