/*
 * Checks raw pixel writes and reads on in-memory SDL surfaces, then picture loading through
 * temporary PNG files. The first two tests need no window. The picture tests share a fixture that
 * opens the screen and enters a temporary folder, because they load by bare file name and judge
 * transparency by what a blit leaves on ScreenSurface.
 */
#include <gtest/gtest.h>

#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "test_support.h"

TEST(PixelsTest, PutThenGetRoundTripsAtEveryDepth) {
    struct Case {
        int bits;
        Uint32 written, read;
    } cases[] = {
        {8, 0xA1B2C3D4u, 0xD4u},
        {16, 0xA1B2C3D4u, 0xC3D4u},
        {24, 0xA1B2C3D4u, 0xB2C3D4u},
        {32, 0xA1B2C3D4u, 0xA1B2C3D4u},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, c.bits, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        PutPixel(s, 6, 4, c.written);
        // This write must follow the one to its right: at 24 bits a four-byte store here would
        // clear the low byte of pixel 6, which would then read 0xB2C300 instead of 0xB2C3D4.
        PutPixel(s, 5, 4, 0);
        EXPECT_EQ(GetPixel(s, 6, 4), c.read) << c.bits << " bits";
        EXPECT_EQ(GetPixel(s, 5, 4), 0u) << "neighbour untouched at " << c.bits << " bits";
        SDL_FreeSurface(s);
    }
}

TEST(PixelsTest, ThreeBytePixelsAreLittleEndian) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0, 0, 0, 0);
    PutPixel(s, 1, 0, 0x123456);
    const Uint8* p = (const Uint8*)s->pixels + 3;
    EXPECT_EQ(p[0], 0x56);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x12);
    SDL_FreeSurface(s);
}

class KeyedPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
    }
};

// Cyan is transparent; a colour one step away from cyan is not.
TEST_F(KeyedPictureTest, CyanIsTransparentAndNearCyanIsNot) {
    SDL_Surface* art = MakeRgbaSurface(2, 1);
    SetRgba(art, 0, 0, 0, 255, 255, 255);
    SetRgba(art, 1, 0, 0, 255, 254, 255);
    ASSERT_TRUE(SavePng("keyed.png", art));

    SDL_Surface* picture = LoadKeyedPicture("keyed.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->flags & SDL_SRCCOLORKEY);

    // A keyed pixel must leave this red showing, while the near-cyan one must replace it.
    SDL_FillRect(ScreenSurface, nullptr, SDL_MapRGB(ScreenSurface->format, 200, 10, 10));
    SDL_Rect at = {0, 0, 0, 0};
    SDL_UpperBlit(picture, nullptr, ScreenSurface, &at);
    Uint8 r, g, b;
    ScreenRgb(0, 0, &r, &g, &b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 10);
    ScreenRgb(1, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 254);
}

TEST_F(KeyedPictureTest, MissingOrBrokenFileGivesNoPicture) {
    // This file exists but does not decode, a different failure from a missing name.
    WriteTextFile("garbage.png", "not a picture at all");
    EXPECT_EQ(LoadKeyedPicture("missing.png"), nullptr);
    EXPECT_EQ(LoadKeyedPicture("garbage.png"), nullptr);
    EXPECT_EQ(LoadAlphaPicture("missing.png"), nullptr);
}
