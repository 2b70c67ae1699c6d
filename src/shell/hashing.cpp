/*
 * Hashing pieces in sequence gives the same result as hashing them joined.
 */
#include "shell/hashing.h"

void HashBytes(uint64_t& hash, const void* data, size_t size) {
    const uint8_t* bytes = (const uint8_t*)data;
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
}
