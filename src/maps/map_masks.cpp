#include "maps/map_masks.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "sim/collision.h"
#include "world/tile_map.h"

static void KeepTileRects(SDL_Surface* const pictures[3], MapMasks* masks) {
    for (int layer = Ground; layer <= Wall; layer++) {
        SDL_Surface* mask = pictures[layer];
        if (!mask) continue;
        Uint32 white = SDL_MapRGB(mask->format, 255, 255, 255);
        for (int t = 0; t < TileCount; t++) {
            SlotRect found[MapCellRoom];
            int total = CoverMaskSlot(mask, white, TileAtlasRects[t].x, TileAtlasRects[t].y, found, MapCellRoom);
            for (int k = 0; k < total && k < MapCellRoom && masks->keptRects[t] < MapCellRoom; k++) {
                masks->rects[t][masks->keptRects[t]] = found[k];
                masks->layers[t][masks->keptRects[t]++] = (uint8_t)layer;
            }
            masks->totalRects[t] += total;
        }
    }
}

// Marks the pixels of a cell from which a body touches one rectangle lying at (ox, oy) cells
// from it; only the pixels within the radius of the rectangle can.
static void MarkBlocked(const TerrainRect& rect, uint64_t rows[50]) {
    int reach = (int)MapBodyRadius + 1;
    int x0 = (int)rect.x - reach, x1 = (int)(rect.x + rect.w) + reach;
    int y0 = (int)rect.y - reach, y1 = (int)(rect.y + rect.h) + reach;
    for (int py = y0 < 0 ? 0 : y0; py <= y1 && py < 50; py++)
        for (int px = x0 < 0 ? 0 : x0; px <= x1 && px < 50; px++)
            if (IsRectBlocking(&rect, (float)px, (float)py, MapBodyRadius)) rows[py] |= (uint64_t)1 << px;
}

// Positions are whole pixels and the rectangles' corners whole numbers, so a body's contact
// with a rectangle depends only on where they lie relative to each other: judging it in the
// cell's own frame gives what the game finds anywhere on the map.
static void MarkNeighbours(MapMasks* masks) {
    for (int t = 0; t < TileCount; t++) {
        for (int n = 0; n < MapNeighbours; n++) {
            int ox = n % 3 - 1, oy = n / 3 - 1;
            for (int k = 0; k < masks->keptRects[t]; k++) {
                int layer = masks->layers[t][k];
                if (layer != Water && layer != Wall) continue;
                const SlotRect& r = masks->rects[t][k];
                TerrainRect rect = {layer, (float)(50 * ox + r.x), (float)(50 * oy + r.y), (float)r.w, (float)r.h};
                MarkBlocked(rect, masks->blocked[t][n]);
            }
            for (int py = 0; py < 50; py++) masks->reaches[t][n] |= masks->blocked[t][n][py] != 0;
        }
    }
}

void BuildMapMasks(SDL_Surface* const pictures[3], MapMasks* masks) {
    memset(masks, 0, sizeof *masks);
    FillTileAtlasRects();
    KeepTileRects(pictures, masks);
    MarkNeighbours(masks);
}

bool LoadMapMasks(MapMasks* masks, char* why, size_t whySize) {
    SDL_Surface* pictures[3] = {};
    bool loaded = true;
    for (int layer = Ground; layer <= Wall && loaded; layer++) {
        pictures[layer] = IMG_Load(TerrainMaskPaths[layer]);
        if (!pictures[layer]) {
            snprintf(why, whySize, "cannot load %s", TerrainMaskPaths[layer]);
            loaded = false;
        } else if (pictures[layer]->w < 207 || pictures[layer]->h < 571) {
            snprintf(why, whySize, "%s is %d by %d pixels; the 44 tile slots need at least 207 by 571",
                     TerrainMaskPaths[layer], pictures[layer]->w, pictures[layer]->h);
            loaded = false;
        }
    }
    if (loaded) BuildMapMasks(pictures, masks);
    for (SDL_Surface* picture : pictures) SDL_FreeSurface(picture);
    return loaded;
}
