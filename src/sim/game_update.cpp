#include "sim/game_update.h"

float ContactDamage = 0;

void UpdateGame() {}
void StampMark(const RotationSheet&, float, float, float) {}
