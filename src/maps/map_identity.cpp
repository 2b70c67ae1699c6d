#include "maps/map_identity.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "shell/hashing.h"
#include "world/terrain.h"

// Changes whenever the simulation could play the same input differently.
static const char SimulationIdentity[] = "quorb simulation 1";
static const char ShippedMapPath[] = "Media/Game/map.dat";

// A mask picture's bytes, read again only when the file changed. A missing mask reads as empty.
struct MaskBytes {
    long long size, changed;
    bool seen;
    std::string bytes;
};

static const std::string& ReadMask(int layer) {
    static MaskBytes masks[3];
    MaskBytes& m = masks[layer];
    struct stat info;
    bool there = stat(TerrainMaskPaths[layer], &info) == 0;
    long long size = there ? (long long)info.st_size : -1, changed = there ? (long long)info.st_mtime : -1;
    if (m.seen && size == m.size && changed == m.changed) return m.bytes;
    m.seen = true, m.size = size, m.changed = changed;
    m.bytes.clear();
    FILE* file = fopen(TerrainMaskPaths[layer], "rb");
    char block[4096];
    size_t got;
    while (file && (got = fread(block, 1, sizeof block, file)) > 0) m.bytes.append(block, got);
    if (file) fclose(file);
    return m.bytes;
}

// The bytes and then their count, as the identity has always been made of the map file and
// the masks, so that the shipped map keeps the hash its replays carry.
static void HashCounted(uint64_t& hash, const std::string& bytes) {
    HashBytes(hash, bytes.data(), bytes.size());
    uint64_t total = bytes.size();
    HashBytes(hash, &total, sizeof total);
}

static uint64_t IdentityOfRows(const std::string& rows) {
    uint64_t hash = HashStart;
    HashBytes(hash, SimulationIdentity, sizeof SimulationIdentity);
    HashCounted(hash, rows);
    for (int layer = Ground; layer <= Wall; layer++) HashCounted(hash, ReadMask(layer));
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
