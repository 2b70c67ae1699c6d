// Pictures for checking the art by eye (not game media): the map as the game draws it, and
// sheets of the other pictures.
#pragma once
#include <string>

#include "picture.h"

// The world pixel (x, y) of the designed map, with walls drawn as the game draws them.
Colour WorldPixel(int x, int y);
// What the world pixel (x, y) is: a PixelKind.
int WorldKind(int x, int y);
// Prepares WorldPixel: paints every tile once. Needs the map designed.
void PrepareWorldPixels();
// Writes the map at a quarter of its size and some views at full size into dir.
void WriteMapPreviews(const std::string& dir);
// Writes the person pictures enlarged, over grass and floor, into dir.
void WritePersonPreview(const std::string& dir);
// Writes the main menu, options and instructions screens as the game composes them into dir.
void WriteScreenPreviews(const std::string& dir);
// Writes the pause overlay as the toolkit composes it, and the pointer frames, into dir.
void WriteOverlayPreview(const std::string& dir);
