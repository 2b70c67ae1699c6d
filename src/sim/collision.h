// Queries of bodies and points against the water and wall rectangles, and the shot line walker.
#pragma once
#include <SDL.h>

struct TerrainRect;

struct LineStepperState {
    int twiceDx, twiceDy;
    Sint8 stepX, stepY;
    int error;
};

extern LineStepperState LineStepper;

// Moves a body's centre out of nearby water and walls and keeps it inside the map.
void PushOutOfTerrain(float& x, float& y, float radius);
// Whether a body of that radius centred at (x, y) would touch water or wall.
bool IsTerrainBlocked(float x, float y, float radius);
// Whether a body of that radius centred at (x, y) would touch that one rectangle (water or wall).
bool IsRectBlocking(const TerrainRect* rect, float x, float y, float radius);
// Whether the point lies in a wall rectangle of its own cell.
bool IsInsideWall(float x, float y);
// Sets up LineStepper for a walk from (x0, y0) to (x1, y1).
void StartLine(int x0, int y0, int x1, int y1);
// Moves (x, y) one point towards (x1, y1); false, without moving, once there.
bool StepLine(int& x, int& y, int x1, int y1);
