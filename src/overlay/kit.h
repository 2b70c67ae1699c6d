// The overlay toolkit's start-up, the mouse pointer and the framed buttons.
#pragma once
#include <SDL.h>

extern SDL_Surface* GameSnapshot;    // the screen frozen when the overlay opened
extern SDL_Surface* KitBarPicture;   // the panel bar drawn at the top and bottom
extern Uint8 PointerPrimed;          // set by the first pointer draw, which draws nothing
extern SDL_Surface* KitButtonSheet;  // 2 rows (plain, lit) of 9 frame cells of 21 by 21
extern SDL_Surface* KitCursorSheet;  // 96 by 96 pointer frames in one row; frame 3 is drawn

// Loads the toolkit pictures and creates its work surfaces.
void InitOverlayKit();
// Draws the game's mouse pointer centred on the mouse position.
void DrawKitCursor();
// Draws a labelled button centred on x 320 at row y; true when clicked this frame.
bool KitButton(int y, const char* label);
// Draws a button's frame around the 300 by 15 body at (x, y), lit or plain.
void DrawKitButtonFrame(int x, int y, Uint8 lit);
