#include "world_pixels.h"

#include "map_design.h"
#include "palette.h"
#include "tiles.h"

static TileShape Shapes[TileCount];
static Picture Painted;

void PrepareWorldPixels() {
    Painted = NewPicture(50, 50 * TileCount, {0, 0, 0}, 255);
    for (int t = 0; t < TileCount; t++) {
        BuildTileShape(t, Shapes[t]);
        PaintTile(t, Shapes[t], Painted, 0, 50 * t);
    }
}

int WorldKind(int x, int y) {
    if (x < 0 || y < 0 || x >= 5000 || y >= 5000) return KindGround;
    return Shapes[MapTiles[x / 50][y / 50]].kind[y % 50][x % 50];
}

static bool IsWallPixel(int x, int y) { return WorldKind(x, y) == KindWall; }

Colour WorldPixel(int x, int y) {
    if (IsWallPixel(x, y)) return WallFace;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (IsWallPixel(x + dx, y + dy)) return WallEdge;
    return TilePixel(MapTiles[x / 50][y / 50], x % 50, y % 50);
}

Colour TilePixel(int tile, int x, int y) { return PixelColour(Painted, x, 50 * tile + y); }
