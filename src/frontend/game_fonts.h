// The game's two bitmap fonts and left-aligned text drawing.
#pragma once
#include <SDL.h>

struct GameFont {
    SDL_Surface* sheet;    // the glyph picture with per-pixel alpha
    SDL_Rect glyphs[95];   // box of character 32 + i, trimmed to the glyph's width
};

extern GameFont NormalFont, SmallFont;

// Loads both font pictures and measures every glyph.
void LoadGameFonts();
// Draws text with NormalFont, its first glyph's top-left corner at (x, y).
void DrawNormalText(Sint16 x, Sint16 y, const char* text);
// Draws text as DrawNormalText does, from another sheet of the same glyphs (a tinted copy).
void DrawNormalTextFrom(SDL_Surface* sheet, Sint16 x, Sint16 y, const char* text);
// How far DrawNormalText's pen moves over the text.
int NormalTextWidth(const char* text);
// Draws text with SmallFont starting at x = 20 on row y.
void DrawSmallText(const char* text, Sint16 y);
