/*
 * Checks DrawRotated and PresentView against a slow mapping that computes each pixel separately,
 * then pins down edges and special cases with positions worked out by hand. The comparisons fill
 * the surfaces with noise, copy the destination before drawing, let the fast code draw on one and
 * the plain mapping on the other, and look for the first differing pixel. PresentView takes its
 * input from the globals ViewCanvas, ScreenSurface, CameraZoom and ViewAngle, so a test has to set
 * these before calling it or its reference.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/rotated_blit.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "shell/trig.h"
#include "test_support.h"
#include "world/new_game.h"

namespace {

// The mapping written out plainly, pixel by pixel, to hold the fast loops to.
void ReferenceMapping(SDL_Surface* source, SDL_Surface* destination, float angle, float scale, float pivotX,
                      float pivotY, float centreX, float centreY, int top, int width, int height) {
    // The step through the source for one destination pixel to the right. Scale counts source
    // pixels per destination pixel, so 0.5 doubles the picture and 2 halves it.
    float rowX = scale * CosF(angle), rowY = scale * SinF(angle);
    // The step for one row down, at right angles to the row step. At a quarter turn and scale 1
    // the row step is (0, 1) and this one is (-1, 0).
    float downX = -scale * SinF(angle), downY = scale * CosF(angle);
    float w = (float)source->w, h = (float)source->h;
    for (int j = 0; j < height; j++) {
        // The source point for the start of row j, chosen so that the destination centre falls on
        // the pivot.
        float sx = pivotX + j * downX - centreX * rowX - centreY * downX;
        float sy = pivotY + j * downY - centreX * rowY - centreY * downY;
        for (int i = 0; i < width; i++) {
            // The step comes before the sample, so column i reads the point i + 1 steps along. The
            // sum is built up in float; multiplying instead could round differently and pick
            // another pixel.
            sx += rowX;
            sy += rowY;
            // Both bounds are strict, so a point exactly on 0 or on the width or height is
            // skipped. What remains is positive, and the cast rounds it down to a valid index.
            if (0 < sx && sx < w && 0 < sy && sy < h) {
                // The destination is not clipped here, so callers must pass a region that fits
                // inside it.
                PutPixel(destination, i, top + j, GetPixel(source, (int)sx, (int)sy));
            }
        }
    }
}

void ReferenceDrawRotated(SDL_Surface* source, SDL_Surface* destination, float angle, float scale, int top,
                          int width, int height) {
    // Half the source width serves as pivot on both axes, even for a picture that is not square:
    // 30 by 40 turns about (15, 15).
    float pivot = (float)(source->w / 2);
    ReferenceMapping(source, destination, angle, scale, pivot, pivot, (float)(width / 2), (float)(height / 2), top,
                     width, height);
}

void ReferencePresentView(SDL_Surface* screen) {
    ReferenceMapping(ViewCanvas, screen, ViewAngle, CameraZoom, (float)(ViewCanvas->w / 2),
                     (float)(ViewCanvas->h / 2), screen->w * 0.5f, screen->h * 0.5f, 0, screen->w, screen->h);
}

SDL_Surface* MakeSurface(int w, int h, int bits) {
    // With zero masks SDL picks the default layout for the depth. The caller owns the surface.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0, 0, 0, 0);
}

// Every byte of the surface from a seeded generator, so no two pixels are likely to agree.
void FillNoise(SDL_Surface* s, Uint32 seed) {
    Uint8* bytes = (Uint8*)s->pixels;
    // Covers pitch times height, so padding at the row ends is filled too. The seed wraps around
    // as unsigned arithmetic, and the top byte is used because the low bits of such a generator
    // repeat quickly.
    for (int i = 0; i < s->pitch * s->h; i++) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = (Uint8)(seed >> 24);
    }
}

SDL_Surface* CopyOf(SDL_Surface* s) {
    SDL_Surface* copy = MakeSurface(s->w, s->h, s->format->BitsPerPixel);
    // One block copy is enough because both surfaces have the same size and depth, and so the same
    // pitch.
    memcpy(copy->pixels, s->pixels, (size_t)s->pitch * s->h);
    return copy;
}

// The first pixel where two same-sized surfaces differ, as "x,y", or "" when they agree.
std::string FirstDifference(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; y++) {
        for (int x = 0; x < a->w; x++) {
            if (GetPixel(a, x, y) != GetPixel(b, x, y)) return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

// One to four bytes per pixel.
const int Depths[] = {8, 16, 24, 32};

}  // namespace

TEST(DrawRotatedTest, MatchesThePlainMappingAtEveryDepth) {
    struct Case {
        float angle, scale;
        int sourceW, sourceH, top, width, height;
    } cases[] = {
        {0.0f, 1.0f, 32, 32, 0, 32, 32},           // unturned
        {1.5707964f, 1.0f, 32, 32, 32, 32, 32},    // quarter turn into the second frame
        {0.47123894f, 1.0f, 30, 40, 80, 40, 40},   // a frame of a taller-than-wide picture
        {-2.5f, 0.7f, 45, 33, 3, 47, 51},          // odd sizes, enlarged
        {3.0f, 2.3f, 64, 20, 0, 21, 13},           // shrunk, wider than tall
        {0.2f, 1.0f, 17, 17, 10, 0, 17},           // no columns
        {0.2f, 1.0f, 17, 17, 10, 17, -3},          // no rows
    };
    for (int bits : Depths) {
        for (const Case& c : cases) {
            SDL_Surface* source = MakeSurface(c.sourceW, c.sourceH, bits);
            SDL_Surface* destination = MakeSurface(64, 140, bits);
            FillNoise(source, 7);
            // A different seed from the source, so that a pixel left alone is unlikely to pass for
            // a copied one.
            FillNoise(destination, 99);
            SDL_Surface* expected = CopyOf(destination);
            SDL_Surface* before = CopyOf(destination);

            DrawRotated(source, destination, c.angle, c.scale, c.top, c.width, c.height);
            ReferenceDrawRotated(source, expected, c.angle, c.scale, c.top, c.width, c.height);

            EXPECT_EQ(FirstDifference(destination, expected), "")
                << bits << " bits, angle " << c.angle << ", scale " << c.scale;
            // The plain mapping draws nothing for an empty or negative size either; this compares
            // directly with the state before the call.
            if (c.width <= 0 || c.height <= 0) {
                EXPECT_EQ(FirstDifference(destination, before), "");
            }
            for (SDL_Surface* s : {source, destination, expected, before}) SDL_FreeSurface(s);
        }
    }
}

// Unturned and at its own size, column i samples the point i + 1 steps along: everything moves
// one pixel left, and the points on the left and top edges are not copied.
TEST(DrawRotatedTest, UnturnedCopyShiftsOnePixelAndSkipsTheEdges) {
    SDL_Surface* source = MakeSurface(8, 8, 32);
    SDL_Surface* destination = MakeSurface(8, 8, 32);
    FillNoise(source, 3);
    SDL_FillRect(destination, nullptr, 0xDEADBEEF);

    DrawRotated(source, destination, 0.0f, 1.0f, 0, 8, 8);

    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            // Column x reads source column x + 1. For x = 7 that is 8, not below the width, and
            // row 0 reads exactly 0, so both keep the fill colour.
            Uint32 want = y == 0 || x == 7 ? 0xDEADBEEF : GetPixel(source, x + 1, y);
            EXPECT_EQ(GetPixel(destination, x, y), want) << x << "," << y;
        }
    }
}

// Turned a quarter, the picture's right edge comes to lie along the top and its top along the left.
TEST(DrawRotatedTest, QuarterTurnPutsTheRightEdgeOnTop) {
    const Uint32 red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, black = 0;
    SDL_Surface* source = MakeSurface(16, 16, 32);
    SDL_FillRect(source, nullptr, green);
    SDL_Rect topRows = {0, 0, 16, 2}, rightColumn = {15, 0, 1, 16};
    SDL_FillRect(source, &topRows, blue);
    // Filled after the blue rows, so the corner they share is red.
    SDL_FillRect(source, &rightColumn, red);
    SDL_Surface* destination = MakeSurface(16, 16, 32);
    SDL_FillRect(destination, nullptr, black);

    DrawRotated(source, destination, 1.5707964f, 1.0f, 0, 16, 16);

    // Here the pixel (x, y) reads the source point (16 - y, x + 1). (8, 1) reads (15, 9) in the
    // red column, (0, 8) reads (8, 1) in the blue rows, and row 0 reads column 16, which is
    // outside.
    EXPECT_EQ(GetPixel(destination, 8, 1), red);
    EXPECT_EQ(GetPixel(destination, 3, 1), red);
    EXPECT_EQ(GetPixel(destination, 0, 8), blue);
    EXPECT_EQ(GetPixel(destination, 0, 12), blue);
    EXPECT_EQ(GetPixel(destination, 8, 8), green);
    EXPECT_EQ(GetPixel(destination, 8, 0), black) << "the row whose points fall on the source's right edge";
}

// Rows and columns outside the destination are dropped instead of written past its pixels.
TEST(DrawRotatedTest, RegionOutsideTheDestinationWritesNothingThere) {
    SDL_Surface* source = MakeSurface(20, 20, 32);
    SDL_Surface* destination = MakeSurface(10, 10, 32);
    SDL_Surface* whole = MakeSurface(20, 20, 32);
    FillNoise(source, 5);
    // Starting at -5, destination row 0 shows row 5 of the region. Top moves the region without
    // changing which points it samples, so a full drawing at top 0 can serve as reference.
    DrawRotated(source, destination, 0.3f, 1.0f, -5, 20, 20);
    ReferenceDrawRotated(source, whole, 0.3f, 1.0f, 0, 20, 20);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 10; x++) EXPECT_EQ(GetPixel(destination, x, y), GetPixel(whole, x, y + 5));
    }
    SDL_Surface* untouched = CopyOf(destination);
    // Top plus height is 2200000000, more than a 32-bit int holds, so the clipping has to cope
    // with a sum that would overflow.
    DrawRotated(source, destination, 0.3f, 1.0f, 2000000000, 20, 200000000);
    EXPECT_EQ(FirstDifference(destination, untouched), "");
}

class PresentViewTest : public ::testing::Test {
protected:
    // Opens the screen before each test; the tests then set the canvas and view values they need.
    void SetUp() override { OpenTestScreen(); }
};

TEST_F(PresentViewTest, MatchesThePlainMappingForEveryZoomAndTurn) {
    const float zooms[] = {0.5f, 0.731f, 0.999f, 1.0f, 1.37f};
    const float angles[] = {0.0f, 0.4f, -2.2f, 3.1415927f};
    for (int bits : Depths) {
        ViewCanvas = MakeSurface(640, 480, bits);
        ScreenSurface = MakeSurface(640, 480, bits);
        FillNoise(ViewCanvas, 11);
        for (float zoom : zooms) {
            for (float angle : angles) {
                // Filled anew for each combination, so pixels drawn by the previous one cannot
                // hide a missing write.
                FillNoise(ScreenSurface, 23);
                SDL_Surface* expected = CopyOf(ScreenSurface);
                CameraZoom = zoom;
                ViewAngle = angle;
                PresentView();
                ReferencePresentView(expected);
                EXPECT_EQ(FirstDifference(ScreenSurface, expected), "")
                    << bits << " bits, zoom " << zoom << ", angle " << angle;
                SDL_FreeSurface(expected);
            }
        }
        SDL_FreeSurface(ViewCanvas);
        SDL_FreeSurface(ScreenSurface);
    }
}

TEST_F(PresentViewTest, HalfZoomShowsTheMiddleOfTheCanvasDoubled) {
    ViewCanvas = MakeSurface(640, 480, 32);
    FillNoise(ViewCanvas, 17);
    CameraZoom = 0.5f;
    ViewAngle = 0;
    PresentView();
    // Column x reads 160 + (x + 1) / 2 and row y reads 120 + y / 2, rounded down. Columns 1 and 2
    // give 161 and 161.5, both column 161; the last pixel (639, 479) gives (480, 359.5).
    EXPECT_EQ(GetPixel(ScreenSurface, 0, 0), GetPixel(ViewCanvas, 160, 120));
    EXPECT_EQ(GetPixel(ScreenSurface, 1, 0), GetPixel(ViewCanvas, 161, 120));
    EXPECT_EQ(GetPixel(ScreenSurface, 2, 1), GetPixel(ViewCanvas, 161, 120));
    EXPECT_EQ(GetPixel(ScreenSurface, 320, 240), GetPixel(ViewCanvas, 320, 240));
    EXPECT_EQ(GetPixel(ScreenSurface, 639, 479), GetPixel(ViewCanvas, 480, 359));
}

TEST_F(PresentViewTest, ZoomAboveOneLeavesTheBorderAsItWas) {
    ViewCanvas = MakeSurface(640, 480, 32);
    FillNoise(ViewCanvas, 19);
    SDL_FillRect(ScreenSurface, nullptr, 0x123456);
    CameraZoom = 1.5f;
    ViewAngle = 0;
    PresentView();
    // Column x reads -160 + 1.5 * (x + 1) and row y reads -120 + 1.5 * y. Column 0 gives -158.5,
    // column 639 gives 800 and row 479 gives 598.5, all outside the canvas. Column 320 gives
    // 321.5, so the middle is still drawn. The mask leaves the top byte out of the comparison.
    EXPECT_EQ(GetPixel(ScreenSurface, 0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(GetPixel(ScreenSurface, 639, 240) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(GetPixel(ScreenSurface, 320, 479) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(GetPixel(ScreenSurface, 320, 240), GetPixel(ViewCanvas, 321, 240));
}

TEST_F(PresentViewTest, WithoutAViewCanvasNothingIsDrawn) {
    // The plain mapping reads the canvas size and cannot be used with null, so the test looks for
    // the fill colour in the middle of the screen.
    ViewCanvas = nullptr;
    SDL_FillRect(ScreenSurface, nullptr, 0x123456);
    CameraZoom = 0.7f;
    PresentView();
    EXPECT_EQ(GetPixel(ScreenSurface, 320, 240) & 0xFFFFFF, 0x123456u);
}
