#include "world/terrain.h"

TerrainBinGrid TerrainBins;

void BuildTerrain() {}
