// The editor program's start, loop and end, shared by the desktop program and the tests.
#pragma once

// The text of --help.
extern const char EditorUsage[];
// Runs the editor on its command line; the exit status.
int RunEditor(int argc, char** argv);
// Starts SDL, the game's media and the editor's window w by h on a file (null: a new map);
// false, with a line on stderr, when it cannot.
bool StartEditor(const char* path, int w, int h);
// Runs frames until the mapper quits, about 60 a second.
void RunEditorLoop();
