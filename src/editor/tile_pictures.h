// The game's own tile pictures at the size the view draws cells: one strip of the 44 tiles
// per size, and for the small sizes the whole map as one picture, kept up to date cell by cell.
#pragma once
#include <SDL.h>

#include "editor/tiling.h"

// The 44 tiles, each size by size, side by side in one surface of the window's format, walls
// drawn as the game draws them; made the first time a size is asked for.
SDL_Surface* TileStrip(int size, SDL_PixelFormat* format);
// Draws the grid's cells onto the target with cell (0, 0)'s top-left corner at (x, y), each
// size pixels a side, clipped to the target's clip box.
void DrawGridCells(SDL_Surface* target, const TileGrid& grid, int size, int x, int y);
// Forgets the strips and pictures (a new window format).
void ForgetTilePictures();
