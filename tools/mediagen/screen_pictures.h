// The menu pictures (background, title, buttons, toggles) and the screen border.
#pragma once
#include <string>

#include "picture.h"

// The main menu's background: a dark view over the map with zombies on it. Needs the map.
Picture MenuBackground();
// The title picture, with alpha.
Picture MenuTitle();
// A keyed 200 by 32 menu button; the main menu's slide in from the left with their label
// to the right, the back button slides in from the right with its label to the left.
Picture MenuButton(const char* label, bool fromRight);
// A keyed option toggle showing on or off.
Picture MenuToggle(bool on);
// The frame laid over every screen, with alpha.
Picture ScreenBorder();
// Writes all of these under mediaDir/Game.
bool WriteScreenPictures(const std::string& mediaDir);
