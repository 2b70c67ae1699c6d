// The drawing shortcuts land exactly the pixels SDL's blits land: a sheet frame drawn through
// its opaque runs, and a plain picture copied row by row, wherever they fall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "test_support.h"

// Draws frames of one generated sheet with BlitSheetFrame and with SDL_UpperBlit and demands equal
// results. SetUp builds a fresh sheet for each test, so a test may alter its own.
class SheetBlitTest : public ::testing::Test {
protected:
    RotationSheet sheet = {};

    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        // A ragged shape: cyan holes of every length, opaque pixels on every border.
        SDL_Surface* art = MakeRgbaSurface(24, 24);
        // The fixed seed gives the same holes on every run with the same C library, so a reported
        // pixel can be looked at again.
        srand(7);
        for (int y = 0; y < 24; y++) {
            for (int x = 0; x < 24; x++) {
                // About a third of the pixels become holes, except in columns 0 and 23, the two
                // values of x for which x % 23 is 0. Every row of the picture therefore begins and
                // ends opaque.
                bool hole = rand() % 3 == 0 && x % 23 != 0;
                if (hole) SetRgba(art, x, y, 0, 255, 255, 255);
                else SetRgba(art, x, y, rand() % 256, rand() % 256, rand() % 256, 255);
            }
        }
        ASSERT_TRUE(SavePng("ragged.png", art));
        SDL_FreeSurface(art);
        BuildRotationSheet("ragged.png", sheet);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // sheet without checking it.
        ASSERT_NE(sheet.surface, nullptr);
    }

    // Blits frame k both ways onto two copies of a patterned target; true when they agree.
    bool SameAsKeyedBlit(SDL_Surface* like, int k, int x, int y, const SDL_Rect* clip, std::string& where) {
        // Only the format of like is used. Both targets start with the same pattern, so any
        // difference afterwards comes from the blits.
        SDL_Surface* ours = MakeLike(like);
        SDL_Surface* theirs = MakeLike(like);
        // A null clip makes SDL clip to the whole surface.
        SDL_SetClipRect(ours, clip);
        SDL_SetClipRect(theirs, clip);
        // SDL_Rect holds 16-bit coordinates, so x and y must stay within -32768 to 32767; the
        // far-off case of -30000, 32000 still fits.
        SDL_Rect at = {(Sint16)x, (Sint16)y, 0, 0};
        BlitSheetFrame(sheet, k, ours, &at);
        SDL_Rect source = sheet.frames[k];
        // Set afresh, so that nothing the first call may have written into the rectangle can move
        // the reference blit.
        at = {(Sint16)x, (Sint16)y, 0, 0};
        SDL_UpperBlit(sheet.surface, &source, theirs, &at);
        bool same = true;
        // Scans the whole target, not just the frame's area, so a stray write outside the frame or
        // the clip also counts. It stops at the first difference, which is the one reported in
        // where.
        for (int py = 0; py < ours->h && same; py++) {
            for (int px = 0; px < ours->w && same; px++) {
                if (GetPixel(ours, px, py) != GetPixel(theirs, px, py)) {
                    same = false;
                    where = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")";
                }
            }
        }
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
        return same;
    }

    static SDL_Surface* MakeLike(SDL_Surface* like) {
        SDL_PixelFormat* f = like->format;
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 60, 50, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                              f->Amask);
        for (int y = 0; y < s->h; y++) {
            // The factors keep the channels within a byte: 59 * 4 = 236 and 49 * 5 = 245. In a
            // 32-bit format each position then has its own colour, which shows up misplaced or
            // missing pixels.
            for (int x = 0; x < s->w; x++) PutPixel(s, x, y, SDL_MapRGB(s->format, x * 4, y * 5, 77));
        }
        return s;
    }
};

TEST_F(SheetBlitTest, LandsTheKeyedBlitsPixelsWhereverTheFrameFalls) {
    struct Case {
        int x, y;
        const char* what;
    } cases[] = {
        {10, 10, "inside"},          {-5, 12, "over the left edge"},  {48, 3, "over the right edge"},
        {20, -9, "over the top"},    {17, 40, "over the bottom"},     {-20, -20, "over a corner"},
        {-24, 10, "just off left"},  {60, 10, "just off right"},      {-30000, 32000, "far off"},
    };
    // The first frame, one in between and the last; index 40 is already out of range, as
    // DrawsNothingWithoutASheetOrATarget shows.
    for (int k : {0, 13, 39}) {
        for (const Case& c : cases) {
            std::string where;
            EXPECT_TRUE(SameAsKeyedBlit(ScreenSurface, k, c.x, c.y, nullptr, where)) << c.what << ", frame " << k
                                                                                    << ": " << where;
        }
    }
}

TEST_F(SheetBlitTest, KeepsToTheTargetsClippingRectangle) {
    // Lets through columns 15 to 34 and rows 8 to 24. The positions below start left of it, above
    // it and inside it, so each edge gets its turn at cutting the frame.
    SDL_Rect clip = {15, 8, 20, 17};
    for (int x : {0, 10, 20, 30}) {
        for (int y : {-4, 5, 15}) {
            std::string where;
            EXPECT_TRUE(SameAsKeyedBlit(ScreenSurface, 5, x, y, &clip, where)) << x << ", " << y << ": " << where;
        }
    }
}

// Targets of another format, and a sheet whose pixels SDL has taken over for its own encoding,
// go through SDL itself.
TEST_F(SheetBlitTest, OtherTargetsAndEncodedSheetsGoThroughSdl) {
    // Serves only as a model of a 16-bit 5-6-5 format; its own size and pixels don't matter, since
    // MakeLike creates the real targets.
    SDL_Surface* shallow = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xf800, 0x07e0, 0x001f, 0);
    std::string where;
    EXPECT_TRUE(SameAsKeyedBlit(shallow, 3, 7, -2, nullptr, where)) << where;
    SDL_FreeSurface(shallow);
    // Comes after the 16-bit case because it changes the sheet for the rest of this test.
    EncodeKeyedRuns(sheet.surface);
    EXPECT_TRUE(SameAsKeyedBlit(ScreenSurface, 3, 7, -2, nullptr, where)) << where;
    EXPECT_TRUE(SameAsKeyedBlit(ScreenSurface, 21, 40, 30, nullptr, where)) << where;
}

TEST_F(SheetBlitTest, DrawsNothingWithoutASheetOrATarget) {
    RotationSheet missing = {};
    SDL_Surface* target = MakeLike(ScreenSurface);
    // A frame drawn at 0, 0 would fall around this pixel, so it is watched for change.
    Uint32 before = GetPixel(target, 5, 5);
    SDL_Rect at = {0, 0, 0, 0};
    BlitSheetFrame(missing, 0, target, &at);
    EXPECT_EQ(GetPixel(target, 5, 5), before);
    // Has no result to compare; the test passes this step if the call returns.
    BlitSheetFrame(sheet, 0, nullptr, &at);
    BlitSheetFrame(sheet, 40, target, &at);
    EXPECT_EQ(GetPixel(target, 5, 5), before);
    SDL_FreeSurface(target);
}

// Compares CopyPixelRows with SDL_UpperBlit on noise pictures. The function's result matters as
// much as the pixels: true means it did the copy, false that it left the target untouched for SDL
// to draw.
class CopyPixelRowsTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestScreen(); }

    // The same size, depth and seed give the same picture, which is how the tests get identical
    // twins without copying a surface.
    static SDL_Surface* Noise(int w, int h, int bits, Uint32 seed) {
        SDL_PixelFormat* f = ScreenSurface->format;
        SDL_Surface* s = bits == 32 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, f->Rmask, f->Gmask, f->Bmask, 0)
                                    : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0xf800, 0x07e0, 0x001f, 0);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Unsigned arithmetic wraps, so the sequence is well defined. The colour comes
                // from the top three bytes, as SDL_MapRGB keeps just the low 8 bits of each
                // shifted value.
                seed = seed * 1664525u + 1013904223u;
                PutPixel(s, x, y, SDL_MapRGB(s->format, seed >> 24, seed >> 16, seed >> 8));
            }
        }
        return s;
    }
    // Compares raw pixel values over the size of a, so b must have the same format and be at least
    // as large.
    static bool Same(SDL_Surface* a, SDL_Surface* b) {
        for (int y = 0; y < a->h; y++) {
            for (int x = 0; x < a->w; x++) {
                if (GetPixel(a, x, y) != GetPixel(b, x, y)) return false;
            }
        }
        return true;
    }
};

TEST_F(CopyPixelRowsTest, LandsWhatABlitLandsWhereverThePictureFalls) {
    // The picture is 40 by 30 and the target 50 by 40. At 45, 33 just a 5 by 7 corner shows; at
    // -100, 0 nothing does, yet the copy must still report true.
    struct Case {
        int x, y;
        bool clipped;
    } cases[] = {{0, 0, false}, {-7, 5, false}, {30, -12, false}, {45, 33, false},
                 {-100, 0, false}, {-5, -5, true}, {12, 9, true}};
    for (int bits : {16, 32}) {
        SDL_Surface* picture = Noise(40, 30, bits, 3);
        for (const Case& c : cases) {
            // New targets for each case, as the last copy changed the old ones. Their seed differs
            // from the picture's, so copied pixels stand out.
            SDL_Surface* ours = Noise(50, 40, bits, 9);
            SDL_Surface* theirs = Noise(50, 40, bits, 9);
            SDL_Rect clip = {10, 8, 25, 20};
            SDL_SetClipRect(ours, c.clipped ? &clip : nullptr);
            SDL_SetClipRect(theirs, c.clipped ? &clip : nullptr);
            EXPECT_TRUE(CopyPixelRows(picture, ours, c.x, c.y));
            SDL_Rect at = {(Sint16)c.x, (Sint16)c.y, 0, 0};
            SDL_UpperBlit(picture, nullptr, theirs, &at);
            EXPECT_TRUE(Same(ours, theirs)) << bits << " bits at " << c.x << ", " << c.y;
            SDL_FreeSurface(ours);
            SDL_FreeSurface(theirs);
        }
        SDL_FreeSurface(picture);
    }
}

TEST_F(CopyPixelRowsTest, LeavesKeyedPicturesAndOtherLayoutsToSdl) {
    SDL_Surface* wide = Noise(10, 10, 32, 1);
    SDL_Surface* narrow = Noise(10, 10, 16, 2);
    // Made with narrow's seed, so it records how narrow looked before the refused copies.
    SDL_Surface* before = Noise(10, 10, 16, 2);
    EXPECT_FALSE(CopyPixelRows(wide, narrow, 0, 0));
    EXPECT_TRUE(Same(narrow, before));
    SDL_Surface* keyed = Noise(10, 10, 16, 4);
    // The key is the picture's own first pixel, so at least one pixel is transparent. Depth and
    // masks match the target, which leaves the key as the reason for the refusal.
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, GetPixel(keyed, 0, 0));
    EXPECT_FALSE(CopyPixelRows(keyed, narrow, 0, 0));
    EXPECT_TRUE(Same(narrow, before));
    for (SDL_Surface* s : {wide, narrow, before, keyed}) SDL_FreeSurface(s);
}
