/*
 * Paints every tile into one tall picture, 50 pixels wide, and keeps the shapes beside it. World
 * lookups find the tile under a point, then the pixel within it. PrepareWorldPixels must run
 * first, because the other functions read what it fills.
 */
#include "world_pixels.h"

#include "shipped_map.h"
#include "palette.h"
#include "tiles.h"

static TileShape Shapes[TileCount];
static Picture Painted;
static TilePixels Tiles;

void PrepareWorldPixels() {
    Painted = NewPicture(50, 50 * TileCount, {0, 0, 0}, 255);
    for (int t = 0; t < TileCount; t++) {
        BuildTileShape(t, Shapes[t]);
        PaintTile(t, Shapes[t], Painted, 0, 50 * t);
    }
    FillTilePixels(&Tiles);
}

int WorldKind(int x, int y) {
    if (x < 0 || y < 0 || x >= 5000 || y >= 5000) return KindGround;
    // The map is indexed column first, the shape row first: (120, 70) reads tiles[2][1], then
    // kind[20][20].
    return Shapes[ShippedMap.tiles[x / 50][y / 50]].kind[y % 50][x % 50];
}

Colour WorldPixel(int x, int y) {
    const uint8_t* c = MapWorldPixel(ShippedMap, Tiles, x, y);
    return {c[0], c[1], c[2]};
}

Colour TilePixel(int tile, int x, int y) { return PixelColour(Painted, x, 50 * tile + y); }

void FillTilePixels(TilePixels* tiles) {
    for (int t = 0; t < TileCount; t++) {
        for (int y = 0; y < 50; y++) {
            for (int x = 0; x < 50; x++) {
                Colour c = TilePixel(t, x, y);
                uint8_t* rgb = tiles->rgb[t][y][x];
                rgb[0] = (uint8_t)c.r, rgb[1] = (uint8_t)c.g, rgb[2] = (uint8_t)c.b;
                tiles->wall[t][y][x] = Shapes[t].kind[y][x] == KindWall;
            }
        }
    }
}
