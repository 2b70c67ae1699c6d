// Writing the game's own files so that a crash, a full disk or a kill never leaves one half-written.
#pragma once
#include <cstddef>
#include <string>

// Writes the bytes to a file beside the path and puts it in the path's place only once it is
// safely on disk; false, with the old file (if any) untouched and nothing left beside it, when
// that cannot be done.
bool WriteFileAtomically(const char* path, const void* data, size_t size);
// The same, the file made with the given permissions (before a byte is in it), e.g. 0600 for
// what only the player may read; Windows keeps its own rights.
bool WriteFileAtomicallyAs(const char* path, const void* data, size_t size, int mode);

// The folder of the player's files for the map played: "" on the shipped map, whose files lie
// in the game's folder as they always have; "maps/IDENTITY/" on any other map, so that a
// record on one map never stands for another.
extern char PlayerMapFolder[40];
// Where the player's file of that name lives for the map played.
std::string PlayerFilePath(const char* name);
// Makes the map's folder of the player's files, when it is not there yet; false when it cannot.
bool MakePlayerMapFolder();
