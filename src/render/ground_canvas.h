// The scrolling picture of the ground around the camera, with the marks stamped on it.
#pragma once

extern int CanvasOriginX, CanvasOriginY;  // world position of the canvas's top-left pixel

// Scrolls the canvas to the camera's cell and draws the cells that came into it.
void RefreshGroundCanvas();
