// What the editor asks of the map library: a map file read and written with its words, the
// checker's verdict, the designer's map of a seed and the picture of a whole map.
#pragma once
#include <string>
#include <vector>

#include "editor/app.h"
#include "editor/tiling.h"

// A map with its words.
struct EditedMap {
    TileGrid grid;
    std::string name, author, description;
    std::string mended;  // what reading it had to mend (rows short or missing), "" for nothing
};

// Reads a map file; false with one line saying why (not a map, damaged, too large).
bool ReadEditedMap(const char* path, EditedMap& map, std::string& why);
// Writes the map whole or not at all; false with one line saying why.
bool WriteEditedMap(const char* path, const EditedMap& map, std::string& why);
// The map file's bytes as they are written.
std::string EditedMapText(const EditedMap& map);
// The checker's defects of a grid; true when the game can play it.
bool CheckEditedGrid(const TileGrid& grid, std::vector<MarkedDefect>& defects);
// The designer's map of a seed, with its words; false with a line saying why.
bool DesignEditedMap(unsigned seed, EditedMap& map, std::string& why);
// Makes the map the one the game's next new game plays (its best time and replays kept apart,
// under the map's own folder of the player's files), once the checker accepts it; false with
// a line saying why.
bool PlayMapInGame(const EditedMap& map, std::string& why);
// The shipped map played again once a test game is over.
void StopPlayingMap();
// Copies the replay the game wrote of the test game just played to path; false when it cannot.
bool KeepPlayedReplay(const std::string& path);
// Writes a picture of the whole map as a PNG; false with a line saying why.
bool WriteMapPicture(const char* path, const TileGrid& grid, std::string& why);
