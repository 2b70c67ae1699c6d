// Test play: the map played in the game itself inside the editor's window.
#pragma once
#include <string>

// Gives the game the editor's window: its 640x480 picture enlarged into it during test play.
void InstallEditorDisplay();
// Plays the map in the game at once, from its start; the editor comes back as it was.
void StartTestPlay();
// One frame of the test game; it ends with the game (won, lost or left).
void TestPlayFrame();
// Where the replay of a won test game on the map at path is kept: beside it.
std::string WinReplayPathFor(const std::string& path);
