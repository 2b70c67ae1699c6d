// What a race draws over the game: the ghost, its marker at the view's edge, the split times.
#pragma once
#include <SDL.h>
#include <cstddef>

enum { SplitShownMs = 3000 };  // how long a split stays beside the run timer, in run time

// Draws the ghost centred on (x, y) of the view, facing sheet frame `facing`, see-through.
void DrawGhost(SDL_Surface* view, int x, int y, int facing);
// Where a world point shows on the screen under the camera and zoom now.
void GhostScreenPoint(float worldX, float worldY, float* screenX, float* screenY);
// Whether a ghost centred on a screen point shows some of itself on the screen.
bool GhostOnScreen(float screenX, float screenY);
// Draws the marker at the screen's edge that points to an off-screen point.
void DrawGhostMarker(float screenX, float screenY);
// The split's text: "-3.25" ahead, "+1.10" behind (seconds, hundredths cut).
void FormatSplit(int differenceMs, char* text, size_t size);
// Draws the split beside the current time, green ahead, red behind.
void DrawSplit(int differenceMs);
