/*
 * Reads the actor and terrain bins cell by cell, row after row, and folds what it finds into a
 * hash or a count, changing nothing in the world. Order inside a bin matters to both hashes. The
 * two fold different data in different steps, so a value from one can't be compared with a value
 * from the other.
 */
#include "replay/world_facts.h"

#include <cstdio>
#include <cstring>

#include "maps/map_play.h"
#include "world/actors.h"
#include "world/terrain.h"
#include "world/tile_map.h"

uint64_t WorldHash() {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                // Copying the chosen fields into a plain float array keeps the actor's other
                // members out of the hash.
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

// Takes the float's bits, not its value: 0.0 and -0.0 hash differently.
static inline void HashFloat(uint64_t& hash, float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    HashWord(hash, word);
}

uint64_t QuickWorldHash() {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            // Folded for empty cells too, so an actor moving between cells shows. 3 rectangles and
            // 2 actors give 3 * 256 + 2 = 770.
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
            // The comparison adds 1 for a zombie and 0 otherwise.
            for (int k = 0; k < ActorBins.count[x][y]; k++) zombies += ActorBins.actors[x][y][k]->type == Zombie;
        }
    }
    return zombies;
}

uint64_t CourseHash() { return PlayedMapIdentity(); }
