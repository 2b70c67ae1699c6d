// Starting the game without a window, for the tools that play it headless.
#pragma once

// Opens the headless 640x480x32 screen and loads the media from the current folder; false when
// SDL or the screen cannot be had.
bool StartHeadlessGame();
