// Turned and scaled raw pixel copies: sprite sheet frames and the zoomed view.
#pragma once
#include <SDL.h>

// Copies the whole source, turned and scaled, into a region of the destination (same pixel format).
void DrawRotated(SDL_Surface* source, SDL_Surface* destination, float angle, float scale,
                 int regionTop, int regionWidth, int regionHeight);
// Copies ViewCanvas onto the screen, turned by ViewAngle and scaled by CameraZoom.
void PresentView();
