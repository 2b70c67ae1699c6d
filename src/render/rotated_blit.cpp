#include "render/rotated_blit.h"

void DrawRotated(SDL_Surface*, SDL_Surface*, float, float, int, int, int) {}
void PresentView() {}
