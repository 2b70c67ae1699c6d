// Pictures for checking the art by eye (not game media): the map as the game draws it, and
// sheets of the other pictures.
#pragma once
#include <string>

#include "picture.h"

// Writes the map at a quarter of its size and some views at full size into dir.
void WriteMapPreviews(const std::string& dir);
// Writes the person pictures enlarged, over grass and floor, into dir.
void WritePersonPreview(const std::string& dir);
// Writes the main menu, options and instructions screens as the game composes them into dir.
void WriteScreenPreviews(const std::string& dir);
// Writes the pause overlay as the toolkit composes it, and the pointer frames, into dir.
void WriteOverlayPreview(const std::string& dir);
