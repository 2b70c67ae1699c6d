// Per-frame sampling of keys and mouse buttons into state arrays.
#pragma once
#include <SDL.h>

enum ButtonPhase { Up = 0, Held = 1, Pressed = 2 };

extern int KeyState[500];          // ButtonPhase by SDL key symbol
extern int MouseButtonState[10];   // ButtonPhase by SDL mouse-button number (1 is the left button)
extern int MouseX, MouseY;         // pointer position in window pixels

// Takes this frame's key and button events from the queue and reads the pointer position.
void SampleInput();
