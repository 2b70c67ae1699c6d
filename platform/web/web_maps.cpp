// Maps in the page: the page script writes a map file chosen or dropped into the game's file
// system, or picks one it keeps, and it is played here exactly as the desktop's --map plays a
// file: checked first, looked at again before each new game, its records kept apart.
#include <emscripten.h>

#include <cstdio>

#include "frontend/run_timer.h"
#include "maps/map_file.h"
#include "maps/map_play.h"
#include "overlay/pause_overlay.h"
#include "shell/files.h"
#include "shell/frame_loop.h"
#include "web_replay.h"

static const char WhyPath[] = "/tmp/map.txt";

// The map changes only between games: the best time shown and the folder a finished game
// writes to follow it at once, so a game under way must not see them move.
static bool AtMainMenu() { return ScreenState == MainMenu && OverlayOpenness == 0; }

// AtMainMenu, else false with the reason kept for the page.
static bool BetweenGames() {
    if (AtMainMenu()) return true;
    KeepReason(WhyPath, "the map changes only on the main menu, between games");
    return false;
}

// A map's words, each on a line: name, author, description.
static const char* WordsOf(const MapFile& map) {
    static char words[MapNameBytes + MapAuthorBytes + MapDescriptionBytes + 4];
    snprintf(words, sizeof words, "%s\n%s\n%s", map.name, map.author, map.description);
    return words;
}

extern "C" {

// Plays the map file at path in every game from now on; 0 when it is refused or a game is
// under way, with the one-line reason in /tmp/map.txt and the map played as it was.
EMSCRIPTEN_KEEPALIVE int QuorbMapPlay(const char* path) {
    if (!BetweenGames()) return 0;
    char why[512];
    if (PlayMapFile(path, why, sizeof why)) return 1;
    KeepReason(WhyPath, why);
    return 0;
}

// Plays the shipped map again, as the page started; 0 with the reason while a game is under way.
EMSCRIPTEN_KEEPALIVE int QuorbMapShipped() {
    if (!BetweenGames()) return 0;
    PlayShippedMap();
    return 1;
}

// Whether the game is on its main menu, where the map may change.
EMSCRIPTEN_KEEPALIVE int QuorbAtMainMenu() { return AtMainMenu() ? 1 : 0; }

// Starts a new game on the map played, as the main menu's New Game does; 0 anywhere else.
EMSCRIPTEN_KEEPALIVE int QuorbMapNewGame() {
    if (!AtMainMenu()) return 0;
    ScreenState = NewGame;
    return 1;
}

// The folder of the played map's best time and runs under the game's folder: "" for the
// shipped map, "maps/IDENTITY/" for any other.
EMSCRIPTEN_KEEPALIVE const char* QuorbMapFolder() { return PlayerMapFolder; }

// The best time on record for the map played, in milliseconds; 0 for none.
EMSCRIPTEN_KEEPALIVE int QuorbBestTime() { return BestTimeMs; }

// The largest map file, for the page to refuse a larger one before reading it.
EMSCRIPTEN_KEEPALIVE int QuorbMapMaxBytes() { return MapMaxFileBytes; }

// The words of the map file at path, as WordsOf gives them; "" for a file that is no map at all.
EMSCRIPTEN_KEEPALIVE const char* QuorbMapWords(const char* path) {
    static MapFile map;
    char why[256];
    return ReadMapFile(path, &map, why, sizeof why) ? WordsOf(map) : "";
}

// The words of the map played, as QuorbMapWords gives them; "" on the shipped map.
EMSCRIPTEN_KEEPALIVE const char* QuorbPlayedMapWords() { return PlayedMap() ? WordsOf(*PlayedMap()) : ""; }
}
