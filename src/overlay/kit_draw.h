// The overlay toolkit's font, aligned text and the blurred copy of the screen.
#pragma once
#include <SDL.h>

enum TextAlign { AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };

extern SDL_Surface* KitFont;          // 95 glyphs of 15 by 21 in one row
extern SDL_Surface* BlurredBackdrop;  // the blurred, brightened screen behind the overlay

// The glyph of a character; characters outside 32..126 show as a space.
int KitGlyphIndex(char c);
// Draws text in the toolkit font with its top row at y, aligned on x.
void DrawKitText(int x, int y, const char* text, TextAlign align);
// Blurs and brightens the whole screen into BlurredBackdrop.
void MakeBlurredBackdrop();
// Blits the w by h box at (sx, sy) of a toolkit picture onto the screen at (x, y); no picture draws nothing.
void BlitKitBox(SDL_Surface* picture, int sx, int sy, int w, int h, int x, int y);
