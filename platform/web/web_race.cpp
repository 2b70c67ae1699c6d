// Racing a board's run in the page: the page script writes the fetched replay into the game's
// file system, and its runner is raced in the games that follow until the player leaves.
#include <emscripten.h>

#include "race/race.h"
#include "web_replay.h"

static const char RacedPath[] = "/tmp/race.qreplay";
static const char WhyPath[] = "/tmp/race.txt";

extern "C" {

// Takes the file the page wrote as the run to race; 0 when it cannot be raced (no ghost then),
// with the one-line reason in /tmp/race.txt for the page to show.
EMSCRIPTEN_KEEPALIVE int QuorbRaceStart() {
    char why[256];
    if (LoadRace(RacedPath, why, sizeof why)) return 1;
    KeepReason(WhyPath, why);
    return 0;
}

// Leaves the race: the player's own best run is raced again, if there is one.
EMSCRIPTEN_KEEPALIVE void QuorbRaceStop() { StopRace(); }

// Whether a ghost and splits are shown now (G switches them), for the page's tests.
EMSCRIPTEN_KEEPALIVE int QuorbRaceOn() { return RaceOn() ? 1 : 0; }
}
