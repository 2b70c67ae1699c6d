// Maps in the page: the page script writes a chosen or dropped map file into the game's file
// system and plays it with one call; every game after is played on it, checked again should
// the page write the file anew, until the page goes back to the shipped map.
#include <emscripten.h>

#include "maps/map_play.h"
#include "web_replay.h"

static const char MapPath[] = "/tmp/play.map";
static const char WhyPath[] = "/tmp/map.txt";

extern "C" {

// Plays the map file the page wrote; 0 when it is refused (the map played unchanged), with the
// one-line reason and its first defects in /tmp/map.txt for the page to show.
EMSCRIPTEN_KEEPALIVE int QuorbPlayMap() {
    char why[512];
    if (PlayMapFile(MapPath, why, sizeof why)) return 1;
    KeepReason(WhyPath, why);
    return 0;
}

// Plays the shipped map again, as the page starts.
EMSCRIPTEN_KEEPALIVE void QuorbPlayShippedMap() { PlayShippedMap(); }
}
