/*
 * Checks the generated pictures, fonts, map and music by loading them and measuring pixels, sizes
 * and samples. The fixture opens a test screen and enters the media root before a test body runs,
 * so the relative paths below resolve there. Small helpers read a pixel's key or alpha, a glyph's
 * marked width, or the rows of ink on the screen. The tests compare these with constants or with
 * what the game's own loaders made of the same files. Tests that read the game's globals, such as
 * the atlas rectangles, the tile map or the fonts, first call the function that fills them.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "frontend/game_fonts.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "test_support.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// These tests look at the media the build generated, loaded the way the game loads them.

namespace {

// Which of the two loaders a picture goes through: Keyed pictures hide the pixels equal to one
// colour, Alpha pictures carry an alpha channel.
enum Way { Keyed, Alpha };

SDL_Surface* Load(const char* path, Way way) { return way == Keyed ? LoadKeyedPicture(path) : LoadAlphaPicture(path); }

// Compares mapped pixel values, not RGB triples, so it needs a surface on which the loader has set
// a colour key.
bool IsKey(SDL_Surface* s, int x, int y) { return GetPixel(s, x, y) == s->format->colorkey; }

// Means something only for a surface with an alpha mask: without one SDL_GetRGBA reports 255 for
// every pixel.
Uint8 AlphaAt(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(GetPixel(s, x, y), s->format, &r, &g, &b, &a);
    return a;
}

class GeneratedMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to load
        // pictures from the wrong directory.
        ASSERT_TRUE(EnterGeneratedMediaRoot()) << "the build writes Media before the tests run";
        root = GeneratedMediaRoot();
    }
    std::string root;
};

// The trimmed width that the red marker row of glyph box i gives, found without the game's
// code: the marker runs from column w + 2 to the end of the row, and column w + 1 is not red.
int MarkedWidth(SDL_Surface* sheet, int pitch, int i) {
    Uint32 marker = SDL_MapRGBA(sheet->format, 255, 0, 0, 255);
    // Row 1 of the box holds the marker. The scan walks left from the box's right edge: with pitch
    // 40 and red in columns 20 to 39, first stops at 20 and the width is 18. A row without red
    // leaves first at the pitch.
    int row = pitch * i + 1, first = pitch;
    while (first > 0 && GetPixel(sheet, first - 1, row) == marker) first--;
    return first - 2;
}

// Where the game's text rule puts the right end of a line's last box.
int LineEnd(const GameFont& font, int overlap, const char* text, int x) {
    // An empty text ends where it starts.
    int end = x;
    for (const char* c = text; *c; c++) {
        // The end is taken before x moves on, because the overlap pulls back the next box but does
        // not shorten the last one. Widths 20 and 15 from x 10 with overlap 4: end is 30, x
        // becomes 26, and the line ends at 41. Characters must lie from 32 to 126, the 95 glyphs
        // of a sheet.
        end = x + font.glyphs[*c - 32].w;
        x += font.glyphs[*c - 32].w - overlap;
    }
    return end;
}

// The first and last screen rows that hold anything but black.
void InkRows(int& first, int& last) {
    // An entirely black screen leaves these two values as they are, and neither is a screen row.
    first = 480, last = -1;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            Uint8 r, g, b;
            ScreenRgb(x, y, &r, &g, &b);
            if (!(r || g || b)) continue;
            // Rows are visited from the top down, so first settles on the first inked row while
            // last is simply overwritten until the final one.
            if (y < first) first = y;
            last = y;
        }
}

}  // namespace

TEST_F(GeneratedMediaTest, EveryPictureLoadsTheWayTheGameLoadsIt) {
    // The products spell out the layouts: 95 glyph boxes stacked downwards in the game's fonts but
    // side by side in the toolkit's, 9 by 2 button cells of 21 pixels, and 4 cursor frames of 96.
    struct Case {
        const char* path;
        Way way;
        int w, h;
    } cases[] = {
        {"Media/Game/tiles/groundtiles.png", Keyed, 209, 573},
        {"Media/Game/menubg.png", Keyed, 640, 480},
        {"Media/Game/menutitle.png", Alpha, 420, 130},
        {"Media/Game/menubutton1.png", Keyed, 200, 32},
        {"Media/Game/menubutton2.png", Keyed, 200, 32},
        {"Media/Game/menubutton3.png", Keyed, 200, 32},
        {"Media/Game/menubutton4.png", Keyed, 200, 32},
        {"Media/Game/menubutton5.png", Keyed, 200, 32},
        {"Media/Game/menubuttonback.png", Keyed, 200, 32},
        {"Media/Game/menubuttonon.png", Keyed, 100, 30},
        {"Media/Game/menubuttonoff.png", Keyed, 100, 30},
        {"Media/Game/overlays/screenborder.png", Alpha, 640, 480},
        {"Media/Game/persons/0.png", Keyed, 32, 32},
        {"Media/Game/persons/1.png", Keyed, 36, 36},
        {"Media/Game/persons/2.png", Keyed, 36, 36},
        {"Media/Game/persons/3.png", Keyed, 32, 32},
        {"Media/Game/persons/4.png", Keyed, 40, 40},
        {"Media/Game/fonts/normal.png", Alpha, 40, 95 * 40},
        {"Media/Game/fonts/small.png", Alpha, 30, 95 * 30},
        {"Media/Halvane/Font.png", Alpha, 95 * 15, 21},
        {"Media/Halvane/Button.png", Alpha, 9 * 21, 2 * 21},
        {"Media/Halvane/TopBottomBorder.png", Keyed, 640, 140},
        {"Media/Halvane/Cursor.png", Alpha, 4 * 96, 96},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = Load(c.path, c.way);
        // Must be fatal, since the checks after it read through the pointer.
        ASSERT_NE(s, nullptr) << c.path;
        EXPECT_EQ(s->w, c.w) << c.path;
        EXPECT_EQ(s->h, c.h) << c.path;
        if (c.way == Alpha) {
            EXPECT_NE(s->format->Amask, 0u) << c.path;
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(GeneratedMediaTest, TheGameStartsWithEveryPictureAndTheMusic) {
    // Goes through the startup path instead of loading single files, so the globals the game draws
    // from are checked, not just the files on disk.
    ASSERT_TRUE(StartTestGame());
    for (SDL_Surface* s : {ScreenBorderSurface, GroundTilesSurface, MenuBackgroundSurface, MenuTitleSurface,
                           BackButtonSurface, ToggleOnSurface, ToggleOffSurface, NormalFont.sheet, SmallFont.sheet}) {
        EXPECT_NE(s, nullptr);
    }
    for (SDL_Surface* s : MenuButtonSurfaces) EXPECT_NE(s, nullptr);
    for (const RotationSheet& sheet : PersonSheets) EXPECT_NE(sheet.surface, nullptr);
    EXPECT_NE(BackgroundMusic, nullptr);
}

// Transparent where the shape is cut away, solid where it is drawn.
TEST_F(GeneratedMediaTest, KeyedPicturesAreTransparentOnlyAroundTheirShapes) {
    // One point that must be the key colour and one that must not. The solid points lie at or near
    // the middle of the shape, such as 100, 16 in a button of 200 by 32.
    struct Case {
        const char* path;
        int clearX, clearY, solidX, solidY;
    } cases[] = {
        {"Media/Game/menubutton1.png", 199, 0, 100, 16},      // the blunt point's corner
        {"Media/Game/menubuttonback.png", 0, 31, 100, 16},
        {"Media/Game/menubuttonon.png", 0, 0, 50, 15},        // a clipped corner
        {"Media/Game/persons/1.png", 0, 0, 18, 18},
        {"Media/Game/persons/2.png", 35, 35, 16, 18},
        {"Media/Game/persons/3.png", 0, 0, 16, 16},
        {"Media/Game/persons/4.png", 39, 0, 20, 20},
        {"Media/Halvane/TopBottomBorder.png", 0, 0, 600, 100},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = LoadKeyedPicture(c.path);
        ASSERT_NE(s, nullptr) << c.path;
        EXPECT_TRUE(IsKey(s, c.clearX, c.clearY)) << c.path;
        EXPECT_FALSE(IsKey(s, c.solidX, c.solidY)) << c.path;
        SDL_FreeSurface(s);
    }
    SDL_Surface* background = LoadKeyedPicture("Media/Game/menubg.png");
    ASSERT_NE(background, nullptr);
    int keyed = 0;
    for (int y = 0; y < background->h; y++)
        for (int x = 0; x < background->w; x++) keyed += IsKey(background, x, y);
    EXPECT_EQ(keyed, 0) << "the background hides nothing";
    SDL_FreeSurface(background);
}

TEST_F(GeneratedMediaTest, AtlasSlotsArePaintedAndEachPixelIsInExactlyOneMask) {
    SDL_Surface* atlas = LoadKeyedPicture("Media/Game/tiles/groundtiles.png");
    ASSERT_NE(atlas, nullptr);
    // Indexed by terrain layer in the order of TerrainMaskPaths, which is what lets masks[Water]
    // pick the water mask further down.
    SDL_Surface* masks[3];
    for (int layer = 0; layer < 3; layer++) {
        masks[layer] = IMG_Load(TerrainMaskPaths[layer]);
        ASSERT_NE(masks[layer], nullptr) << TerrainMaskPaths[layer];
        EXPECT_EQ(masks[layer]->w, atlas->w);
        EXPECT_EQ(masks[layer]->h, atlas->h);
    }
    EXPECT_TRUE(IsKey(atlas, 0, 0)) << "the margins between slots are cyan";
    // TileAtlasRects is read in the loop below, so it has to be filled first.
    FillTileAtlasRects();
    for (int t = 0; t < 44; t++) {
        const SDL_Rect& slot = TileAtlasRects[t];
        // Counters for one slot of 50 by 50 pixels, so a perfect slot reaches 2500 in painted and
        // in single.
        int painted = 0, single = 0, waterLooksWet = 0, water = 0;
        for (int y = slot.y; y < slot.y + 50; y++) {
            for (int x = slot.x; x < slot.x + 50; x++) {
                painted += !IsKey(atlas, x, y);
                int layers = 0;
                // White means the pixel belongs to that layer. White is mapped anew for each mask
                // because IMG_Load keeps the file's own pixel format, which need not be the same
                // for all three.
                for (SDL_Surface* m : masks) layers += GetPixel(m, x, y) == SDL_MapRGB(m->format, 255, 255, 255);
                // A pixel in no mask gives 0 and one in two masks gives 2. Both leave single short
                // of 2500, so holes and overlaps are caught by the same count.
                single += layers == 1;
                if (GetPixel(masks[Water], x, y) != SDL_MapRGB(masks[Water]->format, 255, 255, 255)) continue;
                Uint8 r, g, b;
                SDL_GetRGB(GetPixel(atlas, x, y), atlas->format, &r, &g, &b);
                water++;
                // More blue than red counts as wet. A tile without water compares 0 with 0 below
                // and passes.
                waterLooksWet += b > r;
            }
        }
        EXPECT_EQ(painted, 2500) << "tile " << t;
        EXPECT_EQ(single, 2500) << "tile " << t;
        EXPECT_EQ(waterLooksWet, water) << "tile " << t << ": water is painted where the water mask is";
    }
    for (SDL_Surface* m : masks) SDL_FreeSurface(m);
    SDL_FreeSurface(atlas);
}

TEST_F(GeneratedMediaTest, EveryTileMakesFarFewerRectanglesThanACellHolds) {
    FillTileAtlasRects();
    // Summed over the three layers, so the limits below hold for a whole tile and not for one
    // mask.
    int total[44] = {};
    for (int layer = 0; layer < 3; layer++) {
        SDL_Surface* mask = IMG_Load(TerrainMaskPaths[layer]);
        ASSERT_NE(mask, nullptr);
        // Room for 50 rectangles of one slot in one layer. The same number is handed to
        // CoverMaskSlot as the capacity and must change with the array.
        SlotRect rects[50];
        for (int t = 0; t < 44; t++)
            total[t] += CoverMaskSlot(mask, SDL_MapRGB(mask->format, 255, 255, 255), TileAtlasRects[t].x,
                                      TileAtlasRects[t].y, rects, 50);
        SDL_FreeSurface(mask);
    }
    for (int t = 0; t < 44; t++) {
        // Each slot pixel belongs to a mask, so a tile without any rectangle would mean that the
        // covering lost it.
        EXPECT_GE(total[t], 1) << "tile " << t;
        EXPECT_LE(total[t], 25) << "tile " << t;
    }
}

TEST_F(GeneratedMediaTest, TheMapPassesTheCheckerAndUsesTheWholeTileSet) {
    std::string output;
    // The single quotes keep a root path that contains spaces together as one argument.
    EXPECT_EQ(RunBuiltTool("quorb-mapcheck", "'" + root + "'", output), 0) << output;
    EXPECT_NE(output.find("is sound"), std::string::npos) << output;
    ReadMap();
    // One flag per tile number. A tile that appears many times just sets its flag again, and a
    // tile that is never placed stays false.
    bool used[44] = {};
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) used[TileMap[x][y]] = true;
    for (int t = 0; t < 44; t++) EXPECT_TRUE(used[t]) << "tile " << t;
}

TEST_F(GeneratedMediaTest, FontSheetsMarkEachGlyphsWidthAndKeepInkInsideIt) {
    struct Case {
        const char* path;
        int pitch;
        const GameFont* game;
    } cases[] = {{"Media/Game/fonts/normal.png", 40, &NormalFont}, {"Media/Game/fonts/small.png", 30, &SmallFont}};
    // Fills NormalFont and SmallFont, whose widths are compared below with widths measured
    // straight from the sheet.
    LoadGameFonts();
    for (const Case& c : cases) {
        SDL_Surface* sheet = LoadAlphaPicture(c.path);
        ASSERT_NE(sheet, nullptr) << c.path;
        for (int i = 0; i < 95; i++) {
            int w = MarkedWidth(sheet, c.pitch, i);
            // With the overlap of 4 used for the normal font, a width above 4 also means that each
            // glyph moves the pen to the right.
            ASSERT_GT(w, 4) << c.path << " glyph " << i;
            EXPECT_EQ(c.game->glyphs[i].w, w) << c.path << " glyph " << i << ": the game trims it alike";
            int top = c.pitch * i + 1, inkInside = 0, inkOutside = 0;
            for (int y = top; y < top + c.pitch - 2; y++) {
                for (int x = 1; x < c.pitch; x++) {
                    // On the top row the columns from w + 2 on are the marker, which is opaque but
                    // is not ink. Leaving it out keeps it from counting as ink outside the glyph.
                    bool ink = AlphaAt(sheet, x, y) > 0 && !(y == top && x >= w + 2);
                    if (x <= w) inkInside += ink;
                    else inkOutside += ink;
                }
            }
            EXPECT_EQ(inkOutside, 0) << c.path << " glyph " << i;
            // Glyph 0 is the space, which may be empty.
            if (i > 0) {
                EXPECT_GT(inkInside, 0) << c.path << " glyph " << i;
            }
        }
        SDL_FreeSurface(sheet);
    }
}

TEST_F(GeneratedMediaTest, TextFitsWhereTheGameDrawsIt) {
    LoadGameFonts();
    ASSERT_NE(NormalFont.sheet, nullptr);
    // The labels start at 10 and have to end by 205, where the time itself starts. The time and
    // the menu text have to end by the screen's right edge, 640.
    EXPECT_LE(LineEnd(NormalFont, 4, "Best Time", 10), 205);
    EXPECT_LE(LineEnd(NormalFont, 4, "Current Time", 10), 205);
    EXPECT_LE(LineEnd(NormalFont, 4, "00:00:00:000", 205), 640);
    EXPECT_LE(LineEnd(SmallFont, 2, "the attacking zombies in as little time as you can.", 20), 640);
    // Neighbouring lines, 30 (timer) or 20 (menu text) pixels apart, do not run into each other.
    struct Pair {
        bool small;
        const char *upper, *lower;
        int y;
    } pairs[] = {
        {false, "Best Time 00:00:00:000", "Current Time 00:00:00:000", 20},
        {true, "The goal of the game is to defeat all 1000 of", "the attacking zombies in as little time as you can.", 100},
        {true, "Use WASD to move.", "Use the mouse to aim and shoot.", 150},
        {true, "The bar at the bottom of the screen shows how", "much health you have left.", 200},
        {true, "Design, programing and graphics", "by Tessamer.", 100},
        {true, "Nimbrel background music", "by Quorvel", 170},
    };
    for (const Pair& p : pairs) {
        int upperFirst, upperLast, lowerFirst, lowerLast;
        // Each line is drawn alone on a cleared screen, so the rows found belong to that line and
        // not to its neighbour.
        for (int line = 0; line < 2; line++) {
            SDL_FillRect(ScreenSurface, nullptr, 0);
            const char* text = line ? p.lower : p.upper;
            // The second line goes one line step lower: a timer pair at 20 draws at 20 and 50, a
            // menu pair at 100 draws at 100 and 120.
            int y = p.y + line * (p.small ? 20 : 30);
            if (p.small) DrawSmallText(text, (Sint16)y);
            else DrawNormalText(10, (Sint16)y, text);
            InkRows(line ? lowerFirst : upperFirst, line ? lowerLast : upperLast);
        }
        // Strictly less, so the two lines may touch but may not share a row.
        EXPECT_LT(upperLast, lowerFirst) << p.upper;
        EXPECT_GE(upperFirst, p.y) << p.upper;
    }
}

TEST_F(GeneratedMediaTest, ToolkitPicturesHaveTheirLayout) {
    SDL_Surface* font = LoadAlphaPicture("Media/Halvane/Font.png");
    ASSERT_NE(font, nullptr);
    for (int i = 0; i < 95; i++) {
        int ink = 0;
        for (int y = 0; y < 21; y++)
            for (int x = 15 * i; x < 15 * i + 15; x++) ink += AlphaAt(font, x, y) > 0;
        // The first box is the space and must be blank. The other 94 must show something.
        if (i == 0) {
            EXPECT_EQ(ink, 0) << "space";
        } else {
            EXPECT_GT(ink, 0) << "glyph " << i;
        }
    }
    SDL_FreeSurface(font);

    // The cells that are repeated across a button (edges and centre) look the same in every column.
    SDL_Surface* button = LoadAlphaPicture("Media/Halvane/Button.png");
    ASSERT_NE(button, nullptr);
    for (int row = 0; row < 2; row++)
        for (int k : {4, 6, 8})
            for (int y = 0; y < 21; y++)
                for (int x = 1; x < 21; x++)
                    ASSERT_EQ(GetPixel(button, 21 * k + x, 21 * row + y), GetPixel(button, 21 * k, 21 * row + y))
                        << "cell " << k << " row " << row;
    // Samples the same spot of the centre cell in both rows, which lie 21 pixels apart.
    EXPECT_NE(GetPixel(button, 21 * 6 + 10, 7), GetPixel(button, 21 * 6 + 10, 21 + 7)) << "the lit row differs";
    SDL_FreeSurface(button);

    // Behind the date and time at the top (bar at y -70) and the address line at the bottom
    // (bar at y 419) the bar is solid.
    SDL_Surface* bar = LoadKeyedPicture("Media/Halvane/TopBottomBorder.png");
    ASSERT_NE(bar, nullptr);
    // A picture row is the screen row minus the bar's y. Screen rows 18 to 58 with the bar at -70
    // are picture rows 88 to 128; at the bottom, 442 to 462 with the bar at 419 are 23 to 43.
    for (int y = 70 + 18; y < 70 + 59; y++)
        for (int x = 300; x < 620; x++) ASSERT_FALSE(IsKey(bar, x, y)) << x << ", " << y;
    for (int y = 442 - 419; y < 463 - 419; y++)
        for (int x = 20; x < 300; x++) ASSERT_FALSE(IsKey(bar, x, y)) << x << ", " << y;
    SDL_FreeSurface(bar);

    // The pointer is frame 3, drawn centred on the mouse: solid at its centre, clear at its edges.
    SDL_Surface* cursor = LoadAlphaPicture("Media/Halvane/Cursor.png");
    ASSERT_NE(cursor, nullptr);
    // Frames are 96 wide, so frame 3 starts at column 288 and its centre is at 336, 48.
    EXPECT_EQ(AlphaAt(cursor, 288 + 48, 48), 255);
    // Walks the frame's top row and its left column together.
    for (int k = 0; k < 96; k++) {
        EXPECT_EQ(AlphaAt(cursor, 288 + k, 0), 0);
        EXPECT_EQ(AlphaAt(cursor, 288, k), 0);
    }
    SDL_FreeSurface(cursor);
}

TEST_F(GeneratedMediaTest, ScreenBorderLeavesThePlayAreaClear) {
    SDL_Surface* border = LoadAlphaPicture("Media/Game/overlays/screenborder.png");
    ASSERT_NE(border, nullptr);
    // The clear area stays 60 pixels away from each side of the 640 by 480 screen.
    for (int y = 60; y < 420; y++)
        for (int x = 60; x < 580; x++) ASSERT_EQ(AlphaAt(border, x, y), 0) << x << ", " << y;
    // The corner must be more than half opaque, while the middle of the bottom edge needs only a
    // trace.
    EXPECT_GT(AlphaAt(border, 0, 0), 128);
    EXPECT_GT(AlphaAt(border, 320, 479), 0);
    SDL_FreeSurface(border);
}

TEST_F(GeneratedMediaTest, MusicIsASmallSeamlessLoopOfHalfAMinuteOrMore) {
    struct stat info;
    ASSERT_EQ(stat("Media/Game/music/Nimbrel.ogg", &info), 0);
    EXPECT_LT(info.st_size, 600 * 1024);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    // Fixes the format that Mix_LoadWAV converts to: 16-bit stereo at 22050 frames a second. The
    // length and seam sums below depend on it.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0);
    Mix_Music* music = Mix_LoadMUS("Media/Game/music/Nimbrel.ogg");
    EXPECT_NE(music, nullptr);
    // The same file is loaded a second time as a chunk, because a chunk exposes its decoded
    // samples and Mix_Music does not.
    Mix_Chunk* sound = Mix_LoadWAV("Media/Game/music/Nimbrel.ogg");
    ASSERT_NE(sound, nullptr);
    // Two channels of two bytes make 4 bytes a frame, so 30 seconds are 661500 frames or 2646000
    // bytes.
    int frames = (int)(sound->alen / 4);
    double seconds = frames / 22050.0;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    // Across the seam the wave moves no more than it does anywhere inside the loop.
    const Sint16* samples = (const Sint16*)sound->abuf;
    int steepest = 0, peak = 0;
    // Samples alternate left and right, so index 2 * i follows the left channel alone. Stopping at
    // i + 1 < frames keeps the look ahead inside the buffer.
    for (int i = 0; i + 1 < frames; i++) {
        steepest = std::max(steepest, std::abs(samples[2 * (i + 1)] - samples[2 * i]));
        peak = std::max(peak, std::abs((int)samples[2 * i]));
    }
    // When the loop restarts, the last frame is followed by the first, so that jump is held to the
    // largest step found inside.
    EXPECT_LE(std::abs(samples[0] - samples[2 * (frames - 1)]), steepest);
    EXPECT_GT(peak, 8000) << "loud enough to hear";
    // Both have to be freed while the mixer is still open.
    Mix_FreeChunk(sound);
    Mix_FreeMusic(music);
    Mix_CloseAudio();
}
