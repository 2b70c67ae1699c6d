#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/game_fonts.h"
#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "test_support.h"

namespace {

void SaveFilled(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    SDL_Surface* art = MakeRgbaSurface(w, h);
    FillRgba(art, 0, 0, w, h, r, g, b, a);
    ASSERT_TRUE(SavePng(path, art));
    SDL_FreeSurface(art);
}

void ExpectLikeTheScreen(SDL_Surface* canvas, int w, int h) {
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->w, w);
    EXPECT_EQ(canvas->h, h);
    EXPECT_EQ(canvas->format->BitsPerPixel, ScreenSurface->format->BitsPerPixel);
    EXPECT_EQ(canvas->format->Rmask, ScreenSurface->format->Rmask);
    EXPECT_EQ(canvas->format->Bmask, ScreenSurface->format->Bmask);
    EXPECT_FALSE(canvas->flags & SDL_SRCCOLORKEY);
}

}  // namespace

TEST(MediaLoadingTest, StartsAndRunsWithoutAnyMedia) {
    EnterTempDir();
    ASSERT_TRUE(StartTestGame());
    ExpectLikeTheScreen(ViewCanvas, 640, 480);
    ExpectLikeTheScreen(GroundCanvas, 900, 900);
    for (SDL_Surface* s : {ScreenBorderSurface, GroundTilesSurface, MenuBackgroundSurface, MenuTitleSurface,
                           BackButtonSurface, ToggleOnSurface, ToggleOffSurface, NormalFont.sheet, PersonSheets[1].surface}) {
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_EQ(BackgroundMusic, nullptr);
    EXPECT_EQ(BestTimeMs, 0);
    for (int state : {MainMenu, Options, Instructions, Credits}) {
        ScreenState = state;
        RunFrame();
    }
    EXPECT_EQ(QuitRequested, 0);
}

TEST(MediaLoadingTest, LoadsEveryPictureTheWayItIsDrawn) {
    EnterTempDir();
    WriteTextFile("besttime.dat", "  90500\n");
    SaveFilled("Media/Game/overlays/screenborder.png", 640, 480, 255, 0, 255, 0);
    SaveFilled("Media/Game/tiles/groundtiles.png", 209, 573, 90, 120, 60, 255);
    SaveFilled("Media/Game/menubg.png", 640, 480, 30, 30, 60, 255);
    SaveFilled("Media/Game/menutitle.png", 257, 80, 250, 250, 250, 128);
    for (int k = 1; k <= 5; k++) SaveFilled("Media/Game/menubutton" + std::to_string(k) + ".png", 200, 32, 0, 0, 200, 255);
    SaveFilled("Media/Game/menubuttonback.png", 200, 32, 0, 0, 200, 255);
    SaveFilled("Media/Game/menubuttonon.png", 101, 31, 0, 200, 0, 255);
    SaveFilled("Media/Game/menubuttonoff.png", 101, 31, 200, 0, 0, 255);
    SaveFilled("Media/Game/persons/1.png", 30, 30, 200, 200, 0, 255);
    ASSERT_TRUE(SaveTestFont("Media/Game/fonts/normal.png", 40));
    ASSERT_TRUE(SaveTestFont("Media/Game/fonts/small.png", 30));
    ASSERT_TRUE(StartTestGame());

    EXPECT_EQ(BestTimeMs, 90500);
    EXPECT_EQ(RunTimeMs, 0);
    ASSERT_NE(ScreenBorderSurface, nullptr);
    EXPECT_TRUE(ScreenBorderSurface->flags & SDL_SRCALPHA);
    EXPECT_FALSE(ScreenBorderSurface->flags & SDL_SRCCOLORKEY);
    ASSERT_NE(MenuTitleSurface, nullptr);
    EXPECT_TRUE(MenuTitleSurface->flags & SDL_SRCALPHA);
    SDL_Surface* keyed[] = {GroundTilesSurface,    MenuBackgroundSurface, MenuButtonSurfaces[0],
                            MenuButtonSurfaces[4], BackButtonSurface,     ToggleOnSurface,
                            ToggleOffSurface};
    for (SDL_Surface* s : keyed) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
    }
    EXPECT_NE(NormalFont.sheet, nullptr);
    EXPECT_NE(SmallFont.sheet, nullptr);
    EXPECT_NE(PersonSheets[1].surface, nullptr);
    EXPECT_EQ(PersonSheets[2].surface, nullptr);

    RunFrame();  // the main menu, its timer text, then the see-through border over it all
    Uint8 r, g, b;
    ScreenRgb(400, 200, &r, &g, &b);
    EXPECT_EQ(b, 60) << "the background shows through the border";
}

TEST(MediaLoadingTest, WithoutAnAudioDeviceTheGameRunsSilently) {
    EnterTempDir();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    ASSERT_TRUE(StartUp(32));
    ASSERT_NE(ViewCanvas, nullptr);
    RunFrame();
    EXPECT_EQ(QuitRequested, 0);
}

TEST(MediaLoadingTest, GeneratedMediaLoadAndTheMusicPlays) {
    if (!EnterGeneratedMediaRoot()) GTEST_SKIP() << "the media have not been generated";
    ASSERT_TRUE(StartTestGame());
    EXPECT_NE(BackgroundMusic, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    for (SDL_Surface* s : {ScreenBorderSurface, GroundTilesSurface, MenuBackgroundSurface, MenuTitleSurface,
                           BackButtonSurface, ToggleOnSurface, ToggleOffSurface, NormalFont.sheet, SmallFont.sheet}) {
        EXPECT_NE(s, nullptr);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_NE(MenuButtonSurfaces[i], nullptr) << i;
        EXPECT_NE(PersonSheets[i].surface, nullptr) << i;
    }
}

// The renderer cannot draw without its work surfaces: say so and stop.
TEST(MediaLoadingDeathTest, MissingWorkSurfaceEndsTheProgram) {
    EnterTempDir();
    ScreenSurface = nullptr;
    EXPECT_EXIT(LoadMedia(), ::testing::ExitedWithCode(1), "cannot create the 640x480 view canvas");
}
