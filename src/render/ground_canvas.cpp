#include "render/ground_canvas.h"

int CanvasOriginX = 0, CanvasOriginY = 0;

void RefreshGroundCanvas() {}
