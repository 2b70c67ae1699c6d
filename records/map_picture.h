// A map's picture for the board's pages: made once when the map is stored, kept as PNG bytes in
// the database beside the map, never drawn per request.
#pragma once
#include <cstdint>
#include <string>

// The PNG bytes of w by h pixels of 8-bit red, green, blue, alpha; empty when it fails.
std::string EncodePng(int w, int h, const uint8_t* rgba);
// The whole map as a picture (a checked map's file); empty when it cannot be drawn.
std::string MapPicturePng(const std::string& mapFile);
