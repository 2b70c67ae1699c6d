// The designed map painted pixel by pixel, walls drawn as the game draws them: what the menu
// backdrop and the previews are cut from.
#pragma once

#include "maps/map_picture.h"
#include "picture.h"

// The world pixel (x, y) of the designed map, with walls drawn as the game draws them.
Colour WorldPixel(int x, int y);
// What the world pixel (x, y) is: a PixelKind.
int WorldKind(int x, int y);
// Pixel (x, y) of a tile as painted, walls not drawn. Needs PrepareWorldPixels.
Colour TilePixel(int tile, int x, int y);
// Prepares WorldPixel: paints every tile once. Needs the map designed.
void PrepareWorldPixels();
// The painted tiles and their walls, as the map picture draws them. Needs PrepareWorldPixels.
void FillTilePixels(TilePixels* tiles);
