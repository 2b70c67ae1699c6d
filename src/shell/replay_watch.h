// Watching a recorded run in the window: pause, speed, single steps, and the result at the end.
#pragma once

// Opens the window and plays the replay file as it went; returns the program's exit status
// (0 when the viewer closes it, 1 with a line on stderr when the file cannot be played).
int WatchReplay(const char* path);
