#include "frontend/game_fonts.h"

#include "shell/frame_loop.h"
#include "shell/pixels.h"

GameFont NormalFont, SmallFont;

static const int FirstGlyphCode = 32;
static const int GlyphCount = 95;
static const int NormalCellPitch = 40, SmallCellPitch = 30;
static const int NormalOverlap = 4, SmallOverlap = 2;
static const Sint16 SmallTextLeft = 20;

// Every glyph box starts as the whole cell less its one-pixel margin above and to the left.
static void SetUntrimmedBoxes(GameFont& font, int cellPitch) {
    Uint16 side = (Uint16)(cellPitch - 2);
    for (int i = 0; i < GlyphCount; i++) {
        font.glyphs[i] = {1, (Sint16)(cellPitch * i + 1), side, side};
    }
}

// A pixel outside the sheet is never the marker, so a short or narrow sheet is not overread.
static bool IsMarker(SDL_Surface* sheet, int x, int y, Uint32 marker) {
    if (x < 0 || y < 0 || x >= sheet->w || y >= sheet->h) return false;
    return GetPixel(sheet, x, y) == marker;
}

// The artist paints the top row red to the right of each glyph; the box shrinks to the ink.
static void TrimBoxes(GameFont& font) {
    Uint32 marker = SDL_MapRGB(font.sheet->format, 255, 0, 0);
    LockPixels(font.sheet);
    for (SDL_Rect& box : font.glyphs) {
        while (box.w > 0 && IsMarker(font.sheet, box.x + box.w, box.y, marker)) box.w--;
    }
    UnlockPixels(font.sheet);
}

static void LoadFont(GameFont& font, const char* path, int cellPitch) {
    font.sheet = LoadAlphaPicture(path);
    SetUntrimmedBoxes(font, cellPitch);
    if (font.sheet) TrimBoxes(font);
}

void LoadGameFonts() {
    LoadFont(NormalFont, "Media/Game/fonts/normal.png", NormalCellPitch);
    LoadFont(SmallFont, "Media/Game/fonts/small.png", SmallCellPitch);
}

static bool HasGlyph(unsigned char c) { return c >= FirstGlyphCode && c < FirstGlyphCode + GlyphCount; }

static void DrawText(const GameFont& font, int overlap, int x, Sint16 y, const char* text) {
    if (!font.sheet || !ScreenSurface || !text) return;
    for (const char* p = text; *p; p++) {
        unsigned char c = (unsigned char)*p;
        // A character without a glyph takes a space's room, so the rest of the line stays put.
        SDL_Rect box = font.glyphs[HasGlyph(c) ? c - FirstGlyphCode : 0];
        // Past the range of a screen coordinate the pen would wrap back onto the screen.
        if (HasGlyph(c) && x >= -32768 && x <= 32767) {
            SDL_Rect at = {(Sint16)x, y, 0, 0};
            SDL_UpperBlit(font.sheet, &box, ScreenSurface, &at);
        }
        x += box.w - overlap;
    }
}

void DrawNormalText(Sint16 x, Sint16 y, const char* text) { DrawText(NormalFont, NormalOverlap, x, y, text); }

void DrawNormalTextFrom(SDL_Surface* sheet, Sint16 x, Sint16 y, const char* text) {
    GameFont font = NormalFont;
    font.sheet = sheet;
    DrawText(font, NormalOverlap, x, y, text);
}

int NormalTextWidth(const char* text) {
    int width = 0;
    for (const char* p = text; *p; p++) {
        unsigned char c = (unsigned char)*p;
        width += NormalFont.glyphs[HasGlyph(c) ? c - FirstGlyphCode : 0].w - NormalOverlap;
    }
    return width;
}

void DrawSmallText(const char* text, Sint16 y) { DrawText(SmallFont, SmallOverlap, SmallTextLeft, y, text); }
