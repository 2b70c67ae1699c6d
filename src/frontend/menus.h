// The main menu, options, instructions and credits screens.
#pragma once
#include <SDL.h>

extern double TitleSlide, MenuButtonSlide[5], BackButtonSlide;  // damped slide-in positions
extern Uint8 CameraZoomEnabled, ScreenOverlayEnabled;            // the two options, both on at start

// One frame of the main menu.
void RunMainMenu();
// One frame of the options screen.
void RunOptionsScreen();
// One frame of the instructions screen.
void RunInstructionsScreen();
// One frame of the credits screen.
void RunCreditsScreen();
// The back button shared by options, instructions and credits.
void RunBackButton();
