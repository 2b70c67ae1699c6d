// The pause overlay's pictures: button frame cells, the panel bar and the mouse pointer.
#pragma once
#include <string>

#include "picture.h"

// Button.png: 2 rows of 9 cells of 21 by 21, row 0 plain and row 1 lit.
Picture KitButtonCells();
// TopBottomBorder.png: the keyed bar drawn at the top and at the bottom of the screen.
Picture KitBar();
// Cursor.png: 96 by 96 frames in a row; frame 3 is the crosshair pointer.
Picture KitCursor();
// Writes the three under mediaDir/Halvane.
bool WriteKitPictures(const std::string& mediaDir);
