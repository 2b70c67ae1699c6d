// The picture shown larger: which window or full screen the options give on a screen, the
// enlargement itself (whole blocks, evenly spread fitted pixels, black round it), the pointer
// taken back to picture pixels, and the switch between window and full screen in a running SDL.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "test_support.h"

static bool SameLayout(const PictureLayout& a, const PictureLayout& b) {
    return a.windowW == b.windowW && a.windowH == b.windowH && a.x == b.x && a.y == b.y && a.w == b.w &&
           a.h == b.h;
}

static std::string Describe(const PictureLayout& l) {
    char text[96];
    snprintf(text, sizeof text, "window %dx%d, picture %dx%d at (%d, %d)", l.windowW, l.windowH, l.w, l.h, l.x, l.y);
    return text;
}

static LaunchOptions AskFor(int scale, bool scaleAuto, bool fit) {
    LaunchOptions options = LaunchOptions();
    options.scale = scale;
    options.scaleAuto = scaleAuto;
    options.fit = fit;
    return options;
}

TEST(DisplayLayout, WindowForTheOptionsOnEachScreen) {
    struct Case {
        LaunchOptions options;
        int screenW, screenH;
        PictureLayout expected;
    } cases[] = {
        {AskFor(0, false, false), 3840, 2160, {640, 480, 0, 0, 640, 480}},      // no option: as ever
        {AskFor(3, false, false), 1024, 768, {1920, 1440, 0, 0, 1920, 1440}},   // asked for, even too big
        {AskFor(0, true, false), 1920, 1080, {1280, 960, 0, 0, 1280, 960}},
        {AskFor(0, true, false), 3840, 2160, {2560, 1920, 0, 0, 2560, 1920}},
        {AskFor(0, true, false), 2560, 1600, {1920, 1440, 0, 0, 1920, 1440}},
        {AskFor(0, true, false), 1280, 1024, {640, 480, 0, 0, 640, 480}},       // no room for the frame
        {AskFor(0, true, false), 1366, 768, {640, 480, 0, 0, 640, 480}},
        {AskFor(0, true, false), 320, 200, {640, 480, 0, 0, 640, 480}},         // smaller than the picture
        {AskFor(0, true, false), 0, 0, {640, 480, 0, 0, 640, 480}},             // size unknown
        {AskFor(0, true, false), 15360, 8640, {5120, 3840, 0, 0, 5120, 3840}},  // never beyond 8
        {AskFor(0, true, true), 1280, 800, {981, 736, 0, 0, 981, 736}},         // fitted, frame allowed for
        {AskFor(0, true, true), 1920, 1080, {1354, 1016, 0, 0, 1354, 1016}},
        {AskFor(0, true, true), 600, 400, {640, 480, 0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        PictureLayout got = ChooseWindowLayout(c.options, c.screenW, c.screenH);
        EXPECT_TRUE(SameLayout(got, c.expected))
            << c.screenW << "x" << c.screenH << ": got " << Describe(got) << ", expected " << Describe(c.expected);
    }
}

TEST(DisplayLayout, FullscreenAtTheScreensOwnSize) {
    struct Case {
        bool fit;
        int screenW, screenH;
        PictureLayout expected;
    } cases[] = {
        {false, 1920, 1080, {1920, 1080, 320, 60, 1280, 960}},
        {false, 3840, 2160, {3840, 2160, 640, 120, 2560, 1920}},
        {false, 1280, 800, {1280, 800, 320, 160, 640, 480}},
        {false, 1024, 768, {1024, 768, 192, 144, 640, 480}},
        {false, 640, 480, {640, 480, 0, 0, 640, 480}},
        {false, 320, 240, {640, 480, 0, 0, 640, 480}},  // a smaller screen still gets the whole picture
        {true, 1280, 800, {1280, 800, 107, 0, 1066, 800}},
        {true, 1920, 1080, {1920, 1080, 240, 0, 1440, 1080}},
        {true, 1920, 1200, {1920, 1200, 160, 0, 1600, 1200}},
        {true, 800, 1280, {800, 1280, 0, 340, 800, 600}},  // a portrait screen: bars above and below
        {true, 1280, 960, {1280, 960, 0, 0, 1280, 960}},
    };
    for (const Case& c : cases) {
        PictureLayout got = ChooseFullscreenLayout(AskFor(0, false, c.fit), c.screenW, c.screenH);
        EXPECT_TRUE(SameLayout(got, c.expected)) << c.screenW << "x" << c.screenH << (c.fit ? " fit" : "")
                                                 << ": got " << Describe(got) << ", expected " << Describe(c.expected);
    }
}

// A picture whose every pixel is different, so a pixel taken from the wrong place shows.
static SDL_Surface* NumberedPicture(int bits) {
    SDL_Surface* picture =
        bits == 32 ? SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xff0000, 0xff00, 0xff, 0)
                   : SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 16, 0xf800, 0x07e0, 0x001f, 0);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            Uint8* at = (Uint8*)picture->pixels + y * picture->pitch + x * picture->format->BytesPerPixel;
            Uint32 value = (Uint32)(y * 640 + x + 1);
            if (bits == 32) *(Uint32*)at = value;
            else *(Uint16*)at = (Uint16)(value * 2654435761u >> 16 | 1);  // never 0, the border's colour
        }
    }
    return picture;
}

static Uint32 PixelAt(SDL_Surface* s, int x, int y) {
    Uint8* at = (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    return s->format->BytesPerPixel == 4 ? *(Uint32*)at : *(Uint16*)at;
}

// Every window pixel shows the picture pixel the pointer would map it to, and every pixel
// outside the picture is black: the present and the pointer agree everywhere.
static void ExpectShownAsMapped(const PictureLayout& layout, int bits) {
    SDL_Surface* picture = NumberedPicture(bits);
    SDL_Surface* window = SDL_CreateRGBSurface(SDL_SWSURFACE, layout.windowW, layout.windowH, bits,
                                               picture->format->Rmask, picture->format->Gmask,
                                               picture->format->Bmask, 0);
    SDL_FillRect(window, nullptr, 0x5555);  // what the border must cover
    PrepareEnlargement(layout);
    EnlargePicture(picture, window);
    int wrong = 0;
    for (int y = 0; y < layout.windowH && wrong < 5; y++) {
        for (int x = 0; x < layout.windowW && wrong < 5; x++) {
            bool inside = x >= layout.x && x < layout.x + layout.w && y >= layout.y && y < layout.y + layout.h;
            int px, py;
            WindowToPicture(layout, x, y, &px, &py);
            Uint32 expected = inside ? PixelAt(picture, px, py) : 0;
            if (PixelAt(window, x, y) != expected) {
                ADD_FAILURE() << Describe(layout) << " at " << bits << " bits: window (" << x << ", " << y
                              << ") shows " << PixelAt(window, x, y) << ", expected " << expected;
                wrong++;
            }
        }
    }
    SDL_FreeSurface(window);
    SDL_FreeSurface(picture);
}

TEST(Enlargement, EveryWindowPixelShowsItsPicturePixel) {
    struct Case {
        PictureLayout layout;
        int bits;
    } cases[] = {
        {ScaledWindowLayout(2), 32},
        {ScaledWindowLayout(3), 32},
        {ScaledWindowLayout(4), 32},
        {ScaledWindowLayout(5), 32},
        {ScaledWindowLayout(2), 16},
        {CentredLayout(1920, 1080, 2), 32},
        {CentredLayout(1024, 768, 1), 32},
        {FitLayout(1280, 800), 32},
        {FitLayout(800, 1280), 32},
        {FitLayout(1280, 800), 16},
        {ChooseWindowLayout(AskFor(0, true, true), 1280, 800), 32},
    };
    for (const Case& c : cases) ExpectShownAsMapped(c.layout, c.bits);
}

// At scale N each picture pixel is an NxN block, so reducing the window by N gives the picture.
TEST(Enlargement, WholeScaleReducedIsThePicture) {
    for (int scale : {2, 4, 8}) {
        SDL_Surface* picture = NumberedPicture(32);
        PictureLayout layout = ScaledWindowLayout(scale);
        SDL_Surface* window = SDL_CreateRGBSurface(SDL_SWSURFACE, layout.windowW, layout.windowH, 32, 0xff0000,
                                                   0xff00, 0xff, 0);
        PrepareEnlargement(layout);
        EnlargePicture(picture, window);
        int wrong = 0;
        for (int y = 0; y < layout.windowH; y++) {
            for (int x = 0; x < layout.windowW; x++) wrong += PixelAt(window, x, y) != PixelAt(picture, x / scale, y / scale);
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
        SDL_FreeSurface(window);
        SDL_FreeSurface(picture);
    }
}

// A fitted picture's wider and narrower pixels are spread evenly: picture column k starts
// within one window pixel of k times the exact width, and no column is missing.
TEST(Enlargement, FittedPixelsAreSpreadEvenly) {
    for (PictureLayout layout : {FitLayout(1280, 800), FitLayout(800, 1280), FitLayout(1920, 1080)}) {
        for (int side = 0; side < 2; side++) {
            int size = side ? layout.h : layout.w;
            int picture = side ? 480 : 640;
            int expectedNext = 0, start = 0;
            for (int i = 0; i < size; i++) {
                int px, py;
                WindowToPicture(layout, layout.x + (side ? 0 : i), layout.y + (side ? i : 0), &px, &py);
                int k = side ? py : px;
                if (k == expectedNext) {
                    start = i;
                    double exact = (double)k * size / picture;
                    EXPECT_LT(std::abs(start - exact), 1.0) << Describe(layout) << " picture line " << k;
                    expectedNext++;
                } else {
                    ASSERT_EQ(k, expectedNext - 1) << Describe(layout) << ": a picture line skipped at " << i;
                }
            }
            EXPECT_EQ(expectedNext, picture) << Describe(layout);
        }
    }
}

TEST(Pointer, WindowPositionsToPicturePixels) {
    struct Case {
        PictureLayout layout;
        int windowX, windowY, x, y;
    } cases[] = {
        {ScaledWindowLayout(2), 0, 0, 0, 0},
        {ScaledWindowLayout(2), 3, 5, 1, 2},
        {ScaledWindowLayout(2), 1279, 959, 639, 479},
        {ScaledWindowLayout(3), 302, 872, 100, 290},
        {CentredLayout(1920, 1080, 2), 520, 160, 100, 50},
        {CentredLayout(1920, 1080, 2), 319, 59, 0, 0},        // top-left border: the picture's corner
        {CentredLayout(1920, 1080, 2), 1919, 1079, 639, 479}, // bottom-right border
        {CentredLayout(1920, 1080, 2), 5, 600, 0, 270},       // left border: clamped across only
        {CentredLayout(1920, 1080, 2), -40, 2000, 0, 479},    // outside the surface altogether
        {FitLayout(1280, 800), 107, 0, 0, 0},
        {FitLayout(1280, 800), 1172, 799, 639, 479},
        {FitLayout(1280, 800), 1279, 400, 639, 240},
        {FitLayout(1280, 800), 640, 400, 320, 240},
    };
    for (const Case& c : cases) {
        int x, y;
        WindowToPicture(c.layout, c.windowX, c.windowY, &x, &y);
        EXPECT_EQ(x, c.x) << Describe(c.layout) << " from " << c.windowX << ", " << c.windowY;
        EXPECT_EQ(y, c.y) << Describe(c.layout) << " from " << c.windowX << ", " << c.windowY;
    }
}

// Where a test or a device puts the pointer for a picture pixel is taken back to that pixel.
TEST(Pointer, PictureToWindowComesBack) {
    for (PictureLayout layout : {ScaledWindowLayout(1), ScaledWindowLayout(3), CentredLayout(1920, 1080, 2),
                                 FitLayout(1280, 800), ChooseWindowLayout(AskFor(0, true, true), 1280, 800)}) {
        int wrong = 0;
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x++) {
                int wx, wy, bx, by;
                PictureToWindow(layout, x, y, &wx, &wy);
                WindowToPicture(layout, wx, wy, &bx, &by);
                wrong += bx != x || by != y;
            }
        }
        EXPECT_EQ(wrong, 0) << Describe(layout);
    }
}

// A running SDL with the dummy driver: the surfaces the game and the screen get.
class RunningDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0);
        Launch = LaunchOptions();
    }
    void TearDown() override { SDL_Quit(); }

    // The original dummy driver knows no desktop size; sdl12-compat's has one and full screen
    // can only take that one.
    void KnowDesktop(int w, int h) {
        if (DesktopWidth > 0 && DesktopHeight > 0) return;
        DesktopWidth = w;
        DesktopHeight = h;
    }

    // Draws a recognisable picture into what the game draws into.
    void DrawPicture() {
        SDL_Surface* numbered = NumberedPicture(32);
        SDL_BlitSurface(numbered, nullptr, ScreenSurface, nullptr);
        SDL_FreeSurface(numbered);
    }
    // The video surface reduced by the layout is the game's picture.
    void ExpectPictureShown() {
        ASSERT_NE(VideoSurface, nullptr);
        ASSERT_EQ(VideoSurface->w, Display.windowW);
        ASSERT_EQ(VideoSurface->h, Display.windowH);
        int wrong = 0;
        for (int y = 0; y < 480; y += 3) {
            for (int x = 0; x < 640; x += 3) {
                int wx, wy;
                PictureToWindow(Display, x, y, &wx, &wy);
                wrong += PixelAt(VideoSurface, wx, wy) != PixelAt(ScreenSurface, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << Describe(Display);
        EXPECT_EQ(PixelAt(VideoSurface, 0, 0), Display.x > 0 || Display.y > 0 ? 0u : PixelAt(ScreenSurface, 0, 0));
    }
    // One frame's input with a key held down and the present, as the frame loop runs them.
    void PressAndPresent(int sym, bool withAlt) {
        if (withAlt) PushKey(SDL_KEYDOWN, SDLK_LALT);
        PushKey(SDL_KEYDOWN, sym);
        SampleInput();
        PresentFrame();
        PushKey(SDL_KEYUP, sym);
        if (withAlt) PushKey(SDL_KEYUP, SDLK_LALT);
        SampleInput();
        PresentFrame();
    }
};

TEST_F(RunningDisplay, NoOptionDrawsStraightIntoTheWindow) {
    ASSERT_TRUE(OpenDisplay(32));
    EXPECT_EQ(ScreenSurface, SDL_GetVideoSurface());
    EXPECT_EQ(ScreenSurface->w, 640);
    EXPECT_EQ(ScreenSurface->h, 480);
    SDL_WarpMouse(700, 500);  // beyond the picture: passed on as SDL reports it, as ever
    SampleInput();
    int x, y;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(MouseX, x);
    EXPECT_EQ(MouseY, y);
}

TEST_F(RunningDisplay, ScaledWindowShowsThePictureAndMapsThePointer) {
    Launch.scale = 3;
    ASSERT_TRUE(OpenDisplay(32));
    ASSERT_NE(ScreenSurface, VideoSurface);
    EXPECT_EQ(ScreenSurface->w, 640);
    EXPECT_EQ(ScreenSurface->h, 480);
    EXPECT_EQ(VideoSurface, SDL_GetVideoSurface());
    EXPECT_EQ(VideoSurface->w, 1920);
    EXPECT_EQ(VideoSurface->format->BitsPerPixel, ScreenSurface->format->BitsPerPixel);
    DrawPicture();
    PresentFrame();
    ExpectPictureShown();
    SDL_WarpMouse(302, 872);
    SampleInput();
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 290);
}

TEST_F(RunningDisplay, AltEnterAndF11SwitchAndKeepThePicture) {
    Launch.scale = 2;
    ASSERT_TRUE(OpenDisplay(32));
    KnowDesktop(1920, 1080);
    DrawPicture();
    SDL_Surface* picture = ScreenSurface;
    Uint32 corner = PixelAt(ScreenSurface, 639, 479);

    PressAndPresent(SDLK_RETURN, false);  // Enter alone is only Enter
    EXPECT_FALSE(DisplayFullscreen);

    PressAndPresent(SDLK_RETURN, true);
    ASSERT_TRUE(DisplayFullscreen);
    EXPECT_TRUE(SameLayout(Display, ChooseFullscreenLayout(Launch, DesktopWidth, DesktopHeight)))
        << Describe(Display);
    EXPECT_EQ(ScreenSurface, picture);
    EXPECT_EQ(PixelAt(ScreenSurface, 639, 479), corner);
    ExpectPictureShown();
    SDL_WarpMouse(5, 5);  // in the black border
    SampleInput();
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);

    PressAndPresent(SDLK_F11, false);
    EXPECT_FALSE(DisplayFullscreen);
    EXPECT_TRUE(SameLayout(Display, ScaledWindowLayout(2))) << Describe(Display);
    ExpectPictureShown();
}

// Starting in the plain window, the first switch moves the game's drawing off-screen without
// losing the frame already drawn, and coming back gives a plain window again.
TEST_F(RunningDisplay, SwitchFromThePlainWindowKeepsTheFrame) {
    ASSERT_TRUE(OpenDisplay(32));
    KnowDesktop(1280, 960);
    DrawPicture();
    Uint32 corner = PixelAt(ScreenSurface, 639, 479);
    ToggleFullscreen();
    ASSERT_TRUE(DisplayFullscreen);
    ASSERT_NE(ScreenSurface, VideoSurface);
    EXPECT_EQ(PixelAt(ScreenSurface, 639, 479), corner);
    PresentFrame();
    ExpectPictureShown();
    ToggleFullscreen();
    EXPECT_FALSE(DisplayFullscreen);
    EXPECT_EQ(VideoSurface->w, 640);
    PresentFrame();
    ExpectPictureShown();
}

TEST_F(RunningDisplay, FullscreenFromTheStart) {
    Launch.fullscreen = true;
    Launch.fit = true;
    ASSERT_TRUE(OpenDisplay(32));
    EXPECT_TRUE(DisplayFullscreen);
    EXPECT_TRUE(SameLayout(Display, ChooseFullscreenLayout(Launch, DesktopWidth, DesktopHeight))) << Describe(Display);
    DrawPicture();
    PresentFrame();
    ExpectPictureShown();
}

TEST_F(RunningDisplay, RefusedFullscreenKeepsTheWindow) {
    Launch.scale = 2;
    ASSERT_TRUE(OpenDisplay(32));
    DesktopWidth = 1922;
    DesktopHeight = 1082;
    if (SDL_VideoModeOK(1922, 1082, 32, SDL_DOUBLEBUF | SDL_FULLSCREEN)) {
        GTEST_SKIP() << "this SDL takes any full-screen size";
    }
    DrawPicture();
    ToggleFullscreen();
    EXPECT_FALSE(DisplayFullscreen);
    EXPECT_TRUE(SameLayout(Display, ScaledWindowLayout(2))) << Describe(Display);
    PresentFrame();
    ExpectPictureShown();
}
