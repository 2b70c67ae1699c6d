// The player step: health, movement, facing, camera, zoom and aim.
#pragma once

extern float AimX, AimY;  // the world point under the mouse, taken at the end of the step

// Moves the player and the camera; true when the fire button is down.
bool UpdatePlayer();
