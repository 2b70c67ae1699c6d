#include "sim/collision.h"

LineStepperState LineStepper;

void PushOutOfTerrain(float&, float&, float) {}
bool IsTerrainBlocked(float, float, float) { return false; }
bool IsInsideWall(float, float) { return false; }
void StartLine(int, int, int, int) {}
bool StepLine(int&, int&, int, int) { return false; }
