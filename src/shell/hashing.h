// The one hash every world fact, map identity and tool is made with.
#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a's starting value.
static const uint64_t HashStart = 1469598103934665603ull;

// Folds bytes into a 64-bit FNV-1a hash.
void HashBytes(uint64_t& hash, const void* data, size_t size);
