#include "sim/carving.h"

void CarveWalls(float, float, float, float) {}
