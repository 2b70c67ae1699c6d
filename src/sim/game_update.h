// The per-frame game update and the marks it leaves on the ground.
#pragma once
#include "render/rotation_sheets.h"

extern float ContactDamage;  // damage the zombies deal the player in this frame

// Advances the game by one frame: zombies, player, re-binning, weapon, end of game.
void UpdateGame();
// Draws the sheet's frame for the angle centred on a world point onto the ground canvas.
void StampMark(const RotationSheet& sheet, float angle, float x, float y);
