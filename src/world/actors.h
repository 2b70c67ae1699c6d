// Player and zombie records and the per-cell bins that own them.
#pragma once
#include <SDL.h>

enum ActorType { Player = 1, Zombie = 2 };

struct Actor {
    int type;   // an ActorType, also the number of the sheet it is drawn with
    float x, y, angle, vx, vy, turnRate, cooldown, health, maxHealth;
    Uint8 isPlayer;
};

struct ActorBinGrid {
    int count[100][100];
    Actor* actors[100][100][25];
};

extern ActorBinGrid ActorBins;

// The cells of each row that hold actors: bit (cx mod 64) of word cx / 64 of row cy.
struct OccupiedCellRows {
    Uint64 columns[100][2];
};

// Creates an actor in the cell of (x, y); nothing when that cell is full.
void CreateActor(int type, float x, float y, float angle);
// Deletes the actor at an index of a cell's list, keeping the others in order.
void RemoveActor(int cx, int cy, int index);
// Moves every actor to the bin of the cell its position now maps to.
void RebinActors();
// Deletes every actor of every cell within MapWidth by MapHeight and empties those bins.
void ClearActors();
// Marks the cells within MapWidth by MapHeight that hold actors now.
void FindOccupiedCells(OccupiedCellRows& cells);

// Calls visit(cx, cy) for every marked cell in the walking order, rows outer and columns inner.
template <class Visit>
void WalkOccupiedCells(const OccupiedCellRows& cells, Visit visit) {
    for (int cy = 0; cy < 100; cy++) {
        for (int word = 0; word < 2; word++) {
            for (Uint64 bits = cells.columns[cy][word]; bits; bits &= bits - 1) visit(word * 64 + __builtin_ctzll(bits), cy);
        }
    }
}
