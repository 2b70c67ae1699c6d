// Drawing the game: ground, walls, shot traces, actors and the health bar.
#pragma once
#include <SDL.h>

// Draws one frame of the game onto the screen.
void DrawWorld();
// Draws a line three pixels thick with a square brush.
void DrawThickLine(int x1, int y1, int x2, int y2, SDL_Surface* target, Uint32 colour);
