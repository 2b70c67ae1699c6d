// Pictures as PNG bytes held in memory, for the maps' pictures the database keeps.
#pragma once
#include <cstdint>
#include <string>

// The PNG bytes of w by h pixels of 8-bit red, green, blue, alpha; empty when it fails.
std::string EncodePng(int w, int h, const uint8_t* rgba);
