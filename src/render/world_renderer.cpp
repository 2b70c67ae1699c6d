#include "render/world_renderer.h"

void DrawWorld() {}
void DrawThickLine(int, int, int, int, SDL_Surface*, Uint32) {}
