// A map's identity: a hash of exactly what changes play, the rows as the game reads them, the
// three mask pictures and the simulation's identity. Not the name, the author, the
// description, the line ends, blank lines or words after the rows: two files that play the
// same are one map. It is the course hash every replay names its map by, and the shipped
// map's is the one its replays have always carried.
#pragma once
#include <cstdint>

#include "maps/map_file.h"

// The identity of a map played with the mask pictures under the current folder's Media/.
uint64_t MapIdentity(const MapFile& map);
// The identity of whatever Media/Game/map.dat holds, as the game reads it.
uint64_t ShippedMapIdentity();
