#include "replay/world_facts.h"

#include <cstdio>
#include <cstring>

#include "world/actors.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// Changes whenever the simulation could play the same input differently.
static const char SimulationIdentity[] = "quorb simulation 1";
static const char MapPath[] = "Media/Game/map.dat";

void HashBytes(uint64_t& hash, const void* data, size_t size) {
    const uint8_t* bytes = (const uint8_t*)data;
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

uint64_t WorldHash() {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                float fields[] = {a->x, a->y, a->angle, a->vx, a->vy, a->cooldown, a->health};
                HashBytes(hash, &a->type, sizeof(a->type));
                HashBytes(hash, fields, sizeof(fields));
            }
            for (int k = 0; k < TerrainBins.count[x][y]; k++) {
                const TerrainRect* r = TerrainBins.rects[x][y][k];
                HashBytes(hash, r, sizeof(*r));
            }
        }
    }
    return hash;
}

// 32-bit words folded in one at a time: a quarter of the multiplications of a byte-wise hash.
static inline void HashWord(uint64_t& hash, uint32_t word) { hash = (hash ^ word) * 1099511628211ull; }

static inline void HashFloat(uint64_t& hash, float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    HashWord(hash, word);
}

uint64_t QuickWorldHash() {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            HashWord(hash, (uint32_t)(TerrainBins.count[x][y] << 8 | ActorBins.count[x][y]));
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                HashWord(hash, (uint32_t)a->type);
                HashFloat(hash, a->x);
                HashFloat(hash, a->y);
                HashFloat(hash, a->angle);
                HashFloat(hash, a->vx);
                HashFloat(hash, a->vy);
                HashFloat(hash, a->cooldown);
                HashFloat(hash, a->health);
            }
        }
    }
    return hash;
}

int CountZombies() {
    int zombies = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) zombies += ActorBins.actors[x][y][k]->type == Zombie;
        }
    }
    return zombies;
}

// A missing file hashes as empty: a replay then fails the course check instead of the reader.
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

uint64_t CourseHash() {
    static uint64_t known = 0;
    if (known) return known;
    uint64_t hash = 1469598103934665603ull;
    HashBytes(hash, SimulationIdentity, sizeof SimulationIdentity);
    HashFile(hash, MapPath);
    for (const char* path : TerrainMaskPaths) HashFile(hash, path);
    known = hash;
    return known;
}
