// The map designer: a whole map laid out from a seed, fields, a river with bridges, lakes,
// buildings, ruins and roads. The shipped map is the designer's map of ShippedMapSeed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "maps/map_file.h"

// The seed whose map the game ships as Media/Game/map.dat.
static const uint32_t ShippedMapSeed = 0;

// Lays out the map of a seed; false, with a one-line reason, when a rule cannot be met (the
// map then holds what was laid out so far). Every map but the shipped one gets a name, an
// author and a description.
bool DesignMap(uint32_t seed, MapFile* map, char* why, size_t whySize);
