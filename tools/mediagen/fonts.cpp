#include "fonts.h"

#include <cstdio>

#include "glyphs.h"
#include "palette.h"

// One of the game's font sheets: 95 cells stacked in one column, each glyph in a box at x 1,
// one row below its cell's top. The game trims each box at the first column, scanning from
// just right of the box leftwards, that is not the red marker; the text pen then moves by the
// trimmed width less the overlap.
struct SheetFont {
    const char* file;
    int pitch, box, overlap;
    int face, size, baseline, origin;
    int tracking;  // extra pixels between letters
    TextStyle style;
};

static const TextStyle GameTextStyle = {Cream, Ink, 1, Ink, 1, 0.45f};

static const SheetFont NormalSheet = {"normal.png", 40, 38, 4, FaceSansBold, 22, 26, 2, 1, GameTextStyle};
static const SheetFont SmallSheet = {"small.png", 30, 28, 2, FaceSansBold, 16, 20, 1, 0, GameTextStyle};

static const Colour Marker = {255, 0, 0};

// The glyph's ink drawn at its origin in a scratch picture wider than any box.
static Picture GlyphScratch(const SheetFont& f, int code) {
    Picture scratch = NewPicture(64, f.box, {0, 0, 0}, 0);
    char text[2] = {(char)code, 0};
    DrawText(scratch, f.face, f.size, text, f.origin, f.baseline, f.style);
    return scratch;
}

// The box width that gives the pen the glyph's own advance plus the tracking, widened if the
// ink reaches further; -1 when the ink does not fit the box at all.
static int TrimmedWidth(const SheetFont& f, const Picture& scratch, int code) {
    int w = GlyphAdvance(f.face, f.size, code) + f.overlap + f.tracking;
    for (int x = 0; x < scratch.w; x++)
        for (int y = 0; y < scratch.h; y++)
            if (PixelAlpha(scratch, x, y) && x + 1 > w) w = x + 1;
    return w <= f.box ? w : -1;
}

// Where text drawn at x by the game's rule ends (the right edge of its last box).
static int TextEnd(const FontSheet& font, const char* text, int x) {
    int end = x;
    for (const char* c = text; *c; c++) {
        int w = font.widths[*c - 32];
        end = x + w;
        x += w - font.overlap;
    }
    return end;
}

// Builds a sheet; its picture is empty when a glyph does not fit its box.
static FontSheet MakeSheet(const SheetFont& f) {
    FontSheet s = {NewPicture(f.box + 2, f.pitch * 95, {0, 0, 0}, 0), {}, f.pitch, f.overlap};
    for (int i = 0; i < 95; i++) {
        Picture scratch = GlyphScratch(f, 32 + i);
        int w = TrimmedWidth(f, scratch, 32 + i);
        if (w < 0) {
            fprintf(stderr, "mediagen: the glyph '%c' does not fit the %s box\n", 32 + i, f.file);
            s.picture = Picture{0, 0, {}};
            return s;
        }
        s.widths[i] = w;
        int top = f.pitch * i + 1;
        for (int y = 0; y < f.box; y++)
            for (int x = 0; x < w; x++)
                SetPixel(s.picture, 1 + x, top + y, PixelColour(scratch, x, y), PixelAlpha(scratch, x, y));
        for (int x = w + 2; x <= f.box + 1; x++) SetPixel(s.picture, x, top, Marker, 255);
    }
    return s;
}

FontSheet MakeNormalFont() { return MakeSheet(NormalSheet); }
FontSheet MakeSmallFont() { return MakeSheet(SmallSheet); }

void DrawSheetText(Picture& dst, const FontSheet& font, const char* text, int x, int y) {
    for (const char* c = text; *c; c++) {
        int i = *c - 32, w = font.widths[i];
        for (int j = 0; j < font.pitch - 2; j++)
            for (int k = 0; k < w; k++) {
                int sx = 1 + k, sy = font.pitch * i + 1 + j;
                BlendPixel(dst, x + k, y + j, PixelColour(font.picture, sx, sy), PixelAlpha(font.picture, sx, sy) / 255.0f);
            }
        x += w - font.overlap;
    }
}

// Lines the game draws, and the column each must end before.
struct TextFit {
    bool small;
    int x;
    const char* text;
    int limit;
};

static const TextFit Fits[] = {
    {false, 10, "Best Time", 205},
    {false, 10, "Current Time", 205},
    {false, 205, "00:00:00:000", 640},
    {true, 20, "The goal of the game is to defeat all 1000 of", 640},
    {true, 20, "the attacking zombies in as little time as you can.", 640},
    {true, 20, "The bar at the bottom of the screen shows how", 640},
    {true, 20, "Design, programing and graphics", 640},
};

Picture MakeKitFont() {
    const TextStyle style = {Cream, Ink, 0, Ink, 1, 0.9f};
    Picture strip = NewPicture(95 * 15, 21, {0, 0, 0}, 0);
    for (int i = 0; i < 95; i++) {
        Picture cell = NewPicture(15, 21, {0, 0, 0}, 0);
        char text[2] = {(char)(32 + i), 0};
        DrawText(cell, FaceMonoBold, 16, text, 2, 15, style);
        DrawPicture(strip, cell, 15 * i, 0);
    }
    return strip;
}

bool WriteFontPictures(const std::string& mediaDir) {
    if (!OpenFonts()) return false;
    FontSheet normal = MakeNormalFont(), small = MakeSmallFont();
    if (!normal.picture.w || !small.picture.w) return false;
    for (const TextFit& fit : Fits) {
        int end = TextEnd(fit.small ? small : normal, fit.text, fit.x);
        if (end > fit.limit) {
            fprintf(stderr, "mediagen: \"%s\" ends at x %d, past %d\n", fit.text, end, fit.limit);
            return false;
        }
    }
    std::string dir = mediaDir + "/Game/fonts";
    return SavePicture(normal.picture, dir, NormalSheet.file) && SavePicture(small.picture, dir, SmallSheet.file) &&
           SavePicture(MakeKitFont(), mediaDir + "/Halvane", "Font.png");
}
