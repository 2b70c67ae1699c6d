// The map every game is played on: the shipped one, or a map the player gave, checked before
// a single game takes it and checked again before a new game when its file has changed. The
// one C entry the game, the bot, the tools and the page call to play a map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "maps/map_file.h"

// Plays the map file at path in every game from now on, once the checker accepts it (the
// masks read under the current folder's Media/); false, with a one-line reason naming its
// first defects, the map played and the player's files untouched.
bool PlayMapFile(const char* path, char* why, size_t whySize);
// PlayMapFile for a map named on a program's command line (from the folder it started in);
// false after telling why in one line on stderr, as "program: path: reason".
bool PlayLaunchMap(const char* path, const char* program);
// The same for a map's bytes, which have no file to look at again (the page's, a replay's).
bool PlayMapBytes(const uint8_t* bytes, size_t size, char* why, size_t whySize);
// Plays the shipped map again, exactly as a game that was never given a map.
void PlayShippedMap();
// The map played: null for the shipped map.
const MapFile* PlayedMap();
// The played map's identity: the course hash of every game played now.
uint64_t PlayedMapIdentity();
// The played map's bytes as a replay carries them; empty for the shipped map.
std::string PlayedMapBytes();
// Looks at the played map's file again; a changed file is checked, and played once accepted
// (told on stderr either way). The new game's map read calls it; true when the map changed.
bool RefreshPlayedMap();

// What is played, kept aside while a replay is played on its own map and put back after.
struct PlayedMapState {
    bool active;             // a map was given; false for the shipped map
    MapFile map;
    uint64_t identity;
    std::string path;        // its file, "" for bytes with no file behind them
    std::string fileBytes;   // the file as it was when last read
};
// Keeps what is played, to put it back later; until then the maps played change neither the
// player's folder nor the best time shown.
void KeepPlayedMap(PlayedMapState* keep);
// Puts it back, as it was kept (the file not looked at again).
void PutBackPlayedMap(const PlayedMapState& keep);
