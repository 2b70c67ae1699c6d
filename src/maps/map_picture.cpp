/*
 * Draws a map from pixels copied once out of the tile atlas and the wall mask. LoadTilePixels must
 * succeed first; after that MapWorldPixel answers for one world pixel from the grid and those
 * tables, and DrawMapPicture averages such answers into a picture. The world is 5000 pixels a
 * side, 100 cells of 50.
 */
#include "maps/map_picture.h"

#include <SDL_image.h>

#include <cstdio>

#include "shell/pixels.h"
#include "world/terrain.h"
#include "world/tile_map.h"

static const uint8_t WallFace[3] = {100, 100, 100};  // as the renderer fills a wall
static const uint8_t WallEdge[3] = {75, 75, 75};     // and the ground along it

static void ReadTiles(SDL_Surface* atlas, SDL_Surface* wall, TilePixels* tiles) {
    Uint32 white = SDL_MapRGB(wall->format, 255, 255, 255);
    LockPixels(atlas);
    LockPixels(wall);
    for (int t = 0; t < TileCount; t++) {
        int sx = TileAtlasRects[t].x, sy = TileAtlasRects[t].y;
        for (int y = 0; y < 50; y++) {
            for (int x = 0; x < 50; x++) {
                uint8_t* rgb = tiles->rgb[t][y][x];
                bool inAtlas = sx + x < atlas->w && sy + y < atlas->h;
                // A slot reaching past the atlas reads as raw pixel value 0, and past the mask as
                // no wall, so small pictures are never read out of bounds.
                Uint32 pixel = inAtlas ? GetPixel(atlas, sx + x, sy + y) : 0;
                SDL_GetRGB(pixel, atlas->format, &rgb[0], &rgb[1], &rgb[2]);
                bool inMask = sx + x < wall->w && sy + y < wall->h;
                tiles->wall[t][y][x] = inMask && GetPixel(wall, sx + x, sy + y) == white;
            }
        }
    }
    UnlockPixels(wall);
    UnlockPixels(atlas);
}

bool LoadTilePixels(TilePixels* tiles, char* why, size_t whySize) {
    static const char AtlasPath[] = "Media/Game/tiles/groundtiles.png";
    // The slots must be filled before ReadTiles, which takes each tile's corner from them.
    FillTileAtlasRects();
    SDL_Surface* atlas = IMG_Load(AtlasPath);
    SDL_Surface* wall = IMG_Load(TerrainMaskPaths[Wall]);
    bool loaded = atlas && wall;
    if (loaded) ReadTiles(atlas, wall, tiles);
    else snprintf(why, whySize, "cannot load %s", atlas ? TerrainMaskPaths[Wall] : AtlasPath);
    SDL_FreeSurface(atlas);
    SDL_FreeSurface(wall);
    return loaded;
}

static bool IsWallAt(const MapFile& map, const TilePixels& tiles, int x, int y) {
    // Beyond the map there is no wall, so the border gets no edge from outside and the tile index
    // stays in range.
    if (x < 0 || y < 0 || x >= 5000 || y >= 5000) return false;
    return tiles.wall[map.tiles[x / 50][y / 50]][y % 50][x % 50];
}

// The caller keeps x and y within 0 to 4999, as nothing here checks them. The result may point
// into tiles, so it lasts only as long as they do.
const uint8_t* MapWorldPixel(const MapFile& map, const TilePixels& tiles, int x, int y) {
    int px = x % 50, py = y % 50, t = map.tiles[x / 50][y / 50];
    // From 1 to 48, one step either way stays within 0 to 49 of the same tile. At x = 149, px is
    // 49 and the next pixel belongs to the next cell, so the slower path looks it up.
    if (px >= 1 && px <= 48 && py >= 1 && py <= 48) {
        // Inside a cell every neighbour is of the same tile.
        const uint8_t(*wall)[50] = tiles.wall[t];
        if (wall[py][px]) return WallFace;
        if (wall[py - 1][px - 1] | wall[py - 1][px] | wall[py - 1][px + 1] | wall[py][px - 1] | wall[py][px + 1] |
            wall[py + 1][px - 1] | wall[py + 1][px] | wall[py + 1][px + 1])
            return WallEdge;
        return tiles.rgb[t][py][px];
    }
    // Face is tested before edge, since a wall pixel next to another would otherwise count as
    // edge.
    if (IsWallAt(map, tiles, x, y)) return WallFace;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (IsWallAt(map, tiles, x + dx, y + dy)) return WallEdge;
    return tiles.rgb[map.tiles[x / 50][y / 50]][y % 50][x % 50];
}

static int Limit(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void DrawMapPicture(const MapFile& map, const TilePixels& tiles, int w, int h, MapPicture* out) {
    w = Limit(w, 1, MapPictureMaxSide), h = Limit(h, 1, MapPictureMaxSide);
    out->w = w, out->h = h;
    // Alpha is set to 255 here and left alone below, where only three channels are written.
    out->rgba.assign((size_t)w * h * 4, 255);
    // Up to 4 by 4 samples spread over the world pixels under each picture pixel.
    int nx = Limit((5000 + w - 1) / w, 1, 4), ny = Limit((5000 + h - 1) / h, 1, 4);
    for (int py = 0; py < h; py++) {
        for (int px = 0; px < w; px++) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < ny; j++) {
                int y = (int)(((int64_t)py * ny + j) * 5000 / ((int64_t)h * ny));
                for (int i = 0; i < nx; i++) {
                    // With w = 1000, nx is 4, and picture pixel 1 samples world pixels 5, 6, 7 and
                    // 8. The last sample always falls below 5000.
                    int x = (int)(((int64_t)px * nx + i) * 5000 / ((int64_t)w * nx));
                    const uint8_t* c = MapWorldPixel(map, tiles, x, y);
                    sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
                }
            }
            uint8_t* o = &out->rgba[((size_t)py * w + px) * 4];
            for (int k = 0; k < 3; k++) o[k] = (uint8_t)(sum[k] / (nx * ny));
        }
    }
}
