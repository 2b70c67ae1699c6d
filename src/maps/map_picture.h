// A picture of a whole map at any size, drawn with the game's own tiles and its walls drawn
// as the game draws them: for the editor, the page, the board and the media previews.
#pragma once
#include <cstdint>
#include <vector>

#include "maps/map_file.h"
#include "maps/tile_kinds.h"

// Each tile's pixels as the atlas paints them, and which of them are wall.
struct TilePixels {
    uint8_t rgb[TileCount][50][50][3];  // [tile][y][x]
    uint8_t wall[TileCount][50][50];    // 1 where the wall mask is white
};

// An RGBA picture, row after row.
struct MapPicture {
    int w, h;
    std::vector<uint8_t> rgba;
};

enum { MapPictureMaxSide = 5000 };  // one picture pixel a world pixel at most

// Loads the tiles from the atlas and the wall mask under the current folder's Media/; false
// with a one-line reason when either cannot be loaded.
bool LoadTilePixels(TilePixels* tiles, char* why, size_t whySize);
// World pixel (x, y) (0 to 4999) as the game shows it: walls filled, the ground beside them edged.
const uint8_t* MapWorldPixel(const MapFile& map, const TilePixels& tiles, int x, int y);
// Draws the whole map into a picture of w by h pixels (1 to MapPictureMaxSide each), each
// picture pixel the mean of up to 4 by 4 world pixels under it.
void DrawMapPicture(const MapFile& map, const TilePixels& tiles, int w, int h, MapPicture* out);
