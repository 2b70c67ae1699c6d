#include "world/new_game.h"

Actor* PlayerActor = nullptr;
float CameraX = 0, CameraY = 0, CameraZoom = 1, ViewAngle = 0;

void SetUpNewGame() {}
