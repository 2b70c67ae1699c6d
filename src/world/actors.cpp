#include "world/actors.h"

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

void RebinActors() {
    for (int cy = 0; cy < MapHeight; cy++) {
        for (int cx = 0; cx < MapWidth; cx++) RebinCell(cx, cy);
    }
}

void ClearActors() {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) delete ActorBins.actors[x][y][k];
            ActorBins.count[x][y] = 0;
        }
    }
}
