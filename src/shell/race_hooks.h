// Where the game hands over to the race: a ghost of another run and the split times drawn over
// the picture. The race sits above the game, reads its state and draws; it changes nothing the
// game's course depends on. A program that races fills these in before its first frame
// (InstallRace); one that does not, draws no ghost.
#pragma once
#include <SDL.h>

// Each called at one place; a null entry does nothing.
struct RaceHookSet {
    void (*gameSetUp)();    // in SetUpNewGame, once the new game stands ready
    void (*gameUpdated)();  // at the end of UpdateGame: the frame's run time, player and kills are known
    void (*drawOnView)(SDL_Surface* view, int originX, int originY);  // in DrawWorld over the actors, in view pixels
    void (*runTimerDrawn)();  // at the end of DrawRunTimer: what goes beside the times and over the picture
    void (*frameInput)();     // in RunFrame once the input is sampled: the race's own key
};

extern RaceHookSet RaceHooks;  // all null until a race is installed
