// The program's start-up, the frame loop and the screen-state dispatch.
#pragma once
#include <SDL.h>

enum ScreenStateId { MainMenu = 0, NewGame = 1, Playing = 2, Options = 3, Instructions = 4, Credits = 5 };

extern SDL_Surface* ScreenSurface;  // the 640 by 480 picture the game draws into
extern Uint8 QuitRequested;         // non-zero ends the loop after the current frame
extern int ScreenState;             // a ScreenStateId; unknown values run no screen

// Seeds rand as the command line asks: from the UTC date for the daily run, else the clock.
void SeedForLaunch();
// Moves into the game's folder when the working one has no Media (Windows started from elsewhere).
void EnterGameFolder();
// Seeds rand, starts SDL, opens the window at the given depth (0: the display's) and loads
// everything; false, with a line on stderr, when the game cannot run.
bool StartUp(int bitsPerPixel);
// Opens the plain 640x480 window the picture is drawn into straight; false when it cannot.
bool OpenPlainWindow(int bitsPerPixel);
// Shows the finished picture after any mode switch the window keys ask for (Alt+Enter, F11):
// through the display when one is installed, else by a flip.
void PresentPicture();
// Shows the finished picture alone, for loops whose key states are not the player's own.
void ShowPicture();
// The screen step: the current screen, the run timer and the screen border.
void RunScreen();
// One whole frame: input, screen, overlay, flip, event drain and pacing.
void RunFrame();
// Stops the music, closes the audio and quits SDL, in that order; safe to call at any time.
void ShutDown();
