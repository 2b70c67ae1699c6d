// Watching a recorded run in the window: pause, speed, single steps, and the result at the end.
#pragma once
#include <cstddef>

// Opens the window and plays the replay file as it went; returns the program's exit status
// (0 when the viewer closes it, 1 with a line on stderr when the file cannot be played).
// `started`, when given, runs once the game has started and before the run is put in place.
int WatchReplay(const char* path, void (*started)() = nullptr);
// With the game started: ends (and keeps) any game being played and puts the recorded run's
// start in its place; false with a one-line reason when the file cannot be played.
bool StartWatching(const char* path, char* why, size_t whySize);
// One shown frame: the viewer's keys (Space, 1/2/4/8, Right, Escape), the frames due, the
// result once the run has ended, the flip. False once the viewer ends the watching.
bool WatchFrame();
// The frames of the watched run played so far, and whether it has come to its end.
unsigned WatchedFrames();
bool WatchedRunEnded();
// Gives the game back its own state (options, random position, best time) on the main menu.
void StopWatching();
