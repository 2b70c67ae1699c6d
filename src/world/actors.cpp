#include "world/actors.h"

#include <cstring>
#include <new>

#include "world/tile_map.h"

ActorBinGrid ActorBins;

enum { BinCapacity = 25 };

static bool AppendActor(int cx, int cy, Actor* actor) {
    int& count = ActorBins.count[cx][cy];
    if (count >= BinCapacity) return false;
    ActorBins.actors[cx][cy][count++] = actor;
    return true;
}

// Takes an entry out of a cell's list without deleting its actor.
static void DropEntry(int cx, int cy, int index) {
    int& count = ActorBins.count[cx][cy];
    Actor** actors = ActorBins.actors[cx][cy];
    for (int k = index; k + 1 < count; k++) actors[k] = actors[k + 1];
    count--;
}

void CreateActor(int type, float x, float y, float angle) {
    int cx = LimitCell(x / 50.0f, MapWidth);
    int cy = LimitCell(y / 50.0f, MapHeight);
    if (ActorBins.count[cx][cy] >= BinCapacity) return;
    Actor* actor = new (std::nothrow) Actor{type, x, y, angle, 0, 0, 0, 0, 100.0f, 100.0f, 0};
    if (actor) AppendActor(cx, cy, actor);
}

void RemoveActor(int cx, int cy, int index) {
    if (cx < 0 || cx >= 100 || cy < 0 || cy >= 100) return;
    if (index < 0 || index >= ActorBins.count[cx][cy]) return;
    delete ActorBins.actors[cx][cy][index];
    DropEntry(cx, cy, index);
}

// The target is the cell whose top-left corner is nearest to the actor, not the one holding
// its centre; the pass is tuned to that rule.
static void RebinCell(int cx, int cy) {
    for (int i = 0; i < ActorBins.count[cx][cy];) {
        Actor* actor = ActorBins.actors[cx][cy][i];
        int tx = LimitCell((actor->x + 25) / 50, MapWidth);
        int ty = LimitCell((actor->y + 25) / 50, MapHeight);
        if ((tx == cx && ty == cy) || !AppendActor(tx, ty, actor)) {
            i++;
            continue;
        }
        DropEntry(cx, cy, i);  // the entry sliding into place i is examined next
    }
}

// The counts lie column by column in memory: read in that order they cost a fraction of the
// walking order's jumps of a whole column between neighbours.
void FindOccupiedCells(OccupiedCellRows& cells) {
    memset(&cells, 0, sizeof cells);
    int columns = MapWidth < 100 ? MapWidth : 100, rows = MapHeight < 100 ? MapHeight : 100;
    for (int cx = 0; cx < columns; cx++) {
        const int* counts = ActorBins.count[cx];
        Uint64 bit = (Uint64)1 << (cx & 63);
        // Most cells are empty: four counts at a time are passed over when all are 0. A column
        // holds 100 counts, so the four always lie within it.
        for (int group = 0; group < rows; group += 4) {
            Uint64 first, second;
            memcpy(&first, counts + group, 8);
            memcpy(&second, counts + group + 2, 8);
            if (!(first | second)) continue;
            for (int cy = group; cy < group + 4 && cy < rows; cy++) {
                if (counts[cy] > 0) cells.columns[cy][cx >> 6] |= bit;
            }
        }
    }
}

// Only the cells that held actors when the pass began are visited: a cell empty then holds
// afterwards only actors moved in, each into the cell of its own target, which the full walk
// would visit and leave there. Every move happens as in the full walk, in the same order.
void RebinActors() {
    OccupiedCellRows occupied;
    FindOccupiedCells(occupied);
    WalkOccupiedCells(occupied, [](int cx, int cy) { RebinCell(cx, cy); });
}

void ClearActors() {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) delete ActorBins.actors[x][y][k];
            ActorBins.count[x][y] = 0;
        }
    }
}
