// What the three mask pictures make of each tile, worked out once: the rectangles a cell of
// that tile gets (as many as a cell holds, in the order the terrain build files them), and
// where a body standing in a cell would touch the water or walls of that tile lying beside
// it. The checker judges a whole map from these without building its terrain.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "maps/tile_kinds.h"
#include "world/terrain.h"

enum {
    MapCellRoom = 50,  // rectangles a cell holds
    MapNeighbours = 9, // a cell and the eight around it, by (dy + 1) * 3 + (dx + 1)
};

// The radius every body, the player's start and every zombie's spawn are tested with.
static const float MapBodyRadius = 12.0f;

struct MapMasks {
    int totalRects[TileCount];               // the tile's rectangles in the three masks, however many
    int keptRects[TileCount];                // those a cell keeps: at most MapCellRoom
    SlotRect rects[TileCount][MapCellRoom];  // the kept ones, ground first, then water, then walls
    uint8_t layers[TileCount][MapCellRoom];  // each one's TerrainLayer
    // [tile][neighbour][py]: bit px set when a body centred on pixel (px, py) of a cell would
    // touch the water or walls of that tile lying at that neighbour's place.
    uint64_t blocked[TileCount][MapNeighbours][50];
    uint8_t reaches[TileCount][MapNeighbours];  // 1 when any bit of that blocked entry is set
};

// Works the masks out from the three pictures (ground, water, wall; a missing one counts as
// all black).
void BuildMapMasks(SDL_Surface* const pictures[3], MapMasks* masks);
// Loads the three mask pictures under the current folder's Media/ and works them out; false
// with a one-line reason when one cannot be loaded or is too small for the 44 slots.
bool LoadMapMasks(MapMasks* masks, char* why, size_t whySize);
