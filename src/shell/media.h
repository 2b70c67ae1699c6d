// Start-up loading of every picture, the work surfaces and the music.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

extern SDL_Surface* ScreenBorderSurface;  // drawn over every screen while the option is on
extern SDL_Surface* GroundTilesSurface;   // the tile atlas, cyan keyed
extern SDL_Surface* ViewCanvas;           // 640 by 480, the world view before zooming
extern SDL_Surface* GroundCanvas;         // 900 by 900, the ground around the camera

extern SDL_Surface* MenuBackgroundSurface;   // behind all four menu screens
extern SDL_Surface* MenuTitleSurface;        // the main menu's title, per-pixel alpha
extern SDL_Surface* MenuButtonSurfaces[5];   // the main menu's buttons, top to bottom
extern SDL_Surface* BackButtonSurface;       // back to the main menu
extern SDL_Surface* ToggleOnSurface;         // an option switched on
extern SDL_Surface* ToggleOffSurface;        // an option switched off
extern Mix_Music* BackgroundMusic;           // the looping music track, null when missing

// Loads everything the game screens draw and starts the music; called once at start-up.
void LoadMedia();
