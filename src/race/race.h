// Racing a run: its runner drawn as a ghost where it was at the same moment, and the split
// times (each 100 kills) against it. The player's best run is raced unless another is loaded.
#pragma once

struct GhostPath;

// Takes a .qreplay (played headless once for its path) or a ghost file (told by its magic) as
// the run raced in the games that follow, shown whatever the settings say and even in a watched
// replay; call after StartUp. False with a one-line reason, and then no ghost.
bool LoadRace(const char* path, char* why, int whySize);
// LoadRace for a file the command line names (none: nothing); one line on stderr, naming the
// program, when it cannot be raced: the game then goes on without a ghost.
void TakeRaceFile(const char* path, const char* program);
// Back to racing the player's own best run (or nothing, without one).
void StopRace();
// Whether a ghost and splits are shown now.
bool RaceOn();
// The run raced now, its path and splits; null when there is none.
const GhostPath* RacedRun();
// Hands the shell the race's hooks; the player's best run (bestrun.qghost, kept beside
// bestrun.qreplay) is raced from the first game on when it stands for the best time.
void InstallRace();
// Switches the ghost and splits on or off (the G key) and keeps the choice in settings.ini.
void ToggleRace();
