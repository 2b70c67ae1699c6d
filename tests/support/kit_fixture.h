// Stand-in toolkit pictures for the overlay tests, each part in a colour of its own.
#pragma once
#include <SDL.h>

#include "overlay/kit.h"
#include "shell/frame_loop.h"
#include "test_support.h"

struct KitColour {
    Uint8 r, g, b;
};

// Glyph i of the font.
inline KitColour KitGlyphColour(int i) { return {(Uint8)(100 + i), 40, 200}; }
// Cell k of button sheet row `lit`.
inline KitColour KitCellColour(int k, int lit) { return {(Uint8)(20 + 20 * k), (Uint8)(lit ? 220 : 110), 5}; }
// Frame f of the pointer sheet.
inline KitColour KitPointerColour(int f) { return {(Uint8)(30 + 40 * f), 250, 60}; }
// The panel bar; its top 3 rows are cyan, the colour key.
inline KitColour KitBarColour() { return {70, 60, 50}; }
const int KitBarHeight = 131;

inline void FillKit(SDL_Surface* s, int x, int y, int w, int h, KitColour c) {
    FillRgba(s, x, y, w, h, c.r, c.g, c.b, 255);
}

// Writes the four toolkit pictures under "Media/Halvane" in the current folder.
inline void WriteKitFixturePictures() {
    SDL_Surface* font = MakeRgbaSurface(95 * 15, 21);
    for (int i = 0; i < 95; i++) FillKit(font, 15 * i, 0, 15, 21, KitGlyphColour(i));
    SavePng("Media/Halvane/Font.png", font);
    SDL_FreeSurface(font);

    SDL_Surface* buttons = MakeRgbaSurface(9 * 21, 2 * 21);
    for (int lit = 0; lit < 2; lit++) {
        for (int k = 0; k < 9; k++) FillKit(buttons, 21 * k, 21 * lit, 21, 21, KitCellColour(k, lit));
    }
    SavePng("Media/Halvane/Button.png", buttons);
    SDL_FreeSurface(buttons);

    SDL_Surface* bar = MakeRgbaSurface(640, KitBarHeight);
    FillKit(bar, 0, 0, 640, KitBarHeight, KitBarColour());
    FillKit(bar, 0, 0, 640, 3, {0, 255, 255});
    SavePng("Media/Halvane/TopBottomBorder.png", bar);
    SDL_FreeSurface(bar);

    SDL_Surface* pointer = MakeRgbaSurface(5 * 96, 96);
    for (int f = 0; f < 5; f++) FillKit(pointer, 96 * f, 0, 96, 96, KitPointerColour(f));
    SavePng("Media/Halvane/Cursor.png", pointer);
    SDL_FreeSurface(pointer);
}

// Opens the test screen in a fresh folder holding the stand-in pictures and starts the toolkit.
inline void StartKitWithFixtures() {
    OpenTestScreen();
    EnterTempDir();
    WriteKitFixturePictures();
    InitOverlayKit();
}

// Whether the screen pixel at (x, y) has the colour.
inline bool ScreenIs(int x, int y, KitColour c) {
    Uint8 r, g, b;
    ScreenRgb(x, y, &r, &g, &b);
    return r == c.r && g == c.g && b == c.b;
}

// Whether the screen pixel at (x, y) comes from some glyph of the font.
inline bool ScreenHasGlyph(int x, int y) {
    Uint8 r, g, b;
    ScreenRgb(x, y, &r, &g, &b);
    return r >= 100 && r <= 194 && g == 40 && b == 200;
}

// Fills the whole screen with one colour.
inline void FillScreen(KitColour c) {
    SDL_FillRect(ScreenSurface, nullptr, SDL_MapRGB(ScreenSurface->format, c.r, c.g, c.b));
}
