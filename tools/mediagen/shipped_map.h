// The map the game ships: the designer's map of its shipped seed, written as Media/Game/map.dat.
#pragma once
#include <string>

#include "maps/map_file.h"

extern MapFile ShippedMap;  // the designed map, once DesignShippedMap has run

// Lays out the shipped map; false, with a message, when a rule cannot be met.
bool DesignShippedMap();
// Writes it as mediaDir/Game/map.dat: 100 lines of 100 characters.
bool WriteShippedMap(const std::string& mediaDir);
