#include "sim/player.h"

float AimX = 0, AimY = 0;

bool UpdatePlayer() { return false; }
