#include "sim/zombies.h"

void UpdateZombies() {}
