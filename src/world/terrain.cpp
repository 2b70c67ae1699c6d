#include "world/terrain.h"

TerrainBinGrid TerrainBins;

void BuildTerrain() {}
int CoverMaskSlot(SDL_Surface*, Uint32, int, int, SlotRect*, int) { return 0; }
