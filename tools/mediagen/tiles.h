// The 44 ground tiles: one shape per tile says which pixels are ground, water or wall, and
// both the tile's picture and its three masks are made from that shape.
#pragma once
#include <cstdint>
#include <string>

#include "maps/tile_kinds.h"
#include "picture.h"

enum PixelKind { KindGround = 0, KindWater = 1, KindWall = 2 };

struct TileShape {
    uint8_t kind[50][50];  // [y][x], a PixelKind
    uint8_t deck[50][50];  // [y][x], 1 where a bridge deck is painted
};

// Works out the shape of tile t.
void BuildTileShape(int t, TileShape& shape);
// Paints tile t, whose shape is given, into the picture at (ox, oy).
void PaintTile(int t, const TileShape& shape, Picture& p, int ox, int oy);
// Writes the atlas and its ground, water and wall masks under mediaDir/Game/tiles.
bool WriteTileAtlas(const std::string& mediaDir);
