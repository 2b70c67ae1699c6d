// Writing the game's own files so that a crash, a full disk or a kill never leaves one half-written.
#pragma once
#include <cstddef>

// Writes the bytes to a file beside the path and puts it in the path's place only once it is
// safely on disk; false, with the old file (if any) untouched and nothing left beside it, when
// that cannot be done.
bool WriteFileAtomically(const char* path, const void* data, size_t size);
// The same, the file made with the given permissions (before a byte is in it), e.g. 0600 for
// what only the player may read; Windows keeps its own rights.
bool WriteFileAtomicallyAs(const char* path, const void* data, size_t size, int mode);
