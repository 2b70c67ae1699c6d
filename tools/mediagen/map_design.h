// The game's map: fields, a river with bridges, lakes, buildings, ruins and roads, laid out
// on the 100 by 100 grid of tile indices.
#pragma once
#include <string>

extern int MapTiles[100][100];  // tile index by [column][row]

// Lays out the whole map into MapTiles; false, with a message, when a rule cannot be met.
bool DesignMap();
// Writes MapTiles as mediaDir/Game/map.dat: 100 lines of 100 characters.
bool WriteMapFile(const std::string& mediaDir);
