// Entry points that feed arbitrary bytes to the readers of the game's outside files.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes a small map and its mask pictures below the current folder, once per process.
void PrepareFuzzFolder();
// The bytes as "Media/Game/map.dat", then the map read and the terrain build.
int FuzzMapFile(const uint8_t* data, size_t size);
// The bytes as "besttime.dat", then the best-time read.
int FuzzBestTimeFile(const uint8_t* data, size_t size);
// The bytes as a small picture of any depth standing in for all three masks, then the build.
int FuzzMaskPicture(const uint8_t* data, size_t size);
