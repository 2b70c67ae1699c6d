// Drawing the editor: the map with its marks, the side panel, the status line, the question
// being asked and the help.
#pragma once
#include <SDL.h>

// Draws the whole editor into the window surface.
void DrawEditor();
// Draws text in the toolkit's font with its top-left corner at (x, y) on a surface.
void DrawEditorText(SDL_Surface* target, int x, int y, const char* text);
// How wide a line of that text is.
int EditorTextWidth(const char* text);
// The help's lines, for the screen (F1) and for --help.
extern const char* const EditorHelpLines[];
