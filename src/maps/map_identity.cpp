#include "maps/map_identity.h"

#include <cstdio>
#include <string>

#include "shell/hashing.h"
#include "world/terrain.h"

// Changes whenever the simulation could play the same input differently.
static const char SimulationIdentity[] = "quorb simulation 1";
static const char ShippedMapPath[] = "Media/Game/map.dat";

// The bytes and then their count: the rows are hashed as the file the game ships holds them,
// so the shipped map keeps the hash its replays carry. A missing mask hashes as empty.
static void HashFile(uint64_t& hash, const char* path) {
    FILE* file = fopen(path, "rb");
    uint8_t block[4096];
    uint64_t total = 0;
    size_t got;
    while (file && (got = fread(block, 1, sizeof block, file)) > 0) {
        HashBytes(hash, block, got);
        total += got;
    }
    if (file) fclose(file);
    HashBytes(hash, &total, sizeof total);
}

static uint64_t IdentityOfRows(const std::string& rows) {
    uint64_t hash = HashStart;
    HashBytes(hash, SimulationIdentity, sizeof SimulationIdentity);
    HashBytes(hash, rows.data(), rows.size());
    uint64_t total = rows.size();
    HashBytes(hash, &total, sizeof total);
    for (const char* path : TerrainMaskPaths) HashFile(hash, path);
    return hash;
}

uint64_t MapIdentity(const MapFile& map) { return IdentityOfRows(MapRowsText(map)); }

uint64_t ShippedMapIdentity() {
    static MapFile map;
    char why[128];
    // A file that is no map at all hashes as plain grass: never as the shipped map.
    if (!ReadMapFile(ShippedMapPath, &map, why, sizeof why)) ClearMapFile(&map);
    return MapIdentity(map);
}
