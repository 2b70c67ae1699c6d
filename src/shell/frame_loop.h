// The program's start-up, the frame loop and the screen-state dispatch.
#pragma once
#include <SDL.h>

enum ScreenStateId { MainMenu = 0, NewGame = 1, Playing = 2, Options = 3, Instructions = 4, Credits = 5 };

extern SDL_Surface* ScreenSurface;  // the 640 by 480 picture the game draws into (see display.h)
extern Uint8 QuitRequested;         // non-zero ends the loop after the current frame
extern int ScreenState;             // a ScreenStateId; unknown values run no screen

// Seeds rand, starts SDL, opens the window at the given depth (0: the display's) and loads
// everything; false, with a line on stderr, when the game cannot run.
bool StartUp(int bitsPerPixel);
// The screen step: the current screen, the run timer and the screen border.
void RunScreen();
// One whole frame: input, screen, overlay, flip, event drain and pacing.
void RunFrame();
// Stops the music, closes the audio and quits SDL, in that order; safe to call at any time.
void ShutDown();
