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

// Creates an actor in the cell of (x, y); nothing when that cell is full.
void CreateActor(int type, float x, float y, float angle);
// Deletes the actor at an index of a cell's list, keeping the others in order.
void RemoveActor(int cx, int cy, int index);
// Moves every actor to the bin of the cell its position now maps to.
void RebinActors();
// Deletes every actor of every cell within MapWidth by MapHeight and empties those bins.
void ClearActors();
