// The desktop icon: a zombie reaching out of a dark tile, caught in the crosshair.
#pragma once
#include <string>

#include "picture.h"

// The icon drawn at size by size pixels, with alpha; small sizes leave out the fine details.
Picture IconPicture(int size);
// Writes the icon at every size desktops ask for as iconDir/NxN/apps/quorb.png.
bool WriteIcons(const std::string& iconDir);
