// Start-up loading of every picture, the work surfaces and the music.
#pragma once
#include <SDL.h>

extern SDL_Surface* ScreenBorderSurface;  // drawn over every screen while the option is on
extern SDL_Surface* GroundTilesSurface;   // the tile atlas, cyan keyed
extern SDL_Surface* ViewCanvas;           // 640 by 480, the world view before zooming
extern SDL_Surface* GroundCanvas;         // 900 by 900, the ground around the camera

// Loads everything the game screens draw and starts the music; called once at start-up.
void LoadMedia();
