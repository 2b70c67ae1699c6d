// Every file the game reads, broken in every way at hand: missing, empty, cut short, garbage, a
// folder in its place, and pictures in other pixel formats or smaller or larger than their
// layout. With each, the game must start and run its menus, two new games and the pause
// overlay; under the sanitizers that also shows it touches no memory it does not own.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/game_fonts.h"
#include "frontend/run_timer.h"
#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "overlay/pause_overlay.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/media.h"
#include "sound/sound.h"
#include "terrain_reference.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

namespace {

// The files the game reads, in groups that share the way they are read.
enum Group { Masks, Atlas, Persons, Fonts, MenuPictures, Toolkit, Map, Music, Sounds, Record };

const std::vector<std::string> GroupFiles[] = {
    {"Media/Game/tiles/groundtilesground.png", "Media/Game/tiles/groundtileswater.png",
     "Media/Game/tiles/groundtileswall.png"},
    {"Media/Game/tiles/groundtiles.png"},
    {"Media/Game/persons/0.png", "Media/Game/persons/1.png", "Media/Game/persons/2.png", "Media/Game/persons/3.png",
     "Media/Game/persons/4.png"},
    {"Media/Game/fonts/normal.png", "Media/Game/fonts/small.png"},
    {"Media/Game/menubg.png", "Media/Game/menutitle.png", "Media/Game/menubutton1.png", "Media/Game/menubutton2.png",
     "Media/Game/menubutton3.png", "Media/Game/menubutton4.png", "Media/Game/menubutton5.png",
     "Media/Game/menubuttonback.png", "Media/Game/menubuttonon.png", "Media/Game/menubuttonoff.png",
     "Media/Game/overlays/screenborder.png"},
    {"Media/Halvane/Font.png", "Media/Halvane/Button.png", "Media/Halvane/TopBottomBorder.png",
     "Media/Halvane/Cursor.png"},
    {"Media/Game/map.dat"},
    {"Media/Game/music/Nimbrel.ogg"},
    {"Media/Game/sounds/shot_1.wav", "Media/Game/sounds/shot_2.wav", "Media/Game/sounds/shot_3.wav",
     "Media/Game/sounds/shot_4.wav", "Media/Game/sounds/wall_1.wav", "Media/Game/sounds/wall_2.wav",
     "Media/Game/sounds/wall_3.wav", "Media/Game/sounds/hit_1.wav", "Media/Game/sounds/hit_2.wav",
     "Media/Game/sounds/hit_3.wav", "Media/Game/sounds/death_1.wav", "Media/Game/sounds/death_2.wav",
     "Media/Game/sounds/death_3.wav", "Media/Game/sounds/death_4.wav", "Media/Game/sounds/hurt_1.wav",
     "Media/Game/sounds/hurt_2.wav", "Media/Game/sounds/hurt_3.wav", "Media/Game/sounds/heartbeat.wav",
     "Media/Game/sounds/won.wav", "Media/Game/sounds/lost.wav", "Media/Game/sounds/click.wav"},
    {"besttime.dat"},
};

const char* const GroupNames[] = {"Masks", "Atlas", "Persons", "Fonts", "MenuPictures", "Toolkit", "Map", "Music", "Sounds", "Record"};

// What is done to every file of the group.
enum Damage {
    // any file
    Missing, Empty, Truncated, Garbage, Folder, Unreadable,
    // pictures: the same picture in another format, or cut or grown out of its layout
    Palette, Gray, Rgb, Deep, Bmp16, Half, Tiny, Large,
    // the map
    OneLine, OneWord, Binary, LongRows, CrLf,
    // the music
    NotMusic,
    // the best-time record
    HugeNumber, Negative, NulFirst,
};

const char* const DamageNames[] = {
    "Missing", "Empty", "Truncated", "Garbage", "Folder", "Unreadable", "Palette", "Gray", "Rgb", "Deep", "Bmp16", "Half",
    "Tiny", "Large", "OneLine", "OneWord", "Binary", "LongRows", "CrLf", "NotMusic", "HugeNumber", "Negative", "NulFirst",
};

struct BadMediaCase {
    Group group;
    Damage damage;
};

// A folder or a file that cannot be opened is tried on the files read by hand; the picture
// loader fails on them just as on a missing file.
std::vector<BadMediaCase> AllCases() {
    const Damage anyFile[] = {Missing, Empty, Truncated, Garbage};
    const Damage picture[] = {Palette, Gray, Rgb, Deep, Bmp16, Half, Tiny, Large};
    std::vector<BadMediaCase> cases;
    for (int g = Masks; g <= Record; g++) {
        for (Damage d : anyFile) cases.push_back({(Group)g, d});
        if (g <= Toolkit) {
            for (Damage d : picture) cases.push_back({(Group)g, d});
        } else {
            for (Damage d : {Folder, Unreadable}) cases.push_back({(Group)g, d});
        }
    }
    for (Damage d : {OneLine, OneWord, Binary, LongRows, CrLf}) cases.push_back({Map, d});
    cases.push_back({Music, NotMusic});
    for (Damage d : {HugeNumber, Negative, NulFirst}) cases.push_back({Record, d});
    return cases;
}

// Bytes that are no file format at all, the same on every run.
std::string GarbageBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = (char)(state >> 24);
    }
    return bytes;
}

// A picture as 8-bit red, green, blue, alpha, row after row.
struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[((size_t)y * w + x) * 4]; }
};

Rgba ReadPng(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Rgba picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return Rgba();
    picture.w = (int)image.width;
    picture.h = (int)image.height;
    return picture;
}

// A part of the picture, or the picture inside a larger one filled with opaque white.
Rgba Reframe(const Rgba& in, int w, int h) {
    Rgba out = {w, h, std::vector<uint8_t>((size_t)w * h * 4, 255)};
    for (int y = 0; y < h && y < in.h; y++) {
        for (int x = 0; x < w && x < in.w; x++) memcpy(&out.pixels[((size_t)y * w + x) * 4], in.At(x, y), 4);
    }
    return out;
}

// A palette for the picture: its own colours when there are at most 256 of them, else every
// colour cut to 3-3-2 bits; the alpha goes into the palette's transparency entries.
struct PalettePicture {
    std::vector<png_color> colours;
    std::vector<png_byte> alpha;
    std::vector<uint8_t> indices;
};

PalettePicture MakePalette(const Rgba& in) {
    PalettePicture out;
    std::vector<uint32_t> words;
    size_t count = in.pixels.size() / 4;
    for (size_t i = 0; i < count && words.size() <= 256; i++) {
        uint32_t c;
        memcpy(&c, &in.pixels[i * 4], 4);
        if (std::find(words.begin(), words.end(), c) == words.end()) words.push_back(c);
    }
    bool exact = words.size() <= 256;
    if (!exact) {
        words.clear();
        for (int i = 0; i < 256; i++) {
            uint8_t c[4] = {(uint8_t)((i >> 5) * 255 / 7), (uint8_t)((i >> 2 & 7) * 255 / 7), (uint8_t)((i & 3) * 85), 255};
            uint32_t word;
            memcpy(&word, c, 4);
            words.push_back(word);
        }
    }
    for (uint32_t word : words) {
        const uint8_t* c = (const uint8_t*)&word;
        out.colours.push_back({c[0], c[1], c[2]});
        out.alpha.push_back(c[3]);
    }
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = &in.pixels[i * 4];
        uint32_t c;
        memcpy(&c, p, 4);
        size_t k = exact ? std::find(words.begin(), words.end(), c) - words.begin()
                         : (size_t)((p[0] >> 5) << 5 | (p[1] >> 5) << 2 | p[2] >> 6);
        out.indices.push_back((uint8_t)k);
    }
    return out;
}

// The picture's rows in a PNG colour type: RGBA at 8 or 16 bits, RGB without the alpha, grey
// from the mean of the colours, or palette indices.
std::vector<uint8_t> PngRows(const Rgba& in, const PalettePicture& palette, int colourType, int bitDepth) {
    int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    int bytes = bitDepth / 8;
    std::vector<uint8_t> rows((size_t)in.w * in.h * channels * bytes);
    for (size_t i = 0; i < (size_t)in.w * in.h; i++) {
        const uint8_t* p = &in.pixels[i * 4];
        uint8_t* out = &rows[i * channels * bytes];
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            out[0] = palette.indices[i];
        } else if (colourType == PNG_COLOR_TYPE_GRAY) {
            out[0] = (uint8_t)((p[0] + p[1] + p[2]) / 3);
        } else {
            for (int c = 0; c < channels; c++) {
                for (int b = 0; b < bytes; b++) out[c * bytes + b] = p[c];
            }
        }
    }
    return rows;
}

bool WritePngAs(const std::string& path, const Rgba& in, int colourType, int bitDepth) {
    PalettePicture palette;
    if (colourType == PNG_COLOR_TYPE_PALETTE) palette = MakePalette(in);
    std::vector<uint8_t> rows = PngRows(in, palette, colourType, bitDepth);
    size_t rowBytes = rows.size() / in.h;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, in.w, in.h, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.colours.data(), (int)palette.colours.size());
        png_set_tRNS(png, info, palette.alpha.data(), (int)palette.alpha.size(), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < in.h; y++) png_write_row(png, &rows[y * rowBytes]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}

void PutLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; i++) bytes += (char)(value >> (8 * i));
}

// The picture as a 16-bit BMP (5-6-5, no alpha), which the picture loader takes whatever the
// file's name says.
std::string Bmp16Bytes(const Rgba& in) {
    int rowBytes = (in.w * 2 + 3) / 4 * 4;
    std::string bytes = "BM";
    PutLittleEndian(bytes, 14 + 40 + 12 + rowBytes * in.h, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 14 + 40 + 12, 4);
    const uint32_t header[] = {40, (uint32_t)in.w, (uint32_t)in.h, 1 | 16u << 16, 3, (uint32_t)(rowBytes * in.h), 2835, 2835, 0, 0,
                               0xF800, 0x07E0, 0x001F};
    for (uint32_t word : header) PutLittleEndian(bytes, word, 4);
    for (int y = in.h - 1; y >= 0; y--) {
        for (int x = 0; x < in.w; x++) {
            const uint8_t* p = in.At(x, y);
            PutLittleEndian(bytes, (uint32_t)(p[0] >> 3) << 11 | (uint32_t)(p[1] >> 2) << 5 | p[2] >> 3, 2);
        }
        bytes.append(rowBytes - in.w * 2, '\0');
    }
    return bytes;
}

bool WritePictureVariant(const std::string& path, const Rgba& original, Damage damage) {
    switch (damage) {
    case Palette: return WritePngAs(path, original, PNG_COLOR_TYPE_PALETTE, 8);
    case Gray: return WritePngAs(path, original, PNG_COLOR_TYPE_GRAY, 8);
    case Rgb: return WritePngAs(path, original, PNG_COLOR_TYPE_RGB, 8);
    case Deep: return WritePngAs(path, original, PNG_COLOR_TYPE_RGBA, 16);
    case Bmp16: WriteTextFile(path, Bmp16Bytes(original)); return true;
    case Half: return WritePngAs(path, Reframe(original, (original.w + 1) / 2, (original.h + 1) / 2), PNG_COLOR_TYPE_RGBA, 8);
    case Tiny: return WritePngAs(path, Reframe(original, 1, 1), PNG_COLOR_TYPE_RGBA, 8);
    // Wider than the 840 pixels a rotation sheet's frames can take.
    case Large: return WritePngAs(path, Reframe(original, std::max(2 * original.w, 841), 2 * original.h), PNG_COLOR_TYPE_RGBA, 8);
    default: return false;
    }
}

// The rows of the shipped map, as words.
std::vector<std::string> MapWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (!isspace((unsigned char)c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::string Join(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& w : words) text += w + between;
    return text;
}

std::string MapVariant(const std::string& original, Damage damage) {
    std::vector<std::string> words = MapWords(original);
    switch (damage) {
    case OneLine: return Join(words, " ");
    case CrLf: return Join(words, "\r\n");
    case OneWord: return Join(words, "");
    case LongRows: {
        for (std::string& w : words) w += std::string(50, 'l');
        return Join(words, "\n");
    }
    case Binary: {
        std::string bytes;
        for (int i = 0; i < 10100; i++) bytes += (char)(i * 7 % 256);
        return bytes;
    }
    default: return original;
    }
}

const char* const IntactRecord = "61000\n";

std::string RecordVariant(Damage damage) {
    switch (damage) {
    case HugeNumber: return "99999999999999999999999999\n";
    case Negative: return "-61000\n";
    case NulFirst: return std::string("\0" "61000\n", 7);
    default: return IntactRecord;
    }
}

// The best time a damaged record gives: only the number's cut front survives a cut.
int ExpectedBestTime(Damage damage) { return damage == Truncated ? 610 : 0; }

// Damages one file in place of its link to the generated media.
void DamageFile(const std::string& path, const std::string& generated, Group group, Damage damage) {
    std::string original = group == Record ? IntactRecord : ReadFileBytes(generated);
    unlink(path.c_str());
    switch (damage) {
    case Missing: return;
    case Empty: WriteTextFile(path, ""); return;
    case Truncated: WriteTextFile(path, original.substr(0, original.size() / 2)); return;
    case Garbage: WriteTextFile(path, GarbageBytes(original.size() > 4096 ? 4096 : original.size())); return;
    case Folder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); return;
    case Unreadable: {
        std::string name = path.substr(path.rfind('/') + 1);  // a link to itself: opening it loops
        ASSERT_EQ(symlink(name.c_str(), path.c_str()), 0);
        ASSERT_EQ(fopen(path.c_str(), "r"), nullptr);
        ASSERT_EQ(errno, ELOOP);
        return;
    }
    case NotMusic: WriteTextFile(path, ReadFileBytes(GeneratedMediaRoot() + "/" + GroupFiles[Atlas][0])); return;
    case HugeNumber:
    case Negative:
    case NulFirst: WriteTextFile(path, RecordVariant(damage)); return;
    case OneLine:
    case OneWord:
    case Binary:
    case LongRows:
    case CrLf: WriteTextFile(path, MapVariant(original, damage)); return;
    default: ASSERT_TRUE(WritePictureVariant(path, ReadPng(generated), damage)) << path;
    }
}

// Fills the current folder with links to every generated media file.
void LinkGeneratedMedia(const std::string& root) {
    for (const std::vector<std::string>& files : GroupFiles) {
        for (const std::string& file : files) {
            if (file == "besttime.dat") continue;
            MakeParentDirs(file);
            ASSERT_EQ(symlink((root + "/" + file).c_str(), file.c_str()), 0) << file;
        }
    }
}

bool IsAbsent(Damage damage) {
    return damage == Missing || damage == Empty || damage == Garbage || damage == Folder || damage == Unreadable;
}

bool KeepsEveryColour(Damage damage) {
    return damage == Palette || damage == Gray || damage == Rgb || damage == Deep || damage == Bmp16;
}

std::vector<SDL_Surface*> GroupPictures(Group group) {
    switch (group) {
    case Atlas: return {GroundTilesSurface};
    case Persons: {
        std::vector<SDL_Surface*> sheets;
        for (const RotationSheet& sheet : PersonSheets) sheets.push_back(sheet.surface);
        return sheets;
    }
    case Fonts: return {NormalFont.sheet, SmallFont.sheet};
    case MenuPictures: {
        std::vector<SDL_Surface*> pictures = {MenuBackgroundSurface, MenuTitleSurface, BackButtonSurface,
                                              ToggleOnSurface, ToggleOffSurface, ScreenBorderSurface};
        for (SDL_Surface* button : MenuButtonSurfaces) pictures.push_back(button);
        return pictures;
    }
    case Toolkit: return {KitFont, KitButtonSheet, KitBarPicture, KitCursorSheet};
    default: return {};
    }
}

void RunFrames(int count) {
    for (int i = 0; i < count; i++) RunFrame();
}

void PressKey(int sym) {
    PushKey(SDL_KEYDOWN, sym);
    RunFrame();
    PushKey(SDL_KEYUP, sym);
}

// The world a new game leaves must be usable whatever the files held.
void ExpectPlayableWorld() {
    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_EQ(PlayerActor->health, 100.0f);
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            ASSERT_TRUE(TileMap[x][y] >= 0 && TileMap[x][y] < 44) << x << "," << y;
            ASSERT_TRUE(TerrainBins.count[x][y] >= 0 && TerrainBins.count[x][y] <= 50) << x << "," << y;
            ASSERT_TRUE(ActorBins.count[x][y] >= 0 && ActorBins.count[x][y] <= 25) << x << "," << y;
        }
    }
}

// Every screen, a new game played with the keys and the fire button, the pause overlay opened
// and closed again, then a second new game, which reads the map and the masks again.
void TourTheGame() {
    SDL_WarpMouse(100, 290);
    for (int screen : {(int)MainMenu, (int)Options, (int)Instructions, (int)Credits, 42}) {
        ScreenState = screen;
        RunFrames(2);
    }
    ScreenState = NewGame;
    RunFrame();
    ExpectPlayableWorld();
    SDL_WarpMouse(600, 60);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushKey(SDL_KEYDOWN, SDLK_d);
    RunFrames(15);
    PushKey(SDL_KEYUP, SDLK_d);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PressKey(SDLK_ESCAPE);
    RunFrame();
    PressKey(SDLK_ESCAPE);
    while (OverlayOpenness != 0) RunFrame();
    ScreenState = NewGame;
    RunFrame();
    ExpectPlayableWorld();
    RunFrames(2);
    EXPECT_EQ(QuitRequested, 0);
}

class BadMediaTest : public ::testing::TestWithParam<BadMediaCase> {
protected:
    void SetUp() override {
        root = GeneratedMediaRoot();
        if (root.empty()) GTEST_SKIP() << "the media have not been generated";
        EnterTempDir();
        LinkGeneratedMedia(root);
        WriteTextFile("besttime.dat", IntactRecord);
        const BadMediaCase& c = GetParam();
        for (const std::string& file : GroupFiles[c.group]) {
            std::string generated = c.group == Record ? "" : root + "/" + file;
            DamageFile(file, generated, c.group, c.damage);
        }
    }

    // Runs the generated media's own map and masks through the build, for comparison.
    TerrainCopy GeneratedTerrain() {
        char here[4096];
        EXPECT_NE(getcwd(here, sizeof here), nullptr);
        EXPECT_EQ(chdir(root.c_str()), 0);
        ClearTerrain();
        FillTileAtlasRects();
        ReadMap();
        BuildTerrain();
        TerrainCopy terrain = CopyTerrain();
        ClearTerrain();
        EXPECT_EQ(chdir(here), 0);
        return terrain;
    }

    // The glyph boxes the generated font sheets give.
    void GeneratedGlyphs(SDL_Rect normal[95], SDL_Rect small[95]) {
        GameFont damagedNormal = NormalFont, damagedSmall = SmallFont;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(root.c_str()), 0);
        LoadGameFonts();
        ASSERT_EQ(chdir(here), 0);
        memcpy(normal, NormalFont.glyphs, sizeof NormalFont.glyphs);
        memcpy(small, SmallFont.glyphs, sizeof SmallFont.glyphs);
        SDL_FreeSurface(NormalFont.sheet);
        SDL_FreeSurface(SmallFont.sheet);
        NormalFont = damagedNormal;
        SmallFont = damagedSmall;
    }

    std::string root;
};

TEST_P(BadMediaTest, GameStartsAndRunsEveryScreen) {
    const BadMediaCase& c = GetParam();
    TerrainCopy generatedTerrain;
    if (c.group == Masks && KeepsEveryColour(c.damage)) generatedTerrain = GeneratedTerrain();
    ASSERT_TRUE(StartTestGame());
    srand(7);

    // What each damage must leave of the group's pictures: nothing when the file cannot be
    // read; the picture when it can, except one too wide for a rotation sheet.
    bool tooWide = c.group == Persons && c.damage == Large;
    for (SDL_Surface* picture : GroupPictures(c.group)) {
        if (IsAbsent(c.damage) || tooWide) {
            EXPECT_EQ(picture, nullptr);
        } else if (c.damage >= Palette && c.damage <= Large) {
            EXPECT_NE(picture, nullptr);
        }
    }
    if (c.group == Fonts && (c.damage == Rgb || c.damage == Deep || c.damage == Gray)) {
        SDL_Rect normal[95], small[95];
        GeneratedGlyphs(normal, small);
        for (int i = 0; i < 95; i++) {
            // Grey has no red, so no glyph is trimmed; the other formats keep the marker exactly.
            int wantNormal = c.damage == Gray ? 38 : normal[i].w, wantSmall = c.damage == Gray ? 28 : small[i].w;
            EXPECT_EQ(NormalFont.glyphs[i].w, wantNormal) << "glyph " << i;
            EXPECT_EQ(SmallFont.glyphs[i].w, wantSmall) << "glyph " << i;
        }
    }
    EXPECT_EQ(BestTimeMs, c.group == Record ? ExpectedBestTime(c.damage) : 61000);
    // A sound that cannot be read is silent; the others play on.
    if (c.group == Sounds && IsAbsent(c.damage)) {
        for (int event = 0; event < SoundEventCount; event++) EXPECT_EQ(LoadedVariants(event), 0) << event;
    }
    if (c.group != Sounds) {
        EXPECT_EQ(LoadedVariants(SoundDeath), 4);
    }

    TourTheGame();
    if (c.group == Masks && IsAbsent(c.damage)) {
        for (int y = 0; y < 100; y++) {
            for (int x = 0; x < 100; x++) ASSERT_EQ(TerrainBins.count[x][y], 0);
        }
    }
    // The masks are black and white, which every one of these formats keeps exactly.
    if (c.group == Masks && KeepsEveryColour(c.damage)) {
        ClearTerrain();
        BuildTerrain();
        EXPECT_EQ(FirstTerrainDifference(CopyTerrain(), generatedTerrain), "");
    }
    if (c.group == Map && (c.damage == OneLine || c.damage == CrLf)) {
        int tiles[100][100];
        memcpy(tiles, TileMap, sizeof tiles);
        ASSERT_EQ(chdir(root.c_str()), 0);
        ReadMap();
        EXPECT_EQ(memcmp(tiles, TileMap, sizeof tiles), 0) << "the words make the same grid however they are spread";
    }
}

std::string CaseName(const ::testing::TestParamInfo<BadMediaCase>& info) {
    return std::string(GroupNames[info.param.group]) + DamageNames[info.param.damage];
}

INSTANTIATE_TEST_SUITE_P(EveryFile, BadMediaTest, ::testing::ValuesIn(AllCases()), CaseName);

// The display's depth decides the format of every converted picture and of the work surfaces,
// so the game's own pixel copies (the rotation sheets, the zoomed view, the ground canvas's
// scroll, the blur) run at it: the shipped media at every depth a display may have.
class ScreenDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(ScreenDepthTest, GameRunsEveryScreenAtTheDisplaysDepth) {
    std::string root = GeneratedMediaRoot();
    if (root.empty()) GTEST_SKIP() << "the media have not been generated";
    EnterTempDir();
    LinkGeneratedMedia(root);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(StartUp(GetParam()));
    EXPECT_EQ(ScreenSurface->format->BitsPerPixel, GetParam());
    srand(7);
    TourTheGame();
    // The zoom only leaves 1 once the player is hurt; hurt the player for a while.
    ScreenState = NewGame;
    RunFrame();
    for (int i = 0; i < 5; i++) CreateActor(Zombie, PlayerActor->x + 15, PlayerActor->y + 15, 0);
    RunFrames(20);
    EXPECT_LT(CameraZoom, 1.0f);
}

// Not 15: the dummy video driver gives a 15-bit screen one byte per pixel of memory for two.
INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepthTest, ::testing::Values(8, 16, 24, 32));

}  // namespace
