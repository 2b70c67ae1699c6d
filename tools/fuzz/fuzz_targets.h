// Entry points that feed arbitrary bytes to the readers of the game's outside files, and check
// what the game makes of them against what the bytes say.
#pragma once
#include <cstddef>
#include <cstdint>

// Starts the dummy video and writes the map reader's mask pictures below the current folder,
// once per process.
void PrepareFuzzFolder();
// The bytes as "Media/Game/map.dat", then the map read and the terrain build: every cell must
// get the tile its character names (tile 0 for none) and exactly that tile's rectangles.
int FuzzMapFile(const uint8_t* data, size_t size);
// The bytes as "besttime.dat", then the best-time read: the leading positive number or none.
int FuzzBestTimeFile(const uint8_t* data, size_t size);
// The bytes as a replay file: read, every frame decoded and the pacing checked, all within the
// bytes; a file that reads must hold exactly what its header says, give one-line reasons, and
// decode to the same frames again once re-encoded.
int FuzzReplayFile(const uint8_t* data, size_t size);
// The bytes as a small picture of any depth standing in for the three masks, then the build of
// every tile's slot, which must match the pixel-by-pixel reference build.
int FuzzMaskPicture(const uint8_t* data, size_t size);
// The bytes through the map library: refused only when empty, binary or too large, read as
// the game reads them, judged with every defect in its place, written and read back to the same
// map, the same words and the same identity.
int FuzzMapLibrary(const uint8_t* data, size_t size);
// The bytes as the map a replay carries: the replay reads exactly when the part's size is
// possible, and its map is played only when it reads, the checker accepts it and it is the map
// the course hash names; what was played before is played again after.
int FuzzReplayMapPart(const uint8_t* data, size_t size);
