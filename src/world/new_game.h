// Setting up a fresh world: map, terrain, player, zombies and camera.
#pragma once
#include "world/actors.h"

extern Actor* PlayerActor;                          // the player's actor, owned by its bin
extern float CameraX, CameraY, CameraZoom, ViewAngle;  // the view: centre, scale and turn

// Releases the old world and builds a new game.
void SetUpNewGame();
